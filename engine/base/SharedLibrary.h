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

// A table of a library's functions (a struct of function pointers), filled
// once by `bindAll` from the library called `name` and kept to the end of the
// process; make it a function-local static, so that it loads on first use
// and on one thread. `bindAll` binds every entry and may start the library;
// it says why it failed in `error`, or leaves that to the library's own error.
template <typename Table>
class LoadedLibrary {
public:
    using Binder = bool (*)(SharedLibrary& library, Table& table, std::string& error);

    LoadedLibrary(const char* name, Binder bindAll) {
        SharedLibrary library(name);
        ok_ = bindAll(library, table_, error_);
        if (!ok_ && error_.empty()) error_ = library.error();
    }

    // Null when the library could not be loaded, bound or started.
    const Table* get() const { return ok_ ? &table_ : nullptr; }
    const std::string& error() const { return error_; }

private:
    Table table_;
    bool ok_ = false;
    std::string error_;
};

}  // namespace engine
