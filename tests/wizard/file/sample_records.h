// The records that data/sample.xml holds, and the file's location.
#pragma once

#include <string>
#include <vector>

#include "engine/affixment.h"
#include "wizard/affixment_file.h"

inline std::string SampleFileName() {
    return std::string(WIZARD_FILE_TEST_DATA) + "/sample.xml";
}

inline AffixmentScene SampleScene() {
    AffixmentScene scene{};
    scene.lanes = 3;
    const uint32_t directions[6] = {0, 1, 1, 0, 0, 0};
    const uint32_t widths[6] = {33, 33, 34, 7, 7, 4294967295u};
    for (int i = 0; i < 6; ++i) {
        scene.direction[i] = directions[i];
        scene.laneWidth[i] = widths[i];
    }
    scene.image[0] = {120, 560}, scene.image[1] = {610, 555};
    scene.image[2] = {400, 200}, scene.image[3] = {-32768, 32767};
    scene.earth[0] = {-1250, 0}, scene.earth[1] = {350, 0};
    scene.earth[2] = {350, 4000}, scene.earth[3] = {-1250, 4000};
    scene.leftRoadEdge[0] = {100, 570}, scene.leftRoadEdge[1] = {300, 100};
    scene.rightRoadEdge[0] = {700, 570}, scene.rightRoadEdge[1] = {420, 100};
    return scene;
}

inline AffixmentCamera SampleCamera() {
    AffixmentCamera camera{};
    camera.effectivePixelsWidth = 752;
    camera.effectivePixelsHeight = 582;
    camera.cellWidth = 8.6;
    camera.cellHeight = -1e-7;
    camera.focus = 12.3456789;
    camera.cameraHeight = 6.5;
    return camera;
}

// An old calibration and a new one shorter than it, as long or longer: a save in place pads or
// cuts the file by that difference. The longer one starts from a short file written by hand
// (what it leaves out reads as 0), so that the file grows by more than a thousand bytes.
struct LengthChange {
    const char* newContent;
    std::string before;
    AffixmentScene after;
};

inline std::vector<LengthChange> LengthChanges() {
    AffixmentScene twoLanes = SampleScene();
    twoLanes.lanes = 2;  // a digit for a digit
    const std::string handWritten =
        "<AFFIXMENT><VERSION>1</VERSION><LANES>1</LANES><LANE_WIDTH_1>100</LANE_WIDTH_1>"
        "</AFFIXMENT>\n";
    return {{"shorter", FormatAffixmentText(SampleScene(), SampleCamera()), AffixmentScene{}},
            {"as long", FormatAffixmentText(twoLanes, SampleCamera()), SampleScene()},
            {"longer", handWritten, SampleScene()}};
}
