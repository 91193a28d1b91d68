#pragma once
// The page opener of the notice tests: QVPageTransControl's platform part,
// recording the URLs it is asked to open instead of opening them.

#include <string>
#include <vector>

namespace noticestest {

// Every URL handed to QVPageTransControl::transWithUrl so far, in order.
std::vector<std::string>& openedPages();

}  // namespace noticestest
