#pragma once
// The one place that makes the application object libviduv.so runs: the
// game's AppShell.

#include "engine/platform/Application.h"

// A new application object; it registers itself as the process's application
// and is never freed.
engine::Application* createApplication();
