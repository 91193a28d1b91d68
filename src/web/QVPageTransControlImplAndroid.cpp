#include "web/QVPageTransControlImplAndroid.h"

#include "engine/platform/jni/JniHelper.h"
#include "web/QVPageTransControl.h"

QVPageTransControlImpl* __createQVPagreTransControlImpl() { return new QVPageTransControlImplAndroid(); }

void QVPageTransControlImplAndroid::transWith(std::string url) {
    engine::JniMethodInfo method;
    if (!engine::JniHelper::findStaticMethod(method, "com/orbelune/jni/JniHelper", "transWith",
                                             "(Ljava/lang/String;)V")) {
        return;
    }
    engine::JniHelper::callStatic(method, url);
}
