// A rendered scene that tests of the stop detection share.
#pragma once

#include "testing/render/scene_config.h"

namespace road_render {

// One car coming towards the camera in lane 0 of two: held at the stop line from 9.3 s on, or
// driving straight through when the line does not hold it.
SceneConfig StoppingCarScene(bool stopLineHolds = true);

}  // namespace road_render
