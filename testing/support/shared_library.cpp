/*
 * Opens a shared library by name or path and looks up its functions, keeping the last failure as
 * text.
 */
#include "testing/support/shared_library.h"

#include <dlfcn.h>

namespace testing_support {

SharedLibrary::SharedLibrary(const std::string& name) : name_(name) {
    // RTLD_NOW makes unresolved dependencies fail here instead of at a first call.
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* message = dlerror();
        error_ = message != nullptr ? message : "cannot load " + name;
    }
}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void* SharedLibrary::FindSymbol(const char* symbol) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* address = dlsym(handle_, symbol);
    if (address == nullptr) {
        // Each failed lookup replaces the previous message.
        error_ = name_ + " does not export " + symbol;
    }
    return address;
}

}  // namespace testing_support
