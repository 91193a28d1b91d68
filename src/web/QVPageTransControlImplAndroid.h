#pragma once
// Page opening on Android: the host's static transWith(String)
// (JavaHost::kTransWith); nothing happens when the host lacks it.

#include "web/QVPageTransControlImpl.h"

class QVPageTransControlImplAndroid : public QVPageTransControlImpl {
public:
    void transWith(std::string url) override;
};
