// The engine library opened at run time, with the exports a host drives.
#pragma once

#include <string>

#include "engine/orvex64.h"
#include "testing/support/shared_library.h"

namespace orvex_host {

struct EngineLibrary {
    explicit EngineLibrary(const std::string& path);

    // Empty when the library and all its exports were found.
    std::string error;
    testing_support::SharedLibrary library;
    decltype(&ORVEX_Create) create = nullptr;
    decltype(&ORVEX_Destroy) destroy = nullptr;
    decltype(&ORVEX_Init) init = nullptr;
    decltype(&ORVEX_ProcessFrame) processFrame = nullptr;
    decltype(&ORVEX_GetLibVersion) getLibVersion = nullptr;
};

// What an engine return code means, for messages.
const char* EngineCodeText(int32_t code);

}  // namespace orvex_host
