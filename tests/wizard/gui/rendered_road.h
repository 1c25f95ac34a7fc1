// A still picture of an empty road from the road-scene renderer, with the scene and camera
// records that describe it.
#pragma once

#include <QImage>

#include "engine/affixment.h"

struct RenderedRoad {
    QImage picture;  // grey
    AffixmentScene scene;
    AffixmentCamera camera;
};

// 400 x 300 by default: the whole road lies in the pages' 1:1 view.
RenderedRoad RenderRoad(int width = 400, int height = 300);
