#pragma once
// The desktop's home host: an update offer becomes a tips dialog on the
// running scene with the offer's title and details, a "立即更新" button that
// hands the link to the page navigation (which opens only http and https
// pages) and, unless the offer is required ("1"), a "以后再说" button that
// only closes it (so does the back key). A required offer's dialog stays
// until it is answered. A newer offer replaces a dialog still shown; the
// closing of the last one is posted as HomeHost::kPromptClosedNotification.

#include <string>

#include "home/HomeHost.h"
#include "ui/TipsLayerDelegate.h"

class HomeHostImplDesktop : public HomeHost, public TipsLayerDelegate {
public:
    static constexpr int kZUpdateTips = 4000;
    static constexpr int kTagUpdateTips = 4001;
    static constexpr const char* kUpdateButton = "立即更新";
    static constexpr const char* kLaterButton = "以后再说";
    // Shown when the offer has no title of its own.
    static constexpr const char* kDefaultTitle = "发现新版本";

    void showUpdateAppTips(const std::string& title, const std::string& details, const std::string& link,
                           const std::string& bvrs, const std::string& required) override;
    void tipSelectBtn(int button, int tag) override;
    bool isPromptShown() const override;

private:
    std::string link_;      // of the dialog shown
    int updateButton_ = 0;  // its update button's index
};
