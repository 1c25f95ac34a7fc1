// The rendered clips of the golden test: day and night, stopped traffic, 1, 3 and 6 lanes,
// 640 x 480 and 1920 x 1080. Each runs past the tracker's start (128 analysed frames) long
// enough for vehicles to be reported.
#pragma once

#include <cstdint>
#include <vector>

#include "stage_hashes.h"
#include "testing/render/scene_config.h"

namespace golden {

struct GoldenClip {
    const char* name;
    road_render::SceneConfig config;
    int analysedFrames;  // each one analysing call and one reporting call
};

// What a clip gave when it was recorded, per stage: a chain over the hashes of all analysed
// frames, and one hex digit per analysed frame (the top four bits of its hash) that locates the
// first frame that differs.
struct ExpectedStage {
    uint64_t chain;
    const char* digits;
};

struct ExpectedClip {
    const char* name;
    ExpectedStage stages[kStageCount];
};

inline std::vector<GoldenClip> GoldenClips() {
    const auto scene = [](int width, int height, int lanes, uint64_t seed) {
        road_render::SceneConfig c;
        c.width = width;
        c.height = height;
        c.lanes = lanes;
        c.duration = 16;
        c.meanGap = 1;  // dense, fast traffic: vehicles complete soon after the tracker starts
        c.minSpeed = 60;
        c.maxSpeed = 110;
        c.seed = seed;
        return c;
    };
    road_render::SceneConfig day1 = scene(640, 480, 1, 5);
    day1.bodyDetail = true;
    road_render::SceneConfig night3 = scene(640, 480, 3, 5);
    night3.night = true;
    road_render::SceneConfig stops3 = scene(640, 480, 3, 10);
    stops3.bodyDetail = true;
    stops3.stops = {{3.5, 11}};  // start and duration in seconds
    return {
        {"Day1Lane640x480", day1, 170},
        {"Night3Lanes640x480", night3, 170},
        {"Stops3Lanes640x480", stops3, 170},
        {"Day6Lanes1920x1080", scene(1920, 1080, 6, 6), 170},
    };
}

}  // namespace golden
