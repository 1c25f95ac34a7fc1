/* A 640 x 480 view of a straight 10 m wide road, used by tests and the example host.
 * The picture of a ground point (X across, Y along the road, metres) is
 * u = 320 + 500 X / (Y + 10), v = 60 + 4000 / (Y + 10). */
#ifndef ORVEX_SAMPLE_SCENE_H
#define ORVEX_SAMPLE_SCENE_H

#include <string.h>

#include "orvex64.h"

static inline ORVEX_InitParams SampleInitParams(uint32_t lanes) {
    ORVEX_InitParams p;
    memset(&p, 0, sizeof p);
    p.frameWidth = 640;
    p.frameHeight = 480;
    p.frameRate = 25;
    p.scene.lanes = lanes;
    const AffixmentPoint image[4] = {{70, 460}, {570, 460}, {370, 140}, {270, 140}};
    const AffixmentPoint earth[4] = {{-500, 0}, {500, 0}, {500, 4000}, {-500, 4000}};
    for (int i = 0; i < 4; ++i) {
        p.scene.image[i] = image[i];
        p.scene.earth[i] = earth[i];
    }
    p.scene.leftRoadEdge[0] = image[0];
    p.scene.leftRoadEdge[1] = image[3];
    p.scene.rightRoadEdge[0] = image[1];
    p.scene.rightRoadEdge[1] = image[2];
    return p;
}

#endif
