// A shared library opened at run time, as a host opens the engine.
#pragma once

#include <string>

namespace testing_support {

class SharedLibrary {
public:
    // name: a file name searched like the dynamic linker does, or a path.
    explicit SharedLibrary(const std::string& name);
    ~SharedLibrary();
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
