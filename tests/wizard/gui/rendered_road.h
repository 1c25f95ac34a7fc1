// A still picture of an empty road from the road-scene renderer, with the scene and camera
// records that describe it and the geometry they come from.
#pragma once

#include <QImage>

#include "engine/affixment.h"
#include "testing/render/road_geometry.h"

struct RenderedRoad {
    QImage picture;  // grey
    AffixmentScene scene;
    AffixmentCamera camera;
    road_render::RoadGeometry geometry;  // the renderer's camera and where the road lies
};

// 400 x 300 by default: the whole road lies in the pages' 1:1 view. Neighbouring lanes run in
// opposite directions, the first towards the camera, so that every lane border is a solid line.
// The camera may be panned (degrees to the right).
RenderedRoad RenderRoad(int width = 400, int height = 300, int lanes = 2, double panDegrees = 0);
