// The lean table: how far a vertical edge standing at half-grid column j of band i moves sideways
// between band i and band i - 1 (one metre further from the camera).
#pragma once

#include <cstdint>

#include "engine/frame/scene_geometry.h"

// Fills width x bands entries, band by band, from the geometry's vertical vanishing point.
// Expects width <= planeWidth and bands <= planeHeight, as the engine's half grid is.
void FillLeanTable(const C_SceneGeometry& geometry, int32_t* table, int32_t width, int32_t bands);
