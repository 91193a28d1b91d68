/*
 * Looks up the host's static Java method anew for each page and calls it with the URL; a failed
 * lookup ends the call before the unfilled method is used.
 */
#include "web/QVPageTransControlImplAndroid.h"

#include "engine/platform/jni/JniHelper.h"
#include "host/JavaHostContract.h"
#include "web/QVPageTransControl.h"

QVPageTransControlImpl* __createQVPagreTransControlImpl() { return new QVPageTransControlImplAndroid(); }

void QVPageTransControlImplAndroid::transWith(std::string url) {
    const JavaHost::Method& host = JavaHost::kTransWith;
    engine::JniMethodInfo method;
    if (!engine::JniHelper::findStaticMethod(method, host.className, host.name, host.signature)) return;
    engine::JniHelper::callStatic(method, url);
}
