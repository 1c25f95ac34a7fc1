/* Public interface of the traffic analytics engine (liborvex64.so). */
#ifndef ORVEX64_H
#define ORVEX64_H

#include <stddef.h>
#include <stdint.h>

#include "affixment.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ORVEX_BUILDING_LIBRARY)
#define ORVEX_API __attribute__((visibility("default")))
#else
#define ORVEX_API
#endif

enum {
    ORVEX_OK = 0,
    ORVEX_ERR_ARGUMENT = 1,        /* null pointer, unknown handle, point at infinity */
    ORVEX_ERR_FAILED = 2,          /* creation or build failed */
    ORVEX_ERR_PARAMS = 3,          /* parameters out of range or degenerate calibration */
    ORVEX_ERR_NOT_INITIALISED = 5, /* no successful ORVEX_Init */
};

#pragma pack(push, 1)

typedef struct ORVEX_InitParams {
    int32_t frameWidth;
    int32_t frameHeight;
    int32_t frameRate;
    AffixmentScene scene;
} ORVEX_InitParams;

typedef struct ORVEX_LaneResult {
    int32_t speed;   /* km/h, negative against the lane's direction, 0 when none finished */
    int32_t length;  /* metres */
    int32_t headway; /* seconds since the lane's previous vehicle, -1 when none */
    int32_t x;       /* picture column */
    int32_t y;       /* picture row */
    /* 1..5 by the vehicle's measured length: 1 up to 9 m; 2 over 9 m and under 11 m; 4 from
     * 11 m and under 12 m, and from 12 m and under 15 m for a tall vehicle; 3 from 12 m for one
     * that is not tall, up to 25 m towards the camera and under 15 m away from it; 5 for any
     * longer one. A record without a vehicle keeps the lane's last class, 0 before the first. */
    int32_t vehicleClass;
    /* 1 while a vehicle that the engine follows in the lane's direction is in the lane's entry
     * zone: 1 to 6 m from the start of the monitored zone in a lane towards the camera, 13 to
     * 18 m in a lane away from it; 0 otherwise. Reported from when the engine starts to follow
     * vehicles, a few analysed frames before it reports the first. */
    int32_t presence;
} ORVEX_LaneResult;

typedef struct ORVEX_Point {
    int16_t x;
    int16_t y;
} ORVEX_Point;

#pragma pack(pop)

ORVEX_STATIC_ASSERT(sizeof(ORVEX_InitParams) == 112, "ORVEX_InitParams layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_InitParams, frameHeight) == 4, "ORVEX_InitParams layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_InitParams, frameRate) == 8, "ORVEX_InitParams layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_InitParams, scene) == 12, "ORVEX_InitParams layout");
ORVEX_STATIC_ASSERT(sizeof(ORVEX_LaneResult) == 28, "ORVEX_LaneResult layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_LaneResult, headway) == 8, "ORVEX_LaneResult layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_LaneResult, vehicleClass) == 20, "ORVEX_LaneResult layout");
ORVEX_STATIC_ASSERT(offsetof(ORVEX_LaneResult, presence) == 24, "ORVEX_LaneResult layout");
ORVEX_STATIC_ASSERT(sizeof(ORVEX_Point) == 4, "ORVEX_Point layout");

ORVEX_API int32_t ORVEX_Create(int32_t* handleOut);
ORVEX_API int32_t ORVEX_Destroy(int32_t handle);
ORVEX_API int32_t ORVEX_Init(int32_t handle, const ORVEX_InitParams* params);
ORVEX_API int32_t ORVEX_Release(int32_t handle);
/* frame: width x height grey bytes, rows back to back; out: six lane records. */
ORVEX_API int32_t ORVEX_ProcessFrame(int32_t handle, uint8_t* frame, ORVEX_LaneResult* out);
ORVEX_API int32_t ORVEX_GetLibVersion(int32_t* major, int32_t* minor);
ORVEX_API int32_t ORVEX_ScreenToPrj(int32_t handle, const ORVEX_Point* in, ORVEX_Point* out);
ORVEX_API int32_t ORVEX_PrjToScreen(int32_t handle, const ORVEX_Point* in, ORVEX_Point* out);

#ifdef __cplusplus
}
#endif

#endif
