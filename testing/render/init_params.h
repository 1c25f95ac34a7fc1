// The engine's start-up parameters for a rendered scene: its frame size, frame rate and zone.
#pragma once

#include "engine/orvex64.h"
#include "testing/render/road_scene_renderer.h"

namespace road_render {

ORVEX_InitParams InitParamsFor(const RoadSceneRenderer& renderer);

}  // namespace road_render
