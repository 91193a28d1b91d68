#pragma once
// Page opening on the desktop: an http or https URL is handed to the desktop's
// opener ("xdg-open" unless changed) as its one argument, started directly
// (no shell sees the URL) and reaped in the background. Anything else (other
// schemes, no host, control characters or spaces) is refused with a log line.
//
// The desktop program can put its own way of opening in place of the opener
// program (SDL_OpenURL) and a fallback for a page that no opener took (a
// dialog that shows the address and puts it on the clipboard). Main thread.

#include <functional>
#include <string>

#include "web/QVPageTransControlImpl.h"

class QVPageTransControlImplDesktop : public QVPageTransControlImpl {
public:
    void transWith(std::string url) override;

    // True for the URLs transWith opens.
    static bool isOpenable(const std::string& url);

    // The opener program, looked up on PATH when it has no slash; an empty
    // name opens nothing (headless runs). Process-wide; default "xdg-open".
    static void setOpener(std::string program);
    static const std::string& getOpener();

    // Opens an openable URL; true when an opener took it. Empty: the opener
    // program above (true once it started).
    using OpenFunction = std::function<bool(const std::string& url)>;
    static void setOpenFunction(OpenFunction open);
    // Called with an openable URL that no opener took (none set: a log line only).
    using Fallback = std::function<void(const std::string& url)>;
    static void setFallback(Fallback fallback);
};
