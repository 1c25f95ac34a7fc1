// Hand-made targets and scene pieces for the measurement, segment and advance-step tests.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/frame/lean_table.h"
#include "engine/tracker/node_list.h"
#include "engine/tracker/tracker_records.h"
#include "tracker_fixture.h"

// A blank target of one segment over bands top..bottom with the span [left, right] at every band.
inline VehicleTarget MakeTarget(int32_t direction, int32_t top, int32_t bottom, int32_t left,
                                int32_t right) {
    VehicleTarget t;
    MakeBlank(t);
    t.mode = 1;
    t.direction = direction;
    t.segmentCount = 1;
    TargetSegment& s = t.segments[0];
    s.top = top;
    s.bottom = bottom;
    s.left = s.bottomLeft = s.topLeft = left;
    s.right = s.bottomRight = s.topRight = right;
    s.length = bottom - top + 1;
    s.lengthExact = s.length;
    return t;
}

// The fixture's lean table from a vanishing point placed directly in plane coordinates.
inline void FillLeanFromVanishingPoint(TrackerFixture& f, int32_t column, int32_t row) {
    C_SceneGeometry geometry;
    geometry.planeWidth = f.planeWidth;
    geometry.planeHeight = TrackerFixture::kPlaneHeight;
    geometry.vanishColumn = column;
    geometry.vanishRow = row;
    FillLeanTable(geometry, f.lean.data(), f.gridWidth, TrackerFixture::kBands);
}

// A magnitude image whose every row r holds value(r) in all columns.
inline void FillRows(std::vector<int16_t>& image, int32_t planeWidth,
                     const std::function<int32_t(int32_t)>& value) {
    const int32_t rows = static_cast<int32_t>(image.size()) / planeWidth;
    for (int32_t r = 0; r < rows; ++r) {
        const int32_t v = value(r);
        for (int32_t x = 0; x < planeWidth; ++x) {
            image[size_t(r) * planeWidth + x] = static_cast<int16_t>(v);
        }
    }
}
