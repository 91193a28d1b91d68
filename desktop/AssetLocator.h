#pragma once
// Where the application package (assets/) of this run is: VIDUV_ASSETS when
// set, else the package beside the program, found from the program's own
// path (<prefix>/share/viduv for <prefix>/bin/viduv; a build tree mirrors that
// layout with build/share/viduv, a link to the source package). No path of the
// build machine is compiled in.

#include <string>

namespace desktop {

// A directory path with a trailing '/', or empty when none of the places
// holds a package (a directory with a res/ folder).
std::string findAssetsDirectory();

// The places looked at, in order (for the error message).
std::string describeAssetSearch();

// The package beside a program at `executable`: `executable`'s directory
// joined with the installed layout's relative path (../share/viduv).
std::string packageBesideProgram(const std::string& executable);

}  // namespace desktop
