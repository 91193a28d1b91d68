// The Android home host: the host activity's static showUpdateAppTips, looked
// up on each call (a host without it gets nothing).

#include "engine/base/Log.h"
#include "engine/platform/jni/JniHelper.h"
#include "home/HomeHost.h"
#include "host/JavaHostContract.h"

namespace {

class HomeHostImplAndroid : public HomeHost {
public:
    void showUpdateAppTips(const std::string& title, const std::string& details, const std::string& link,
                           const std::string& bvrs, const std::string& required) override {
        const JavaHost::Method& method = JavaHost::kShowUpdateAppTips;
        engine::JniMethodInfo info;
        if (!engine::JniHelper::findStaticMethod(info, method.className, method.name, method.signature)) return;
        engine::log("isHave");
        engine::JniHelper::callStatic(info, title, details, link, bvrs, required);
    }
};

}  // namespace

HomeHost* createHomeHost() { return new HomeHostImplAndroid(); }
