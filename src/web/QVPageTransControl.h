#pragma once
// Opens web pages (the piano's device page, a notice's link) through the
// platform's opener. One instance per process, made on first use by
// sharedInstance() and kept until the process ends. Main thread only.

#include <string>

#include "web/QVPageTransControlImpl.h"

// Made by each platform's implementation file; never null.
QVPageTransControlImpl* __createQVPagreTransControlImpl();

class QVPageTransControl {
public:
    static QVPageTransControl* sharedInstance();

    QVPageTransControl();
    ~QVPageTransControl();
    QVPageTransControl(const QVPageTransControl&) = delete;
    QVPageTransControl& operator=(const QVPageTransControl&) = delete;

    // Hands the URL (also an empty one) to the platform's transWith.
    void transWithUrl(std::string url);

    // Reserved pages: these open nothing and call nothing.
    void transToThirdLink(std::string url);
    void transToQVHomePage();
    void transToQVMusicPage();
    void transToQVCoinPurchasePage();
    int transToQVLoginPage();  // 0
    void transToQVPersonalCenter(int which);

private:
    QVPageTransControlImpl* impl_;  // owned
};
