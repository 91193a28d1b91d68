#pragma once
// What the home scene asks of the platform beyond the engine: the update
// prompt for an offer from the configuration reply. Each program links exactly
// one backend, which defines createHomeHost():
//   HomeHostImplAndroid.cpp  the host activity's showUpdateAppTips (libviduv.so)
//   HomeHostImplDesktop.cpp  a tips dialog whose update button opens the link
//                            through the page navigation (desktop, tests)
// Main thread only.

#include <string>

class HomeHost {
public:
    virtual ~HomeHost() = default;

    // Offers an update: title, details, the page of the new version, the
    // offered version and "required" (an integer in decimal, "0" when the
    // reply gave none). Whether and how to offer it is the backend's choice;
    // a host without an update prompt drops it.
    virtual void showUpdateAppTips(const std::string& title, const std::string& details, const std::string& link,
                                   const std::string& bvrs, const std::string& required) = 0;

    // True while an update prompt of this host is shown on the running scene
    // (the desktop's dialog); a host whose prompt is its own window says false.
    virtual bool isPromptShown() const { return false; }
    // Posted (no object) when such a prompt is answered, just before it goes.
    static constexpr const char* kPromptClosedNotification = "homeHostPromptClosed";

    // The installed host, else the platform's (made on first use, kept for
    // the run).
    static HomeHost* getInstance();
    // Installs a host in place of the platform's (tests); not owned; null
    // goes back to the platform's.
    static void setInstance(HomeHost* host);
};

// The platform's host; defined by the backend the program links.
HomeHost* createHomeHost();
