#pragma once
// A shared library opened at run time, for the libraries the program loads
// when it first needs them rather than at its start (each brings libraries
// of its own, all mapped and relocated before main() when linked). Opened
// with lazy binding and never closed: what it hands out stays valid to the
// end of the process.

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens `name`, a soname such as "libcurl.so.4"; see isOpen() and error().
    explicit SharedLibrary(const char* name);

    bool isOpen() const { return handle_ != nullptr; }

    // Points `function` (a function pointer of the symbol's type) at the
    // library's `symbol`; false when the library is not open or has no such
    // symbol, which error() then names.
    template <typename Function>
    bool bind(Function& function, const char* symbol) {
        function = reinterpret_cast<Function>(find(symbol));
        return function != nullptr;
    }

    // Why the library did not open, or the first symbol it lacked.
    const std::string& error() const { return error_; }

private:
    void* find(const char* symbol);

    std::string name_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace engine
