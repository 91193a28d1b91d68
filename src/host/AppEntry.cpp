/*
 * Logs before building the application, whose pointer is dropped because it registers itself.
 */
#include "host/AppEntry.h"

#include "host/AndroidLog.h"
#include "host/ApplicationFactory.h"

void viduv_app_init(JNIEnv* env) {
    (void)env;
    AndroidLog::debug("main", "viduv_app_init");
    createApplication();
}
