#pragma once
// Helpers of the desktop tests: a private virtual X display, running the
// viduv program, and reading pictures back.

#include <string>
#include <sys/types.h>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace desktop_test {

// An Xvfb server on a free display number (Xvfb picks it: -displayfd), with
// a 1024 × 1400 × 24 screen, stopped by the destructor. DISPLAY is set for
// this process (and the programs it starts) while it runs.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return display_ >= 0; }
    const std::string& error() const { return error_; }
    std::string name() const { return ":" + std::to_string(display_); }

private:
    pid_t pid_ = -1;
    int display_ = -1;
    std::string error_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together, as they came
    std::string stdoutText;
    std::string stderrText;
};

// Runs `program args...` with extra environment entries ("NAME=value", or
// "NAME=" to remove NAME) and waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env = {});

// build/bin/viduv, from VIDUV_BIN.
std::string viduvPath();
// build/bin/viduv-showcase (tools/showcase), from VIDUV_BIN.
std::string showcasePath();
// A file name inside this test's writable directory.
std::string scratchPath(const std::string& name);
// A file of the application package (VIDUV_ASSETS).
std::string assetPath(const std::string& relative);

// A decoded RGBA picture with pixel access, rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    bool load(const std::string& path);
    bool valid() const { return width > 0 && height > 0; }
    engine::Color4B at(int x, int y) const;
};

// The largest channel difference between two colours (alpha ignored).
int colorDistance(const engine::Color4B& a, const engine::Color4B& b);
// `top` laid over `bottom` with straight alpha scaled by `opacity` (0..1).
engine::Color4B over(const engine::Color4B& top, const engine::Color3B& bottom, float opacity = 1.f);

}  // namespace desktop_test
