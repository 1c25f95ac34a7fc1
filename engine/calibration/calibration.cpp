/*
 * Turns the scene in the init parameters into the engine calibration. The image points, the ground
 * points (divided by 100, so whole centimetres become metres) and both road edges go to
 * BuildZoneTransform with the engine plane layout. The resulting plane must lie in front of the
 * camera at all four corners, and both matrices must fit a float before anything is stored. Lane
 * directions and shares are copied alongside, with default shares when the given widths sum to
 * zero. MapPoint then carries single points through either stored matrix.
 */
#include "engine/calibration/calibration.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/calibration/zone_transform.h"

namespace {

// Splits 100 among the lanes. Three and six lanes use tables that each sum to exactly 100; any
// other count gets 100 / lanes per lane, e.g. 4 lanes give 25 each. Only the first lanes entries
// are written.
void DefaultShares(int32_t lanes, int32_t shares[6]) {
    static constexpr int32_t kThreeLanes[3] = {33, 33, 34};
    static constexpr int32_t kSixLanes[6] = {17, 16, 17, 16, 17, 17};
    for (int32_t i = 0; i < lanes; ++i) {
        shares[i] = lanes == 3 ? kThreeLanes[i] : lanes == 6 ? kSixLanes[i] : 100 / lanes;
    }
}

bool FitsFloat(double v) {
    // NaN compares false and infinity exceeds the limit, so both fail.
    return std::fabs(v) <= std::numeric_limits<float>::max();
}

// Rounds half away from zero and truncates; fails outside the int32 range (and on NaN).
bool RoundToInt32(double v, int32_t& out) {
    // Shifting by 0.5 away from zero and letting the cast truncate toward zero rounds half away
    // from zero: 2.5 becomes 3.0 and then 3, -2.5 becomes -3.0 and then -3, and 2.4 becomes 2.9
    // and then 2.
    const double rounded = v < 0 ? v - 0.5 : v + 0.5;
    // The open bounds lie one past each end of int32, so anything strictly between them truncates
    // into range; the negated test also rejects NaN.
    if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) {
        return false;
    }
    out = static_cast<int32_t>(rounded);
    return true;
}

// Ground points in front of the camera all map with denominators of one sign. A plane whose
// corners do not is no top view of the road: it runs back past the camera, as it does when the
// road edges are given upper end first.
bool PlaneLiesInFrontOfTheCamera(const double B[9], int32_t lanes) {
    // The plane spans columns 0 to lanes * columnsPerLane and rows 0 to rowCount - 1; with 3 lanes
    // the far corner is column 192, row 191.
    const double lastColumn = double(lanes) * kEnginePlaneLayout.columnsPerLane;
    const double lastRow = kEnginePlaneLayout.rowCount - 1;
    int positive = 0, negative = 0;
    for (const double c : {0.0, lastColumn}) {
        for (const double r : {0.0, lastRow}) {
            const double d = B[6] * c + B[7] * r + B[8];
            positive += d > 0;
            negative += d < 0;
        }
    }
    // A zero denominator counts toward neither sign, so a corner lying on the horizon also fails.
    return positive == 4 || negative == 4;
}

}  // namespace

bool ComputePlaneTransform(const double imagePoints[8], const double groundPoints[8],
                           const double leftEdge[4], const double rightEdge[4], int32_t frameWidth,
                           int32_t frameHeight, int32_t lanes, double A[9], double B[9],
                           double* metresPerColumn, double* metresPerRow) {
    ZoneTransform zone;
    if (!BuildZoneTransform(kEnginePlaneLayout, imagePoints, groundPoints, leftEdge, rightEdge,
                            frameWidth, frameHeight, lanes, zone) ||
        !PlaneLiesInFrontOfTheCamera(zone.B, lanes)) {
        return false;
    }
    for (int i = 0; i < 9; ++i) {
        A[i] = zone.A[i];
        B[i] = zone.B[i];
    }
    *metresPerColumn = zone.metresPerColumn;
    *metresPerRow = zone.metresPerRow;
    return true;
}

int32_t BuildCalibration(const ORVEX_InitParams& params, EngineCalibration& out) {
    const AffixmentScene& scene = params.scene;
    const int32_t lanes = static_cast<int32_t>(scene.lanes);
    double imagePoints[8], groundPoints[8];
    for (int k = 0; k < 4; ++k) {
        imagePoints[2 * k] = scene.image[k].x;
        imagePoints[2 * k + 1] = scene.image[k].y;
        groundPoints[2 * k] = scene.earth[k].x / 100.0;
        groundPoints[2 * k + 1] = scene.earth[k].y / 100.0;
    }
    const double leftEdge[4] = {double(scene.leftRoadEdge[0].x), double(scene.leftRoadEdge[0].y),
                                double(scene.leftRoadEdge[1].x), double(scene.leftRoadEdge[1].y)};
    const double rightEdge[4] = {double(scene.rightRoadEdge[0].x), double(scene.rightRoadEdge[0].y),
                                 double(scene.rightRoadEdge[1].x),
                                 double(scene.rightRoadEdge[1].y)};

    double A[9], B[9], metresPerColumn, metresPerRow;
    if (!ComputePlaneTransform(imagePoints, groundPoints, leftEdge, rightEdge, params.frameWidth,
                               params.frameHeight, lanes, A, B, &metresPerColumn, &metresPerRow)) {
        return ORVEX_ERR_PARAMS;
    }
    // Both matrices are checked before anything is written, so a failure here leaves out
    // untouched.
    for (int i = 0; i < 9; ++i) {
        if (!FitsFloat(A[i]) || !FitsFloat(B[i])) {
            return ORVEX_ERR_PARAMS;
        }
    }
    for (int i = 0; i < 9; ++i) {
        out.A[i] = static_cast<float>(A[i]);
        out.B[i] = static_cast<float>(B[i]);
    }
    for (int i = 0; i < 6; ++i) {
        out.directions[i] = scene.direction[i];
    }
    // Only this sum uses the lane count; the copy below takes all six widths.
    uint32_t shareSum = 0;  // the engine sums shares with 32-bit wrap-around
    for (int32_t i = 0; i < lanes; ++i) {
        shareSum += scene.laneWidth[i];
    }
    // Clearing first leaves the entries past the lane count at zero when DefaultShares writes only
    // the first lanes entries.
    for (int i = 0; i < 6; ++i) {
        out.shares[i] = 0;
    }
    if (shareSum != 0) {
        for (int i = 0; i < 6; ++i) {
            out.shares[i] = static_cast<int32_t>(scene.laneWidth[i]);
        }
    } else {
        DefaultShares(lanes, out.shares);
    }
    out.lanes = lanes;
    out.metresPerColumn = static_cast<float>(metresPerColumn);
    out.metresPerRow = static_cast<float>(metresPerRow);
    return ORVEX_OK;
}

bool MapPoint(const ORVEX_Point& in, const double m[9], ORVEX_Point& out) {
    double X, Y;
    int32_t x, y;
    if (!MapThroughMatrix(m, in.x, in.y, X, Y) || !RoundToInt32(X, x) || !RoundToInt32(Y, y)) {
        return false;
    }
    out.x = static_cast<int16_t>(x);
    out.y = static_cast<int16_t>(y);
    return true;
}
