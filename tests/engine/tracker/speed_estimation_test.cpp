// The speed measurement on hand-made magnitude images: the integer row search, the tenth-row
// match, the boxes at the plane's edges, the coarse shift and the estimator's buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/tracker/shift_estimator.h"
#include "estimator_buffers.h"
#include "failing_heap.h"
#include "hand_made_target.h"
#include "stage_allocation_failure.h"
#include "tracker_fixture.h"

namespace {

constexpr int32_t kRows = 192;

// A smooth row profile without a period in the plane's height.
double Profile(double r) {
    return 500.0 + 3.0 * r + 120.0 * std::sin(r / 3.1) + 80.0 * std::sin(r / 7.3);
}

const uint16_t* Pixels(const std::vector<int16_t>& image) {
    return reinterpret_cast<const uint16_t*>(image.data());
}

// The previous image holds the profile, its first row being plane row `firstRow`; the current one
// holds it displaced by `rows` towards increasing rows (direction 1) or decreasing rows
// (direction 0).
void FillDisplaced(std::vector<int16_t>& cur, std::vector<int16_t>& prev, int32_t planeWidth,
                   double rows, int32_t direction, int32_t firstRow = 0) {
    const double sign = direction == 1 ? -1.0 : 1.0;
    FillRows(prev, planeWidth, [&](int32_t r) { return std::lround(Profile(firstRow + r)); });
    FillRows(cur, planeWidth,
             [&](int32_t r) { return std::lround(Profile(firstRow + r + sign * rows)); });
}

class SpeedEstimation : public ::testing::Test {
protected:
    void Displace(double rows, int32_t direction) {
        FillDisplaced(f.magCur, f.magPrev, f.planeWidth, rows, direction);
    }
    int32_t RowShift(const ShiftBox& box, int32_t direction) {
        return f.tracker.FindRowShiftSad(Pixels(f.magCur), Pixels(f.magPrev), box, f.planeWidth,
                                         direction);
    }

    TrackerFixture f;
};

TEST_F(SpeedEstimation, EqualSumsGiveTheSmallestRowShift) {
    // Rows alternate, so shifts 1 and 3 both match exactly.
    FillRows(f.magPrev, f.planeWidth, [](int32_t r) { return r % 2 == 1 ? 100 : 0; });
    FillRows(f.magCur, f.planeWidth, [](int32_t r) { return r % 2 == 0 ? 100 : 0; });
    const ShiftBox box{10, 40, 20, 47};
    EXPECT_EQ(RowShift(box, 1), 47 - 1);
    EXPECT_EQ(RowShift(box, 0), 47 + 1);
}

// Nothing moved: the row search keeps a shift of 0 in either direction, and the measurement
// reports no movement at all.
TEST_F(SpeedEstimation, AStillPictureHasNoShift) {
    Displace(0, 1);
    const ShiftBox box{10, 120, 20, 167};
    EXPECT_EQ(RowShift(box, 1), 167);
    EXPECT_EQ(RowShift(box, 0), 167);
    struct Case {
        int32_t direction;
        int32_t top, bottom;
        int32_t prevBand;  // the previous frame's run, next to the target
    };
    for (const Case& c : {Case{1, 16, 20, 15}, Case{0, 6, 10, 11}}) {
        SCOPED_TRACE(c.direction == 1 ? "near" : "far");
        VehicleTarget t = MakeTarget(c.direction, c.top, c.bottom, 8, 40);
        f.input.movingPrev.ClearCounts();
        TrackerFixture::AddRun(f.input.movingPrev, c.prevBand, 10, 38);
        const int32_t k =
            c.direction == 1 ? f.tracker.MeasureSpeedNear(t) : f.tracker.MeasureSpeedFar(t);
        EXPECT_EQ(k, 0);
        EXPECT_EQ(t.shift, 0.0f);
        EXPECT_EQ(t.speed, 0.0);
    }
}

TEST_F(SpeedEstimation, RowSearchStaysInsideThePlane) {
    // A box at row 0 allows no shift at all towards increasing rows.
    Displace(5, 1);
    EXPECT_EQ(RowShift(ShiftBox{10, 0, 20, 31}, 1), 31);
    // Towards decreasing rows the content moved 8 rows, but the search stops before row 192:
    // the best shift it could look at is 6.
    FillRows(f.magCur, f.planeWidth, [](int32_t r) { return 10 * r; });
    FillRows(f.magPrev, f.planeWidth, [](int32_t r) { return r >= 8 ? 10 * (r - 8) : 0; });
    EXPECT_EQ(RowShift(ShiftBox{10, 160, 20, 185}, 0), 185 + 6);
    // An empty box finds nothing.
    EXPECT_EQ(RowShift(ShiftBox{10, 50, 20, 49}, 1), 49);
    EXPECT_EQ(RowShift(ShiftBox{10, 50, 20, 49}, 0), 49);
}

TEST_F(SpeedEstimation, BestTenthShiftPicksTheFirstSmallestOffset) {
    std::vector<double> a(100);
    for (int i = 0; i < 100; ++i) {
        a[i] = i * i;
    }
    for (const auto& [offset, fraction] :
         std::vector<std::pair<int, double>>{{0, 1.0}, {10, 0.0}, {19, -0.9}, {3, 0.7}}) {
        std::vector<double> b(120);
        for (int j = 0; j < 120; ++j) {
            b[j] = double(j - offset) * double(j - offset);
        }
        EXPECT_DOUBLE_EQ(f.tracker.BestTenthShift(a.data(), b.data(), 100), fraction) << offset;
    }
    const std::vector<double> flat(120, 7.0);
    EXPECT_DOUBLE_EQ(f.tracker.BestTenthShift(flat.data(), flat.data(), 100), 1.0);
}

TEST_F(SpeedEstimation, RowProfilesSumTheBoxColumns) {
    FillRows(f.magCur, f.planeWidth, [](int32_t r) { return r; });
    f.magCur[size_t(11) * f.planeWidth + 5] = -1;  // 65535 as a magnitude
    std::vector<double> out(4, -1.0);
    f.tracker.RowProfiles(Pixels(f.magCur), out.data(), ShiftBox{3, 10, 6, 12}, f.planeWidth);
    EXPECT_EQ(out, (std::vector<double>{40, 33 + 65535, 48, -1.0}));
    f.tracker.RowProfiles(Pixels(f.magCur), out.data(), ShiftBox{3, 10, 2, 10}, f.planeWidth);
    EXPECT_EQ(out[0], 0.0);
}

// Profiles displaced by a known number of rows come out to a tenth of a row, for boxes of two to
// six bands, in both directions.
TEST_F(SpeedEstimation, SubRowShiftOfDisplacedProfiles) {
    for (double rows : {3.3, 7.5, 12.8}) {
        for (int32_t prevBand : {15, 17, 19}) {
            Displace(rows, 1);
            VehicleTarget near = MakeTarget(1, 16, 20, 8, 40);
            f.input.movingPrev.ClearCounts();
            TrackerFixture::AddRun(f.input.movingPrev, prevBand, 10, 38);
            const int32_t k = f.tracker.MeasureSpeedNear(near);
            EXPECT_NEAR(near.shift, rows, 0.1) << rows << " near, bands " << prevBand << "..20";
            EXPECT_NEAR(near.speed, near.shift * 0.5, 1e-6);
            EXPECT_LE(std::abs(k - rows), 1.0);

            Displace(rows, 0);
            VehicleTarget far = MakeTarget(0, 6, 10, 8, 40);
            f.input.movingPrev.ClearCounts();
            TrackerFixture::AddRun(f.input.movingPrev, 6 + 20 - prevBand, 10, 38);
            f.tracker.MeasureSpeedFar(far);
            EXPECT_NEAR(far.shift, rows, 0.1) << rows << " far, bands 6.." << 26 - prevBand;
            EXPECT_NEAR(far.speed, far.shift * 0.5, 1e-6);
        }
    }
}

TEST_F(SpeedEstimation, BoxAtTheEdgesOfThePlaneHasNoFraction) {
    Displace(3.3, 1);
    // Bottom band 23: the current profile would reach row 193, so the shift stays whole.
    VehicleTarget last = MakeTarget(1, 19, 23, 8, 40);
    TrackerFixture::AddRun(f.input.movingPrev, 19, 10, 38);
    const int32_t k = f.tracker.MeasureSpeedNear(last);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(last.shift, 3.0f);
    EXPECT_EQ(last.speed, 1.5);
    // Previous run in band 0: the box starts at row 0, no shift is possible.
    f.input.movingPrev.ClearCounts();
    TrackerFixture::AddRun(f.input.movingPrev, 0, 10, 38);
    VehicleTarget first = MakeTarget(1, 1, 3, 8, 40);
    first.shift = 9.0f;
    EXPECT_EQ(f.tracker.MeasureSpeedNear(first), 0);
    EXPECT_EQ(first.shift, 0.0f);

    // The current profile lies inside the plane, but the previous one, three rows beyond the box
    // matched at matchRow, would reach row 193 below the plane (box 160..175 at row 190) or row -3
    // above it (box 8..23 at row 15): no fraction. The images reach four rows beyond the plane on
    // each side, so that a profile read past its edges stays inside them.
    constexpr int32_t kPad = 4;
    struct Case {
        ShiftBox box;
        int32_t matchRow;
        double rows;
        int32_t direction;
    };
    for (const Case& c :
         {Case{{10, 160, 20, 175}, 190, 15.3, 0}, Case{{10, 8, 20, 23}, 15, 7.1, 1}}) {
        std::vector<int16_t> cur(size_t(kRows + 2 * kPad) * f.planeWidth);
        std::vector<int16_t> prev(cur.size());
        FillDisplaced(cur, prev, f.planeWidth, c.rows, c.direction, -kPad);
        const size_t row0 = size_t(kPad) * f.planeWidth;
        EXPECT_EQ(f.tracker.EstimateSubRowShift(Pixels(cur) + row0, Pixels(prev) + row0, c.box,
                                                f.planeWidth, kRows, c.matchRow),
                  0.0)
            << "box " << c.box.firstRow << ".." << c.box.lastRow;
    }
}

TEST_F(SpeedEstimation, NoPreviousRunLeavesTheTargetAlone) {
    Displace(7.5, 1);
    VehicleTarget t = MakeTarget(1, 16, 20, 8, 40);
    t.shift = 2.5f;
    t.speed = 1.25;
    // A run six bands above, or beside the span, is not the target's.
    TrackerFixture::AddRun(f.input.movingPrev, 14, 10, 38);
    TrackerFixture::AddRun(f.input.movingPrev, 19, 50, 60);
    EXPECT_EQ(f.tracker.MeasureSpeedNear(t), 0);
    EXPECT_EQ(f.tracker.MeasureSpeedFar(t), 0);
    EXPECT_EQ(t.shift, 2.5f);
    EXPECT_EQ(t.speed, 1.25);
}

TEST_F(SpeedEstimation, PreviousRunSearches) {
    int32_t band = -1;
    // Half of the run (arithmetic shift) or of the span is enough.
    TrackerFixture::AddRun(f.input.movingPrev, 12, 20, 29);  // half 4
    EXPECT_TRUE(f.tracker.FindPrevMovingAbove(26, 40, 15, band));
    EXPECT_EQ(band, 12);
    EXPECT_FALSE(f.tracker.FindPrevMovingAbove(27, 40, 15, band));
    EXPECT_TRUE(f.tracker.FindPrevMovingBelow(26, 40, 7, band));
    EXPECT_EQ(band, 12);
    // Only the five bands next to band0 count, the nearest first.
    EXPECT_FALSE(f.tracker.FindPrevMovingAbove(20, 29, 18, band));
    EXPECT_FALSE(f.tracker.FindPrevMovingBelow(20, 29, 6, band));
    TrackerFixture::AddRun(f.input.movingPrev, 14, 20, 29);
    EXPECT_TRUE(f.tracker.FindPrevMovingAbove(20, 29, 17, band));
    EXPECT_EQ(band, 14);
    EXPECT_TRUE(f.tracker.FindPrevMovingBelow(20, 29, 8, band));
    EXPECT_EQ(band, 12);
    // The searches end at the plane's first and last bands.
    TrackerFixture::AddRun(f.input.movingPrev, 0, 20, 29);
    TrackerFixture::AddRun(f.input.movingPrev, 23, 20, 29);
    EXPECT_TRUE(f.tracker.FindPrevMovingAbove(20, 29, 2, band));
    EXPECT_EQ(band, 0);
    EXPECT_TRUE(f.tracker.FindPrevMovingBelow(20, 29, 21, band));
    EXPECT_EQ(band, 23);
}

TEST_F(SpeedEstimation, CoarseShiftFar) {
    VehicleTarget t = MakeTarget(0, 6, 12, 8, 40);
    for (const auto& [shift, coarse] : std::vector<std::pair<int, int>>{{5, 3}, {2, 2}, {0, 0}}) {
        Displace(shift, 0);
        EXPECT_EQ(f.tracker.CoarseShiftFar(t), coarse) << shift;
    }
    // With bottom band 3 the six bands up to it start above the plane: the box starts at row 0.
    // Only rows 0..15 carry content, moved 4 rows.
    FillRows(f.magPrev, f.planeWidth, [](int32_t r) { return r < 20 ? 50 * r + 7 : 0; });
    FillRows(f.magCur, f.planeWidth, [](int32_t r) { return r < 16 ? 50 * (r + 4) + 7 : 0; });
    EXPECT_EQ(f.tracker.CoarseShiftFar(MakeTarget(0, 0, 3, 8, 40)), 2);
}

TEST_F(SpeedEstimation, MeasurementsUseNoHeap) {
    TrackerFixture::AddRun(f.input.movingPrev, 15, 10, 38);
    TrackerFixture::AddRun(f.input.movingPrev, 11, 10, 38);
    VehicleTarget near = MakeTarget(1, 16, 20, 8, 40);
    VehicleTarget far = MakeTarget(0, 6, 12, 8, 40);
    Displace(7.5, 1);
    FailAllocationAfter(0);
    f.tracker.MeasureSpeedNear(near);
    StopFailingAllocations();
    Displace(7.5, 0);
    FailAllocationAfter(0);
    f.tracker.MeasureSpeedFar(far);
    const int32_t coarse = f.tracker.CoarseShiftFar(far);
    StopFailingAllocations();
    EXPECT_NEAR(near.shift, 7.5, 0.1);
    EXPECT_NEAR(far.shift, 7.5, 0.1);
    EXPECT_TRUE(coarse == 5 || coarse == 6) << coarse;
}

TEST(ShiftEstimator, BuffersOfThePlane) {
    C_ShiftEstimator estimator;
    ASSERT_TRUE(estimator.Allocate(kRows, 5, 8));
    EXPECT_EQ(estimator.splineCur.pointCount, 52);
    EXPECT_EQ(estimator.splinePrev.pointCount, 54);
    EXPECT_EQ(estimator.splineCur.boundaryType, 2);
    EXPECT_EQ(estimator.splinePrev.startCondition, 0.0);
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(estimator.knotRows[i], i);
        // The first fits read these beyond their fresh rows.
        EXPECT_EQ(estimator.profile[i], 0.0);
    }
    estimator.resampledCur[10 * kRows - 1] = 1.0;
    estimator.resampledPrev[10 * kRows - 1] = 1.0;
}

TEST(ShiftEstimator, FailedAllocationKeepsNothing) {
    FailEachAllocationInTurn<C_ShiftEstimator>(
        [](C_ShiftEstimator& e) { return e.Allocate(kRows, 5, 8); },
        [](const C_ShiftEstimator& e) { return HoldsBuffers(e); }, 24);
}

TEST(ShiftEstimator, TrackerInitFailsOnTheEstimatorsBuffers) {
    const uint32_t directions[6] = {1, 0};
    const int32_t shares[6] = {50, 50};
    const TrackerParams params{64, 24, 2, directions, 128, kRows, shares};
    FailEachAllocationInTurn<C_VehicleTracker>(
        [&](C_VehicleTracker& t) { return t.Init(params); },
        [](const C_VehicleTracker& t) { return HoldsBuffers(t.estimator); }, 24);
}

}  // namespace
