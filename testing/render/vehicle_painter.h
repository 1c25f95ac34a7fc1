// Draws the vehicles of one frame over the background: shadows or light pools on the road,
// then lit boxes with dark windows, far ones first, and their lamps at night; with body detail,
// panel lines and a dark underside on the boxes.
#pragma once

#include <vector>

#include "testing/render/polygon_fill.h"
#include "testing/render/road_geometry.h"
#include "testing/render/traffic.h"

namespace road_render {

void PaintVehicles(GreyImage image, const RoadGeometry& road, bool night, bool bodyDetail,
                   const std::vector<Vehicle>& vehicles, int frame);

}  // namespace road_render
