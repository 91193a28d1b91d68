#pragma once
// A picture bomb for tests and benchmarks: a PNG of width x height pixels at
// 1 bit per pixel, all black, written row by row through zlib (never held
// whole). 8192 x 8192 is about 8 KB on the wire and 256 MB once decoded to
// RGBA.

#include <string>

namespace testsupport {

std::string bombPng(int width, int height);

}  // namespace testsupport
