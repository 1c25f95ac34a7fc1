/*
 * Builds the table of named values in the scene and camera records: each entry holds an element
 * name, the record it belongs to, a byte offset in that record and a value kind. MakeFields
 * appends 43 entries through Add in a fixed order: point coordinates, then lane count, then six
 * directions and six lane widths, then the camera values. AffixmentFields builds the table once
 * and hands out the same instance afterwards.
 */
#include "wizard/affixment_file_fields.h"

#include <cstdio>

#include "engine/affixment.h"

namespace {

// Fills the next entry and advances count. The name is formatted with number, which is ignored by
// formats without %u, and snprintf cuts a name too long for field.name.
void Add(std::array<AffixmentField, kAffixmentFieldCount>& fields, size_t& count,
         AffixmentRecord record, size_t offset, AffixmentValueKind kind, const char* format,
         unsigned number = 0) {
    AffixmentField& field = fields[count++];
    std::snprintf(field.name, sizeof field.name, format, number);
    field.record = record;
    field.offset = offset;
    field.kind = kind;
}

std::array<AffixmentField, kAffixmentFieldCount> MakeFields() {
    std::array<AffixmentField, kAffixmentFieldCount> fields{};
    size_t count = 0;
    constexpr auto scene = AffixmentRecord::Scene;
    constexpr auto camera = AffixmentRecord::Camera;
    constexpr auto int16 = AffixmentValueKind::Int16;
    constexpr auto uint32 = AffixmentValueKind::UInt32;
    constexpr auto real = AffixmentValueKind::Double;

    // A point's x is at its offset and y two bytes further on.
    const auto addPoints = [&](const char* xName, const char* yName, size_t offset, int points) {
        for (int i = 0; i < points; ++i) {
            // The i-th point sits i points past the array's offset and is named with i + 1; for
            // example, the third image point gives IMAGE_X3 and IMAGE_Y3.
            const size_t at = offset + sizeof(AffixmentPoint) * i;
            Add(fields, count, scene, at, int16, xName, i + 1);
            Add(fields, count, scene, at + sizeof(int16_t), int16, yName, i + 1);
        }
    };
    addPoints("IMAGE_X%u", "IMAGE_Y%u", offsetof(AffixmentScene, image), 4);
    addPoints("EARTH_X%u", "EARTH_Y%u", offsetof(AffixmentScene, earth), 4);
    addPoints("LEFT_ROAD_EDGE_X%u", "LEFT_ROAD_EDGE_Y%u", offsetof(AffixmentScene, leftRoadEdge),
              2);
    addPoints("RIGHT_ROAD_EDGE_X%u", "RIGHT_ROAD_EDGE_Y%u", offsetof(AffixmentScene, rightRoadEdge),
              2);

    Add(fields, count, scene, offsetof(AffixmentScene, lanes), uint32, "LANES");
    // Directions and lane widths are 32-bit values 4 bytes apart, numbered 1 to 6.
    for (unsigned lane = 0; lane < 6; ++lane) {
        Add(fields, count, scene, offsetof(AffixmentScene, direction) + 4 * lane, uint32,
            "DIRECTION_%u", lane + 1);
    }
    for (unsigned lane = 0; lane < 6; ++lane) {
        Add(fields, count, scene, offsetof(AffixmentScene, laneWidth) + 4 * lane, uint32,
            "LANE_WIDTH_%u", lane + 1);
    }

    Add(fields, count, camera, offsetof(AffixmentCamera, cameraHeight), real, "CAMERA_HEIGHT");
    Add(fields, count, camera, offsetof(AffixmentCamera, focus), real, "FOCUS");
    Add(fields, count, camera, offsetof(AffixmentCamera, effectivePixelsWidth), uint32,
        "EFFECTIVE_PIXELS_WIDTH");
    Add(fields, count, camera, offsetof(AffixmentCamera, effectivePixelsHeight), uint32,
        "EFFECTIVE_PIXELS_HEIGHT");
    Add(fields, count, camera, offsetof(AffixmentCamera, cellWidth), real, "CELL_WIDTH");
    Add(fields, count, camera, offsetof(AffixmentCamera, cellHeight), real, "CELL_HEIGHT");
    return fields;
}

}  // namespace

const std::array<AffixmentField, kAffixmentFieldCount>& AffixmentFields() {
    // A function-local static is initialised on the first call only, and C++ makes that
    // initialisation thread-safe.
    static const std::array<AffixmentField, kAffixmentFieldCount> fields = MakeFields();
    return fields;
}
