/*
 * Forwards URLs to the platform object that the factory makes in the constructor and the
 * destructor deletes.
 */
#include "web/QVPageTransControl.h"

#include <utility>

QVPageTransControl* QVPageTransControl::sharedInstance() {
    // Held by a pointer that is never deleted, so no destructor runs at exit while other code
    // might still use it.
    static QVPageTransControl* instance = new QVPageTransControl();
    return instance;
}

QVPageTransControl::QVPageTransControl() : impl_(__createQVPagreTransControlImpl()) {}

QVPageTransControl::~QVPageTransControl() { delete impl_; }

void QVPageTransControl::transWithUrl(std::string url) { impl_->transWith(std::move(url)); }

void QVPageTransControl::transToThirdLink(std::string) {}
void QVPageTransControl::transToQVHomePage() {}
void QVPageTransControl::transToQVMusicPage() {}
void QVPageTransControl::transToQVCoinPurchasePage() {}
int QVPageTransControl::transToQVLoginPage() { return 0; }
void QVPageTransControl::transToQVPersonalCenter(int) {}
