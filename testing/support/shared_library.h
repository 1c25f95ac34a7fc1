// A shared library opened at run time, as a host opens the engine. It stays loaded until the
// process ends: the wizard library's toolkit keeps static state that unloading would cut off.
#pragma once

#include <string>

namespace testing_support {

class SharedLibrary {
public:
    // name: a path, or a file name looked for first in the folders of this build's libraries
    // and then where the dynamic linker looks.
    explicit SharedLibrary(const std::string& name);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // Looks up a function; null (with Error() set) when the library does not export it.
    template <class Function>
    Function* Find(const char* symbol) {
        return reinterpret_cast<Function*>(FindSymbol(symbol));
    }

private:
    void* FindSymbol(const char* symbol);

    void* handle_ = nullptr;
    std::string name_, error_;
};

}  // namespace testing_support
