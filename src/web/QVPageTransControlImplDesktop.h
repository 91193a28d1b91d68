#pragma once
// Page opening on the desktop: an http or https URL is handed to the desktop's
// opener ("xdg-open" unless changed) as its one argument, started directly
// (no shell sees the URL) and reaped in the background. Anything else (other
// schemes, no host, control characters or spaces) is refused with a log line.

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
};
