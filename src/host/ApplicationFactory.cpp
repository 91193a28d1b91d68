#include "host/ApplicationFactory.h"

#if VIDUV_HAVE_APPSHELL
#include "app/AppShell.h"
#else
#include "host/StandInApplication.h"
#endif

engine::Application* createApplication() {
#if VIDUV_HAVE_APPSHELL
    return new AppShell();
#else
    return new StandInApplication();
#endif
}
