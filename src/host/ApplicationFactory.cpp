/*
 * Ties the library to AppShell while callers see only engine::Application.
 */
#include "host/ApplicationFactory.h"

#include "app/AppShell.h"

engine::Application* createApplication() { return new AppShell(); }
