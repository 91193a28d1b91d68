// The Android game host: the host application's static Java methods, looked
// up on each call (a method the host lacks is not called).

#include "engine/platform/jni/JniHelper.h"
#include "game/GameHost.h"
#include "host/JavaHostContract.h"

namespace {

bool find(engine::JniMethodInfo& info, const JavaHost::Method& method) {
    return engine::JniHelper::findStaticMethod(info, method.className, method.name, method.signature);
}

class GameHostImplAndroid : public GameHost {
public:
    void vibrate(int milliseconds) override {
        engine::JniMethodInfo info;
        if (find(info, JavaHost::kVibrationStart)) engine::JniHelper::callStatic(info, milliseconds);
    }

    void changeVolume(bool up) override {
        engine::JniMethodInfo info;
        if (find(info, JavaHost::kChangeVolume)) engine::JniHelper::callStatic(info, up);
    }
};

}  // namespace

GameHost* createGameHost() { return new GameHostImplAndroid(); }
