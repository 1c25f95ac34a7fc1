// Where the road lies in the world and in the picture, and the affixment records that
// describe it: road edges, reference points and camera, all taken from one pinhole camera.
#pragma once

#include <string>

#include "engine/affixment.h"
#include "testing/render/pinhole_camera.h"
#include "testing/render/scene_config.h"

namespace road_render {

struct RoadGeometry {
    PinholeCamera camera;
    int lanes = 1;
    double laneWidth = 3.5;
    double left = 0, right = 0;  // world x of the road edges
    // World y of the engine's monitored stretch: it starts where the marked left edge leaves
    // the picture (or where the right edge does, when the road's near end is cut off on the
    // right) and runs 24 m along the road.
    double zoneStart = 0, zoneEnd = 0;
    AffixmentScene scene{};
    AffixmentCamera cameraRecord{};

    double LaneCentre(int lane) const { return left + (lane + 0.5) * laneWidth; }
    double ZoneMiddle() const { return 0.5 * (zoneStart + zoneEnd); }
};

inline constexpr double kZoneLength = 24;

// Fails with an error text when the road or its monitored stretch does not fit the picture.
std::string BuildRoadGeometry(const SceneConfig& config, RoadGeometry& out);

}  // namespace road_render
