#include "home/HomeHostImplDesktop.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scene.h"
#include "ui/TipsLayer.h"
#include "web/QVPageTransControl.h"

void HomeHostImplDesktop::showUpdateAppTips(const std::string& title, const std::string& details,
                                            const std::string& link, const std::string& bvrs,
                                            const std::string& required) {
    engine::log("HomeHost: update offer \"%s\" version \"%s\" required \"%s\"", title.c_str(), bvrs.c_str(),
                required.c_str());
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    scene->removeChildByTag(kTagUpdateTips, true);
    TipsLayer* tips = TipsLayer::create();
    if (tips == nullptr) return;
    std::vector<std::string> buttons;
    if (required != "1") buttons.emplace_back(kLaterButton);
    buttons.emplace_back(kUpdateButton);
    link_ = link;
    updateButton_ = static_cast<int>(buttons.size()) - 1;
    // Back answers "later"; a required offer must be answered.
    tips->setCancelButton(required != "1" ? 0 : TipsLayer::kNoCancel);
    // This host lives for the run, so it outlives every dialog it opens.
    tips->setDelegate(this);
    tips->showTipsWithButtons(title.empty() ? kDefaultTitle : title.c_str(), details.c_str(), buttons);
    scene->addChild(tips, kZUpdateTips, kTagUpdateTips);
}

void HomeHostImplDesktop::tipSelectBtn(int button, int tag) {
    if (tag != kTagUpdateTips) return;
    // The page navigation refuses anything but an http or https page.
    if (button == updateButton_) QVPageTransControl::sharedInstance()->transWithUrl(link_);
    // The dialog removes itself right after this call.
    engine::NotificationCenter::getInstance()->postNotification(kPromptClosedNotification, nullptr);
}

bool HomeHostImplDesktop::isPromptShown() const {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    return scene != nullptr && scene->getChildByTag(kTagUpdateTips) != nullptr;
}

HomeHost* createHomeHost() { return new HomeHostImplDesktop(); }
