/* Scene and camera records shared by the engine, the wizard and the tool.
 * They cross every library boundary as raw bytes: little-endian, no padding. */
#ifndef ORVEX_AFFIXMENT_H
#define ORVEX_AFFIXMENT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

typedef struct AffixmentPoint {
    int16_t x;
    int16_t y;
} AffixmentPoint;

typedef struct AffixmentScene {
    uint32_t lanes;                  /* 1..6; 0 = not yet marked */
    uint32_t direction[6];           /* 0 = away from the camera, 1 = towards it */
    uint32_t laneWidth[6];           /* share of the road width in percent */
    AffixmentPoint image[4];         /* reference points in the picture (pixels) */
    AffixmentPoint earth[4];         /* the same points on the ground (centimetres) */
    AffixmentPoint leftRoadEdge[2];  /* [0] is the lower end on screen */
    AffixmentPoint rightRoadEdge[2]; /* [0] is the lower end on screen */
} AffixmentScene;

typedef struct AffixmentCamera {
    uint32_t effectivePixelsWidth;
    uint32_t effectivePixelsHeight;
    double cellWidth;    /* micrometres */
    double cellHeight;   /* micrometres */
    double focus;        /* millimetres */
    double cameraHeight; /* metres */
} AffixmentCamera;

#pragma pack(pop)

#ifdef __cplusplus
}
#define ORVEX_STATIC_ASSERT static_assert
#else
#define ORVEX_STATIC_ASSERT _Static_assert
#endif

ORVEX_STATIC_ASSERT(sizeof(AffixmentPoint) == 4, "AffixmentPoint layout");
ORVEX_STATIC_ASSERT(sizeof(AffixmentScene) == 100, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, direction) == 4, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, laneWidth) == 28, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, image) == 52, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, earth) == 68, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, leftRoadEdge) == 84, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentScene, rightRoadEdge) == 92, "AffixmentScene layout");
ORVEX_STATIC_ASSERT(sizeof(AffixmentCamera) == 40, "AffixmentCamera layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentCamera, cellWidth) == 8, "AffixmentCamera layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentCamera, cellHeight) == 16, "AffixmentCamera layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentCamera, focus) == 24, "AffixmentCamera layout");
ORVEX_STATIC_ASSERT(offsetof(AffixmentCamera, cameraHeight) == 32, "AffixmentCamera layout");

#endif
