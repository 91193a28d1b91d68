#pragma once
// What a platform's page opener provides (QVPageTransControlImplAndroid,
// QVPageTransControlImplDesktop). Main thread only.

#include <string>

class QVPageTransControlImpl {
public:
    virtual ~QVPageTransControlImpl() = default;
    // Reserved: does nothing unless a platform gives it a meaning.
    virtual void transToThirdLink(std::string url) { (void)url; }
    // Opens the page at the URL, the platform's way.
    virtual void transWith(std::string url) = 0;
};
