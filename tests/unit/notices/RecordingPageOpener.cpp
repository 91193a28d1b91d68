/*
 * Supplies the factory for QVPageTransControl's platform part: its product appends each URL to one
 * process-wide list, which openedPages() hands out by reference, and opens nothing.
 */
#include "RecordingPageOpener.h"

#include <utility>

#include "web/QVPageTransControl.h"
#include "web/QVPageTransControlImpl.h"

namespace noticestest {

std::vector<std::string>& openedPages() {
    static std::vector<std::string> pages;
    return pages;
}

namespace {

class RecordingPageOpener : public QVPageTransControlImpl {
public:
    void transWith(std::string url) override { openedPages().push_back(std::move(url)); }
};

}  // namespace
}  // namespace noticestest

QVPageTransControlImpl* __createQVPagreTransControlImpl() { return new noticestest::RecordingPageOpener(); }
