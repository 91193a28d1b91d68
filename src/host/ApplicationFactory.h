#pragma once
// The one place that decides which application object libviduv.so runs: the
// game's AppShell once it is part of the build (VIDUV_HAVE_APPSHELL), a
// minimal stand-in until then.

#include "engine/platform/Application.h"

// A new application object; it registers itself as the process's application
// and is never freed.
engine::Application* createApplication();
