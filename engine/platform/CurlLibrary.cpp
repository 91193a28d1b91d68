/*
 * Loads libcurl at run time, fills a table of its function pointers and starts the library, all
 * through one function-local static. The table pointer and the error text are both read from that
 * one object, so whichever is asked for first creates it and later calls only read the stored
 * result.
 */
#include "engine/platform/CurlLibrary.h"

#include "engine/base/SharedLibrary.h"

namespace engine {
namespace {

// libcurl's ABI has been 4 since 2006; the OpenSSL build is the one we
// compile against.
constexpr const char* kLibraryName = "libcurl.so.4";

bool bindCurl(SharedLibrary& so, CurlLibrary& l, std::string& error) {
    // The chain stops at the first name that fails to bind, so curl_global_init below is called
    // only with the whole table filled.
    const bool all =
        so.bind(l.global_init, "curl_global_init") && so.bind(l.easy_init, "curl_easy_init") &&
        so.bind(l.easy_cleanup, "curl_easy_cleanup") && so.bind(l.easy_setopt, "curl_easy_setopt") &&
        so.bind(l.easy_getinfo, "curl_easy_getinfo") && so.bind(l.easy_strerror, "curl_easy_strerror") &&
        so.bind(l.slist_append, "curl_slist_append") && so.bind(l.slist_free_all, "curl_slist_free_all") &&
        so.bind(l.free, "curl_free") && so.bind(l.url, "curl_url") && so.bind(l.url_cleanup, "curl_url_cleanup") &&
        so.bind(l.url_get, "curl_url_get") && so.bind(l.url_set, "curl_url_set") &&
        so.bind(l.multi_init, "curl_multi_init") && so.bind(l.multi_cleanup, "curl_multi_cleanup") &&
        so.bind(l.multi_add_handle, "curl_multi_add_handle") &&
        so.bind(l.multi_remove_handle, "curl_multi_remove_handle") &&
        so.bind(l.multi_perform, "curl_multi_perform") && so.bind(l.multi_poll, "curl_multi_poll") &&
        so.bind(l.multi_wakeup, "curl_multi_wakeup") && so.bind(l.multi_info_read, "curl_multi_info_read");
    if (!all) return false;
    if (l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string(kLibraryName) + " does not start (curl_global_init failed)";
        return false;
    }
    return true;
}

const LoadedLibrary<CurlLibrary>& loaded() {
    // C++ initialises this static once, and threads that arrive meanwhile wait for it; this keeps
    // curl_global_init from being run twice by racing callers.
    static const LoadedLibrary<CurlLibrary> once(kLibraryName, bindCurl);
    return once;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() { return loaded().get(); }

const std::string& CurlLibrary::loadError() { return loaded().error(); }

}  // namespace engine
