#pragma once
// Cache policies of a JSON request: 32-bit flag words that the service hands
// to the host's HTTP stack unchanged. What the bits mean is the host's
// business (the desktop host's reading is in QVHTTPRequestImplDesktop.h).

#include <cstdint>

using QVRequestCachePolicy = std::int32_t;
using QVRequestCacheStoragePolicy = std::int32_t;

// The values the system sends.
namespace QVRequestCache {
constexpr QVRequestCachePolicy kNoCache = 1;          // startGetRequest(url, false)
constexpr QVRequestCachePolicy kUseCache = 68;        // startGetRequest(url, true)
constexpr QVRequestCachePolicy kConfiguration = 8;    // the home scene's configuration request
constexpr QVRequestCachePolicy kNotices = 72;         // the home scene's notices request
constexpr QVRequestCacheStoragePolicy kDefaultStorage = 1;  // wherever the caller gives none
}  // namespace QVRequestCache
