#include "testing/support/shared_library.h"

#include <dlfcn.h>

#include <sstream>

namespace testing_support {

namespace {

// Folders given at build time, separated by ':'. They are searched here rather than through the
// program's run path, which the dynamic linker ignores when a sanitizer runtime intercepts
// dlopen.
void* OpenFromBuildFolders(const std::string& name) {
    std::stringstream folders(ORVEX_LIBRARY_FOLDERS);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string path = folder + "/" + name;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return handle;
        }
    }
    return nullptr;
}

}  // namespace

SharedLibrary::SharedLibrary(const std::string& name) : name_(name) {
    if (name.find('/') == std::string::npos) {
        handle_ = OpenFromBuildFolders(name);
    }
    if (handle_ == nullptr) {
        handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle_ == nullptr) {
        const char* message = dlerror();
        error_ = message != nullptr ? message : "cannot load " + name;
    }
}

void* SharedLibrary::FindSymbol(const char* symbol) {
    if (handle_ == nullptr) {
        return nullptr;
    }
    void* address = dlsym(handle_, symbol);
    if (address == nullptr) {
        error_ = name_ + " does not export " + symbol;
    }
    return address;
}

}  // namespace testing_support
