// The engine's C interface. No exception leaves these functions.
#define ORVEX_BUILDING_LIBRARY
#include "engine/orvex64.h"

#include <new>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/engine_registry.h"

namespace {

constexpr int32_t kMaxPictureSide = 32767;  // picture points are 16-bit

// Range checks of ORVEX_Init, in their order; ORVEX_OK when the parameters may be calibrated.
int32_t CheckInitParams(const ORVEX_InitParams& params) {
    const AffixmentScene& scene = params.scene;
    const auto lanes = static_cast<int32_t>(scene.lanes);
    // The lane count is checked first because the loops below use it as their bound; only the
    // first lanes entries of direction and laneWidth are examined.
    if (lanes < 1 || lanes > 6) {
        return ORVEX_ERR_PARAMS;
    }
    if (params.frameWidth <= 0 || params.frameHeight <= 0 || params.frameRate <= 0 ||
        params.frameWidth > kMaxPictureSide || params.frameHeight > kMaxPictureSide) {
        return ORVEX_ERR_PARAMS;
    }
    for (int32_t i = 0; i < lanes; ++i) {
        if (scene.direction[i] > 1) {
            return ORVEX_ERR_PARAMS;
        }
    }
    // Lane widths are shares in percent and must be either all zero or sum to exactly 100; three
    // lanes of 30, 30 and 40 pass, while 50 and 40 (90) fail.
    int32_t shareSum = 0;
    for (int32_t i = 0; i < lanes; ++i) {
        const auto share = static_cast<int32_t>(scene.laneWidth[i]);
        if (share < 0 || share > 100) {
            return ORVEX_ERR_PARAMS;
        }
        shareSum += share;
    }
    return shareSum == 0 || shareSum == 100 ? ORVEX_OK : ORVEX_ERR_PARAMS;
}

// Keeps every exception on this side of the C boundary (an exhausted heap above all).
template <typename Body>
int32_t Guarded(Body body) noexcept {
    // Any exception, not only bad_alloc, becomes ORVEX_ERR_FAILED, so a wrapped export returns a
    // code instead of unwinding into the C caller.
    try {
        return body();
    } catch (...) {
        return ORVEX_ERR_FAILED;
    }
}

// Both mapping exports use this: toPlane picks A, otherwise B. An unknown handle or a null point
// is reported before the initialisation check, and a point MapPoint cannot map gives
// ORVEX_ERR_ARGUMENT.
int32_t MapWith(int32_t handle, const ORVEX_Point* in, ORVEX_Point* out, bool toPlane) {
    C_Engine* engine = TheEngineRegistry().Find(handle);
    if (engine == nullptr || out == nullptr || in == nullptr) {
        return ORVEX_ERR_ARGUMENT;
    }
    if (!engine->IsInitialised()) {
        return ORVEX_ERR_NOT_INITIALISED;
    }
    double A[9], B[9];
    engine->LoadMatrices(A, B);
    return MapPoint(*in, toPlane ? A : B, *out) ? ORVEX_OK : ORVEX_ERR_ARGUMENT;
}

}  // namespace

extern "C" {

int32_t ORVEX_Create(int32_t* handleOut) {
    return Guarded([&]() -> int32_t {
        if (handleOut == nullptr) {
            return ORVEX_ERR_ARGUMENT;
        }
        const auto handle = TheEngineRegistry().Add();
        if (!handle) {
            return ORVEX_ERR_FAILED;
        }
        *handleOut = *handle;
        // A handle of 0 counts as failure; with a counter started at 1, it appears only after the
        // counter has wrapped.
        return *handle == 0 ? ORVEX_ERR_FAILED : ORVEX_OK;
    });
}

int32_t ORVEX_Destroy(int32_t handle) {
    return Guarded([&]() -> int32_t {
        // An unknown or already destroyed handle is ignored, so ORVEX_OK is returned for it too.
        TheEngineRegistry().Remove(handle);
        return ORVEX_OK;
    });
}

int32_t ORVEX_Init(int32_t handle, const ORVEX_InitParams* params) {
    return Guarded([&]() -> int32_t {
        C_Engine* engine = TheEngineRegistry().Find(handle);
        if (engine == nullptr || params == nullptr) {
            return ORVEX_ERR_ARGUMENT;
        }
        // Checks run from cheapest to dearest: a bad pointer or handle gives ORVEX_ERR_ARGUMENT, a
        // range check or a failed calibration gives ORVEX_ERR_PARAMS, and only a failed Rebuild
        // gives ORVEX_ERR_FAILED.
        if (const int32_t code = CheckInitParams(*params); code != ORVEX_OK) {
            return code;
        }
        EngineCalibration calibration;
        if (BuildCalibration(*params, calibration) != ORVEX_OK) {
            return ORVEX_ERR_PARAMS;
        }
        const bool built = engine->Rebuild(calibration, params->frameWidth, params->frameHeight,
                                           params->frameRate);
        return built ? ORVEX_OK : ORVEX_ERR_FAILED;
    });
}

int32_t ORVEX_Release(int32_t handle) {
    return Guarded([&]() -> int32_t {
        // Unlike ORVEX_Destroy, the handle stays registered; an unknown handle is not an error.
        if (C_Engine* engine = TheEngineRegistry().Find(handle)) {
            engine->Release();
        }
        return ORVEX_OK;
    });
}

int32_t ORVEX_ProcessFrame(int32_t handle, uint8_t* frame, ORVEX_LaneResult* out) {
    return Guarded([&]() -> int32_t {
        C_Engine* engine = TheEngineRegistry().Find(handle);
        if (engine == nullptr || frame == nullptr || out == nullptr) {
            return ORVEX_ERR_ARGUMENT;
        }
        if (!engine->IsInitialised()) {
            return ORVEX_ERR_NOT_INITIALISED;
        }
        engine->ProcessFrame(frame, out);
        return ORVEX_OK;
    });
}

int32_t ORVEX_GetLibVersion(int32_t* major, int32_t* minor) {
    // Not wrapped in Guarded, because nothing here can throw.
    if (major == nullptr || minor == nullptr) {
        return ORVEX_ERR_ARGUMENT;
    }
    *major = 1;
    *minor = 1;
    return ORVEX_OK;
}

int32_t ORVEX_ScreenToPrj(int32_t handle, const ORVEX_Point* in, ORVEX_Point* out) {
    // Plane coordinates come from A; ORVEX_PrjToScreen maps back with B.
    return Guarded([&]() -> int32_t { return MapWith(handle, in, out, true); });
}

int32_t ORVEX_PrjToScreen(int32_t handle, const ORVEX_Point* in, ORVEX_Point* out) {
    return Guarded([&]() -> int32_t { return MapWith(handle, in, out, false); });
}

}  // extern "C"
