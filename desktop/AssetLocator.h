#pragma once
// Where the application package (assets/) of this run is: VIDUV_ASSETS when
// set, else the installed copy beside the program (<prefix>/share/viduv/assets
// for <prefix>/bin/viduv), else the source tree the program was built from.

#include <string>

namespace desktop {

// A directory path with a trailing '/', or empty when none of the places
// holds a package (a directory with a res/ folder).
std::string findAssetsDirectory();

// The places looked at, in order (for the error message).
std::string describeAssetSearch();

}  // namespace desktop
