/* A view of a straight 10 m wide road, used by tests and benchmarks. In a 640 x 480 frame the
 * picture of a ground point (X across, Y along the road, metres) is
 * u = 320 + 500 X / (Y + 10), v = 60 + 4000 / (Y + 10); other frame sizes stretch it. */
#ifndef ORVEX_SAMPLE_SCENE_H
#define ORVEX_SAMPLE_SCENE_H

#include <string.h>

#include "orvex64.h"

static inline ORVEX_InitParams SampleInitParamsForFrame(uint32_t lanes, int32_t width,
                                                        int32_t height) {
    ORVEX_InitParams p;
    memset(&p, 0, sizeof p);
    p.frameWidth = width;
    p.frameHeight = height;
    p.frameRate = 25;
    p.scene.lanes = lanes;
    const AffixmentPoint image[4] = {{70, 460}, {570, 460}, {370, 140}, {270, 140}};
    const AffixmentPoint earth[4] = {{-500, 0}, {500, 0}, {500, 4000}, {-500, 4000}};
    for (int i = 0; i < 4; ++i) {
        p.scene.image[i].x = (int16_t)(image[i].x * width / 640);
        p.scene.image[i].y = (int16_t)(image[i].y * height / 480);
        p.scene.earth[i] = earth[i];
    }
    const AffixmentPoint* stretched = p.scene.image;
    p.scene.leftRoadEdge[0] = stretched[0];
    p.scene.leftRoadEdge[1] = stretched[3];
    p.scene.rightRoadEdge[0] = stretched[1];
    p.scene.rightRoadEdge[1] = stretched[2];
    return p;
}

static inline ORVEX_InitParams SampleInitParams(uint32_t lanes) {
    return SampleInitParamsForFrame(lanes, 640, 480);
}

#endif
