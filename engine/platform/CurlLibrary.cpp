#include "engine/platform/CurlLibrary.h"

#include <dlfcn.h>

#include <type_traits>

namespace engine {
namespace {

// libcurl's ABI has been 4 since 2006; the OpenSSL build is the one we
// compile against.
constexpr const char* kLibraryName = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    bool ok = false;
    std::string error;

    Loaded() {
        void* handle = dlopen(kLibraryName, RTLD_LAZY | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            error = why != nullptr ? why : std::string(kLibraryName) + " cannot be loaded";
            return;
        }
        bool all = true;
        auto bind = [&](auto& pointer, const char* name) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(dlsym(handle, name));
            if (pointer == nullptr && all) {
                all = false;
                error = std::string(kLibraryName) + " has no " + name;
            }
        };
        CurlLibrary& l = library;
        bind(l.global_init, "curl_global_init");
        bind(l.easy_init, "curl_easy_init");
        bind(l.easy_cleanup, "curl_easy_cleanup");
        bind(l.easy_setopt, "curl_easy_setopt");
        bind(l.easy_getinfo, "curl_easy_getinfo");
        bind(l.easy_strerror, "curl_easy_strerror");
        bind(l.slist_append, "curl_slist_append");
        bind(l.slist_free_all, "curl_slist_free_all");
        bind(l.free, "curl_free");
        bind(l.url, "curl_url");
        bind(l.url_cleanup, "curl_url_cleanup");
        bind(l.url_get, "curl_url_get");
        bind(l.url_set, "curl_url_set");
        bind(l.multi_init, "curl_multi_init");
        bind(l.multi_cleanup, "curl_multi_cleanup");
        bind(l.multi_add_handle, "curl_multi_add_handle");
        bind(l.multi_remove_handle, "curl_multi_remove_handle");
        bind(l.multi_perform, "curl_multi_perform");
        bind(l.multi_poll, "curl_multi_poll");
        bind(l.multi_wakeup, "curl_multi_wakeup");
        bind(l.multi_info_read, "curl_multi_info_read");
        // The handle stays open to the end of the process: transfers and
        // their handles live until the client's worker stops, at exit.
        if (!all) return;
        if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            error = std::string(kLibraryName) + " does not start (curl_global_init failed)";
            return;
        }
        ok = true;
    }
};

const Loaded& loaded() {
    static const Loaded once;
    return once;
}

}  // namespace

const CurlLibrary* CurlLibrary::get() { return loaded().ok ? &loaded().library : nullptr; }

const std::string& CurlLibrary::loadError() { return loaded().error; }

}  // namespace engine
