/*
 * Opens the engine shared library and looks up the five exports a host calls through it. When the
 * open or any lookup fails, the library's error text is kept in error. EngineCodeText turns an
 * engine return code into words for messages.
 */
#include "testing/host/engine_library.h"

namespace orvex_host {

EngineLibrary::EngineLibrary(const std::string& path) : library(path) {
    if (!library.IsOpen()) {
        error = library.Error();
        return;
    }
    create = library.Find<int32_t(int32_t*)>("ORVEX_Create");
    destroy = library.Find<int32_t(int32_t)>("ORVEX_Destroy");
    init = library.Find<int32_t(int32_t, const ORVEX_InitParams*)>("ORVEX_Init");
    processFrame =
        library.Find<int32_t(int32_t, uint8_t*, ORVEX_LaneResult*)>("ORVEX_ProcessFrame");
    getLibVersion = library.Find<int32_t(int32_t*, int32_t*)>("ORVEX_GetLibVersion");
    // The check runs once, after every lookup, so error holds the library's last error text. A
    // caller only needs to test error for emptiness before calling through the pointers.
    if (!create || !destroy || !init || !processFrame || !getLibVersion) {
        error = library.Error();
    }
}

const char* EngineCodeText(int32_t code) {
    switch (code) {
        case ORVEX_OK:
            return "success";
        case ORVEX_ERR_ARGUMENT:
            return "bad argument";
        case ORVEX_ERR_FAILED:
            return "the engine could not build its analysis stages";
        case ORVEX_ERR_PARAMS:
            return "parameters out of range or a degenerate calibration";
        case ORVEX_ERR_NOT_INITIALISED:
            return "the engine is not initialised";
        default:
            return "unknown code";
    }
}

}  // namespace orvex_host
