// The still part of a scene: road surface, markings, verges and sky, rendered once.
#pragma once

#include <cstdint>
#include <vector>

#include "testing/render/road_geometry.h"
#include "testing/render/scene_config.h"

namespace road_render {

std::vector<uint8_t> RenderBackground(const SceneConfig& config, const RoadGeometry& road);

}  // namespace road_render
