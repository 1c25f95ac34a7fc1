/*
 * Checks a scene against fixed rules in order and returns the message for the first one broken,
 * naming the file's elements involved. Each later check reads only the first lanes entries, which
 * is why the lane count is checked first.
 */
#include "testing/host/scene_checks.h"

#include <cstdint>

namespace orvex_host {
namespace {

std::string CheckLaneCount(const AffixmentScene& s) {
    // One to six lanes are accepted; for example, 0 gives "the scene has 0 lanes (1..6 needed)".
    if (s.lanes < 1 || s.lanes > 6) {
        return "the scene has " + std::to_string(s.lanes) + " lanes (1..6 needed)";
    }
    return {};
}

std::string CheckDirections(const AffixmentScene& s) {
    for (uint32_t i = 0; i < s.lanes; ++i) {
        // Only 0 and 1 pass for each lane.
        if (s.direction[i] > 1) {
            // The file's text was a signed number: show it as written.
            return "DIRECTION_" + std::to_string(i + 1) + " is " +
                   std::to_string(static_cast<int32_t>(s.direction[i])) +
                   ": a lane's direction is 0 (away from the camera) or 1 (towards it)";
        }
    }
    return {};
}

std::string CheckShares(const AffixmentScene& s) {
    bool inRange = true;
    int64_t sum = 0;
    std::string terms;
    for (uint32_t i = 0; i < s.lanes; ++i) {
        // Each share is read as a signed 32-bit number and must lie in 0..100. The sum is kept in
        // 64 bits.
        const int32_t share = static_cast<int32_t>(s.laneWidth[i]);
        inRange = inRange && share >= 0 && share <= 100;
        sum += share;
        terms += (i > 0 ? " + " : "") + std::to_string(share);
    }
    // The scene passes when every share is in range and the sum is 100, or the sum is 0, which
    // with all in range means every share is 0. For example, 50 + 30 + 20 passes, while 50 + 60
    // fails, reported as "= 110".
    if (inRange && (sum == 0 || sum == 100)) {
        return {};
    }
    const std::string given = s.lanes == 1 ? "LANE_WIDTH_1 is " + terms
                                           : "LANE_WIDTH_1..LANE_WIDTH_" + std::to_string(s.lanes) +
                                                 " give " + terms + " = " + std::to_string(sum);
    return given +
           ": the shares of the first LANES lanes are percentages (0 to 100) that sum to 100, or "
           "are all 0";
}

std::string CheckEdges(const AffixmentScene& s) {
    const struct {
        const char* name;
        const AffixmentPoint* ends;
    } edges[2] = {{"LEFT_ROAD_EDGE", s.leftRoadEdge}, {"RIGHT_ROAD_EDGE", s.rightRoadEdge}};
    for (const auto& edge : edges) {
        // Equal heights would make the edge horizontal in the picture, which is refused here.
        if (edge.ends[0].y == edge.ends[1].y) {
            const std::string name = edge.name;
            return name + "_Y1 and " + name + "_Y2 are both " + std::to_string(edge.ends[0].y) +
                   ": the two points of a road edge lie at different heights (y) in the picture";
        }
    }
    return {};
}

// The marked points must lie in the frame: a scene marked on pictures of another size would
// calibrate the engine to a different road.
std::string CheckPointsInFrame(const AffixmentScene& s, int width, int height) {
    const AffixmentPoint points[8] = {s.image[0],         s.image[1],        s.image[2],
                                      s.image[3],         s.leftRoadEdge[0], s.leftRoadEdge[1],
                                      s.rightRoadEdge[0], s.rightRoadEdge[1]};
    for (const AffixmentPoint& p : points) {
        // Valid positions are x from 0 to width - 1 and y from 0 to height - 1; for example, a
        // point at x = width lies outside.
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) {
            return "the scene does not fit " + std::to_string(width) + "x" +
                   std::to_string(height) + " frames: point (" + std::to_string(p.x) + ", " +
                   std::to_string(p.y) + ") lies outside";
        }
    }
    return {};
}

}  // namespace

// Each check runs only while the message is still empty, so just the first broken rule is
// reported.
std::string CheckScene(const AffixmentScene& scene, int width, int height) {
    // The lane count first: the checks after it read the lanes it admits.
    std::string error = CheckLaneCount(scene);
    if (error.empty()) {
        error = CheckDirections(scene);
    }
    if (error.empty()) {
        error = CheckShares(scene);
    }
    if (error.empty()) {
        error = CheckEdges(scene);
    }
    if (error.empty()) {
        error = CheckPointsInFrame(scene, width, height);
    }
    return error;
}

}  // namespace orvex_host
