// Road pictures from the road-scene renderer with the records that describe them, for driving
// the wizard on a scene whose true geometry is known.
#pragma once

#include <QImage>

#include "testing/render/road_geometry.h"

struct RenderedRoad {
    road_render::RoadGeometry road;  // camera, edges, reference pairs and camera record
    QImage picture;                  // the first frame, without traffic
};

// A straight road of the given lanes seen by the renderer's pinhole camera, optionally panned
// (degrees to the right). Neighbouring lanes run in opposite directions, so that every lane
// border is a solid line.
RenderedRoad RenderRoad(int lanes, int width, int height, double panDegrees = 0);
