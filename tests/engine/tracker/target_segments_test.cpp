// Segments beyond a target's moving end, the close-or-merge step, the split span, the labels,
// the wait test and the sideways extension, on hand-made run lists and band masks of the grid's
// exact size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hand_made_target.h"
#include "tracker_fixture.h"

namespace {

class TargetSegments : public ::testing::Test {
protected:
    void Moving(int32_t band, int32_t start, int32_t end, int32_t label = 0) {
        TrackerFixture::AddRun(f.input.moving, band, start, end, label);
    }
    void MovingOverBands(int32_t first, int32_t last, int32_t start, int32_t end) {
        for (int32_t b = first; b <= last; ++b) {
            Moving(b, start, end);
        }
    }

    TrackerFixture f;  // two lanes: columns 0..31 towards the camera, 32..63 away
    C_VehicleTracker& tracker = f.tracker;
};

TEST_F(TargetSegments, OneSegmentReachingTheQuarterBand) {
    VehicleTarget t = MakeTarget(1, 18, 22, 10, 25);
    Moving(17, 10, 25);  // next to the front: never a segment
    MovingOverBands(6, 16, 11, 24);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 17, 20, 22);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 9, 25, 30);
    TrackerFixture::AddRun(f.input.negEdgeWeak, 5, 10, 25);  // beyond the segment
    tracker.FindSegmentsNear(t);
    ASSERT_EQ(t.segmentCount, 2);
    const TargetSegment& s1 = t.segments[1];
    EXPECT_EQ(s1.top, 6);
    EXPECT_EQ(s1.bottom, 16);
    // Runs inside the span leave it as it is.
    EXPECT_EQ(s1.topLeft, 10);
    EXPECT_EQ(s1.topRight, 25);
    EXPECT_EQ(s1.left, 10);
    EXPECT_EQ(s1.right, 25);
    EXPECT_EQ(s1.edgeEvidence, 2);
}

TEST_F(TargetSegments, SeparateRunsOfBandsAreSeparateSegments) {
    VehicleTarget t = MakeTarget(1, 18, 22, 10, 25);
    MovingOverBands(14, 16, 10, 25);
    MovingOverBands(8, 11, 12, 20);
    Moving(12, 26, 40);  // beside the span
    Moving(13, 2, 9);
    tracker.FindSegmentsNear(t);
    ASSERT_EQ(t.segmentCount, 3);
    EXPECT_EQ(t.segments[1].top, 14);
    EXPECT_EQ(t.segments[1].bottom, 16);
    EXPECT_EQ(t.segments[2].top, 8);
    EXPECT_EQ(t.segments[2].bottom, 11);
    EXPECT_EQ(t.segments[2].topLeft, 10);
    EXPECT_EQ(t.segments[2].bottomRight, 25);

    // The next-segment search stops at the first, recorded completely.
    VehicleTarget g = MakeTarget(1, 18, 22, 10, 25);
    g.segments[1].left = 0;
    g.segments[1].right = 63;
    g.segments[1].edgeEvidence = 7;
    tracker.FindNextSegmentNear(g);
    ASSERT_EQ(g.segmentCount, 2);
    EXPECT_EQ(g.segments[1].top, 14);
    EXPECT_EQ(g.segments[1].bottom, 16);
    EXPECT_EQ(g.segments[1].left, 10);
    EXPECT_EQ(g.segments[1].right, 25);
    EXPECT_EQ(g.segments[1].topRight, 25);
    EXPECT_EQ(g.segments[1].edgeEvidence, 0);
}

// A run reaching past a side of the target counts only when that side follows the lean.
TEST_F(TargetSegments, RunsBeyondASideNeedTheLean) {
    struct Case {
        int32_t start, end, leftOnLean, rightOnLean, segments;
    };
    for (const Case& c : std::vector<Case>{{8, 25, 0, 0, 1},
                                           {8, 25, 1, 0, 2},
                                           {10, 27, 0, 0, 1},
                                           {10, 27, 0, 1, 2},
                                           {10, 25, 0, 0, 2}}) {
        f.input.moving.ClearCounts();
        MovingOverBands(12, 14, c.start, c.end);
        VehicleTarget t = MakeTarget(1, 18, 22, 10, 25);
        t.leftOnLean = c.leftOnLean;
        t.rightOnLean = c.rightOnLean;
        tracker.FindSegmentsNear(t);
        EXPECT_EQ(t.segmentCount, c.segments) << c.start << ".." << c.end;
        // The far search mirrors the side tests.
        VehicleTarget g = MakeTarget(0, 6, 10, 10, 25);
        g.leftOnLean = c.rightOnLean;
        g.rightOnLean = c.leftOnLean;
        tracker.FindSegmentsFar(g);
        EXPECT_EQ(g.segmentCount, c.segments) << c.start << ".." << c.end << " far";
    }
}

// With the lean of a real scene (vanishing point beyond the near end, left half leaning left by a
// column a band) a segment whose left side follows the lean is found and widened along it.
TEST_F(TargetSegments, SegmentAlongTheLeanIsWidenedAndMerged) {
    FillLeanFromVanishingPoint(f, 64, 400);
    VehicleTarget t = MakeTarget(1, 18, 22, 10, 25);
    t.leftOnLean = 1;
    for (int32_t b = 12; b <= 16; ++b) {
        Moving(b, 10 - (18 - b), 25 - (18 - b));
    }
    TrackerFixture::AddRun(f.input.negEdgeWeak, 13, 0, 5);
    tracker.FindSegmentsNear(t);
    ASSERT_EQ(t.segmentCount, 2);
    const TargetSegment& s1 = t.segments[1];
    EXPECT_EQ(s1.top, 12);
    EXPECT_EQ(s1.bottom, 16);
    EXPECT_EQ(s1.topLeft, 4);
    EXPECT_EQ(s1.topRight, 25);
    EXPECT_EQ(s1.left, 4);
    EXPECT_EQ(s1.edgeEvidence, 1);

    // Band 17 lies between: bridged by a vertical edge within 4 columns of the walked span [9, 24].
    f.SetMask(f.vertMoving, 17, 29, 29);
    EXPECT_TRUE(tracker.CloseOrMergeNear(t));
    EXPECT_EQ(t.segments[0].top, 18);
    f.SetMask(f.vertStrong, 17, 28, 28);
    t.segments[0].edgeEvidence = 3;
    EXPECT_FALSE(tracker.CloseOrMergeNear(t));
    const TargetSegment& s0 = t.segments[0];
    EXPECT_EQ(s0.top, 12);
    EXPECT_EQ(s0.length, 5 + 6);
    EXPECT_EQ(s0.lengthExact, 11.0);
    EXPECT_EQ(s0.topLeft, 4);
    EXPECT_EQ(s0.topRight, 25);
    EXPECT_EQ(s0.left, 4);
    EXPECT_EQ(s0.right, 25);
    EXPECT_EQ(s0.edgeEvidence, 4);
}

// Walking down, the left half of the plane leans right by a column a band: a far segment whose
// right side follows the lean is widened along it, except by the runs of bands where the first
// labelled run over them travels towards the camera.
TEST_F(TargetSegments, FarSegmentAlongTheLeanIsWidenedAndClosed) {
    FillLeanFromVanishingPoint(f, 64, 400);
    struct Case {
        int32_t label, right;
    };
    for (const Case& c : std::vector<Case>{{0, 31}, {2, 31}, {1, 30}}) {
        f.input.moving.ClearCounts();
        f.input.posEdgeWeak.ClearCounts();
        std::fill(f.vertStrong.begin(), f.vertStrong.end(), 0);
        std::fill(f.vertMoving.begin(), f.vertMoving.end(), 0);
        VehicleTarget t = MakeTarget(0, 6, 8, 10, 25);
        t.leftOnLean = 1;  // the right side of a far target, as it looks back
        for (int32_t b = 11; b <= 14; ++b) {
            Moving(b, 10 + (b - 8), 25 + (b - 8));
        }
        Moving(14, 20, 25, c.label);
        TrackerFixture::AddRun(f.input.posEdgeWeak, 10, 26, 27);
        tracker.FindSegmentsFar(t);
        ASSERT_EQ(t.segmentCount, 2);
        const TargetSegment& s1 = t.segments[1];
        EXPECT_EQ(s1.top, 11);
        EXPECT_EQ(s1.bottom, 14);
        EXPECT_EQ(s1.bottomLeft, 10);
        EXPECT_EQ(s1.bottomRight, c.right) << c.label;
        EXPECT_EQ(s1.right, c.right) << c.label;
        EXPECT_EQ(s1.edgeEvidence, 1);

        // Bands 9 and 10 lie between, walked to 11..26 and 12..27; the edges are looked for 4
        // columns beyond: band 10 is not bridged by column 32, but by column 31.
        f.SetMask(f.vertStrong, 9, 7, 7);
        f.SetMask(f.vertMoving, 10, 32, 32);
        EXPECT_TRUE(tracker.CloseOrMergeFar(t));
        f.SetMask(f.vertMoving, 10, 31, 31);
        EXPECT_FALSE(tracker.CloseOrMergeFar(t));
        const TargetSegment& s0 = t.segments[0];
        EXPECT_EQ(s0.top, 6);
        EXPECT_EQ(s0.bottom, 14);
        EXPECT_EQ(s0.length, 3 + 6);
        EXPECT_EQ(s0.lengthExact, 9.0);
        EXPECT_EQ(s0.bottomLeft, 10);
        EXPECT_EQ(s0.bottomRight, c.right);
        EXPECT_EQ(s0.right, c.right);
        EXPECT_EQ(s0.edgeEvidence, 1);
    }
}

// Bands are those of the near target; a far target's band b is band 28 - b.
struct NeighbourCutCase {
    int32_t direction;
    int32_t neighbourBand;  // of a neighbour's run 30..45 beside segment 1, 0 for none
    int32_t right;          // segment 1's span end at its near end
    int32_t evidence;
};

class NeighbourCutsOfSegmentOne : public ::testing::TestWithParam<NeighbourCutCase> {};

// A lean that jumps at one band: walking up from band 16 to band 15 (down from band 12 to 13 for a
// far target) carries the right end of a target's span 10..25 eight columns out, to 33, and no
// other band moves it. Segment 1 lies over bands 12..16 and reaches 33 in band 13 (15 far), with
// a weak edge at 31..33 in band 14. A neighbour's run reaching from the right into the window
// walked to its band cuts that side back to the run's start, so the segment and its evidence stop
// short of it; in the band before the jump the window does not yet reach the run.
TEST_P(NeighbourCutsOfSegmentOne, WalkWithEachBandsOwnLean) {
    const NeighbourCutCase& c = GetParam();
    const bool near = c.direction == 1;
    const auto band = [&](int32_t b) { return near ? b : 28 - b; };
    TrackerFixture f;
    for (int32_t x = 20; x < f.gridWidth; ++x) {
        f.SetLean(band(16), x, near ? 8 : -8);
    }
    VehicleTarget t = near ? MakeTarget(1, 18, 22, 10, 25) : MakeTarget(0, 6, 10, 10, 25);
    // The right side follows the lean: the near target's own flag, the far target's left flag.
    (near ? t.rightOnLean : t.leftOnLean) = 1;
    for (int32_t b = 12; b <= 16; ++b) {
        TrackerFixture::AddRun(f.input.moving, band(b), 10, 25);
    }
    TrackerFixture::AddRun(f.input.moving, band(13), 10, 33);
    TrackerFixture::AddRun(near ? f.input.negEdgeWeak : f.input.posEdgeWeak, band(14), 31, 33);
    if (c.neighbourBand != 0) {
        TrackerFixture::AddRun(f.input.moving, band(c.neighbourBand), 30, 45);
    }
    near ? f.tracker.FindSegmentsNear(t) : f.tracker.FindSegmentsFar(t);
    ASSERT_EQ(t.segmentCount, 2);
    const TargetSegment& s1 = t.segments[1];
    EXPECT_EQ(s1.top, 12);
    EXPECT_EQ(s1.bottom, 16);
    EXPECT_EQ(near ? s1.topRight : s1.bottomRight, c.right);
    EXPECT_EQ(s1.right, c.right);
    EXPECT_EQ(s1.edgeEvidence, c.evidence);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeighbourCutsOfSegmentOne,
    ::testing::Values(NeighbourCutCase{1, 0, 33, 1}, NeighbourCutCase{1, 16, 33, 1},
                      NeighbourCutCase{1, 15, 30, 0}, NeighbourCutCase{0, 0, 33, 1},
                      NeighbourCutCase{0, 16, 33, 1}, NeighbourCutCase{0, 15, 30, 0}),
    [](const auto& info) {
        const NeighbourCutCase& c = info.param;
        return std::string(c.direction == 1 ? "Near" : "Far") +
               (c.neighbourBand != 0 ? "NeighbourInBand" + std::to_string(c.neighbourBand)
                                     : "NoNeighbour");
    });

// The next-segment search of a far target looks over its whole span, the full search over its
// bottom span.
TEST_F(TargetSegments, NextFarSegmentLooksOverTheWholeSpan) {
    VehicleTarget g = MakeTarget(0, 6, 8, 40, 55);
    g.segments[0].bottomLeft = 50;
    MovingOverBands(11, 12, 40, 48);
    VehicleTarget full = g;
    tracker.FindNextSegmentFar(g);
    ASSERT_EQ(g.segmentCount, 2);
    EXPECT_EQ(g.segments[1].top, 11);
    EXPECT_EQ(g.segments[1].bottom, 12);
    EXPECT_EQ(g.segments[1].left, 50);
    EXPECT_EQ(g.segments[1].right, 55);
    EXPECT_EQ(g.segments[1].edgeEvidence, 0);
    tracker.FindSegmentsFar(full);
    EXPECT_EQ(full.segmentCount, 1);
}

// Two merges in a row in the state Growing: the second adds no evidence that the first added.
TEST_F(TargetSegments, MergesInGrowingAddNoEvidenceTwice) {
    VehicleTarget t = MakeTarget(1, 18, 22, 10, 25);
    t.segments[0].edgeEvidence = 1;
    MovingOverBands(6, 16, 10, 25);
    for (int32_t b = 6; b <= 17; ++b) {
        TrackerFixture::AddRun(f.input.negEdgeWeak, b, 12, 14);
        f.SetMask(f.vertStrong, b, 20, 20);
    }
    tracker.FindSegmentsNear(t);
    ASSERT_EQ(t.segmentCount, 2);
    EXPECT_EQ(t.segments[1].edgeEvidence, 12);
    EXPECT_FALSE(tracker.CloseOrMergeNear(t));
    EXPECT_EQ(t.segments[0].edgeEvidence, 13);
    EXPECT_EQ(t.segments[0].top, 6);

    // Growing: each call starts with one segment and looks for the next one only.
    t.segments[0].top = 18;
    t.segments[0].topLeft = 10;
    t.segments[0].topRight = 25;
    for (int call = 0; call < 2; ++call) {
        t.segmentCount = 1;
        tracker.FindNextSegmentNear(t);
        ASSERT_EQ(t.segmentCount, 2);
        EXPECT_FALSE(tracker.CloseOrMergeNear(t));
        EXPECT_EQ(t.segments[0].edgeEvidence, 13) << call;
        t.segments[0].top = 18;
    }
}

// Windows reaching past the grid read no columns of the neighbouring bands.
TEST_F(TargetSegments, SegmentsAtBothGridEdges) {
    for (const auto& [left, right] : std::vector<std::pair<int32_t, int32_t>>{{0, 12}, {51, 63}}) {
        f.input.moving.ClearCounts();
        std::fill(f.vertStrong.begin(), f.vertStrong.end(), 0);
        VehicleTarget t = MakeTarget(1, 18, 22, left, right);
        t.leftOnLean = 1;
        t.rightOnLean = 1;
        MovingOverBands(12, 16, left, right);
        // The columns just off the grid beside band 17, were they read, are set.
        f.SetMask(f.vertStrong, 16, 60, 63);
        f.SetMask(f.vertStrong, 18, 0, 3);
        tracker.FindSegmentsNear(t);
        ASSERT_EQ(t.segmentCount, 2);
        EXPECT_TRUE(tracker.CloseOrMergeNear(t)) << left;

        // The far target finds the same runs as a segment from band 12.
        VehicleTarget g = MakeTarget(0, 6, 10, left, right);
        f.SetMask(f.vertStrong, 10, 60, 63);
        f.SetMask(f.vertStrong, 12, 0, 3);
        tracker.FindSegmentsFar(g);
        ASSERT_EQ(g.segmentCount, 2);
        EXPECT_EQ(g.segments[1].top, 12);
        EXPECT_TRUE(tracker.CloseOrMergeFar(g)) << left;
    }
}

TEST_F(TargetSegments, AtMostElevenSegmentsBeyondATarget) {
    VehicleTarget t = MakeTarget(0, 0, 0, 10, 25);
    for (int32_t b = 2; b <= 22; b += 2) {
        Moving(b, 10, 25);
    }
    tracker.FindSegmentsFar(t);
    EXPECT_EQ(t.segmentCount, kMaxSegments);
    EXPECT_EQ(t.segments[11].top, 22);
    EXPECT_EQ(t.segments[11].bottom, 22);
}

TEST_F(TargetSegments, SplitSpanOverALaneOfTheOtherDirection) {
    struct Case {
        int32_t left, right, leftOnLean, rightOnLean, splitLeft, splitRight;
    };
    // Near targets split over the direction-0 lane 32..63.
    for (const Case& c :
         std::vector<Case>{{20, 55, 1, 0, 0, 20},   // the left side leans
                           {31, 63, 1, 0, 0, 31},   // clipped to the grid
                           {20, 55, 0, 1, 55, 63},  // the right side leans, clipped to the grid
                           {20, 55, 1, 1, -1, -1},  // both lean
                           {20, 55, 0, 0, -1, -1},  // neither
                           {20, 50, 1, 0, -1, -1},  // narrower than a lane
                           {0, 34, 1, 0, -1, -1},   // three columns over the lane
                           {0, 35, 1, 0, 0, 0}}) {  // four
        VehicleTarget t = MakeTarget(1, 18, 22, c.left, c.right);
        t.leftOnLean = c.leftOnLean;
        t.rightOnLean = c.rightOnLean;
        tracker.FindSplitSpanNear(t);
        EXPECT_EQ(t.splitLeft, c.splitLeft) << c.left << ".." << c.right;
        EXPECT_EQ(t.splitRight, c.splitRight) << c.left << ".." << c.right;
    }
    // Far targets split over the direction-1 lane 0..31 when they cover half of it.
    for (const Case& c : std::vector<Case>{{16, 50, 0, 1, 50, 63}, {17, 50, 0, 1, -1, -1}}) {
        VehicleTarget t = MakeTarget(0, 6, 10, c.left, c.right);
        t.leftOnLean = c.leftOnLean;
        t.rightOnLean = c.rightOnLean;
        tracker.FindSplitSpanFar(t);
        EXPECT_EQ(t.splitLeft, c.splitLeft) << c.left;
        EXPECT_EQ(t.splitRight, c.splitRight) << c.left;
    }
}

TEST_F(TargetSegments, LabelsOverANearTarget) {
    // A short target (bottom - top = 3) also looks at the four bands above it.
    VehicleTarget t = MakeTarget(1, 19, 22, 10, 25);
    Moving(15, 12, 24, 1);
    Moving(14, 12, 24, 2);
    tracker.RecordLabelsNear(t);
    EXPECT_EQ(t.label1Seen, 1);
    EXPECT_EQ(t.label2Seen, 0);
    VehicleTarget longer = MakeTarget(1, 18, 22, 10, 25);
    tracker.RecordLabelsNear(longer);
    EXPECT_EQ(longer.label1Seen, 0);

    // In a band the first labelled run overlapping a run decides for it; label 0 is passed over.
    f.input.moving.ClearCounts();
    Moving(20, 2, 12, 2);
    Moving(20, 14, 20, 0);
    Moving(20, 20, 30, 1);
    VehicleTarget u = MakeTarget(1, 18, 22, 10, 25);
    tracker.RecordLabelsNear(u);
    // 14..20 and 20..30 lie over the span, and the first labelled run over either is 20..30;
    // 2..12 lies mostly off the span.
    EXPECT_EQ(u.label1Seen, 1);
    EXPECT_EQ(u.label2Seen, 0);
    Moving(21, 5, 15, 2);
    Moving(21, 12, 28, 0);  // over the span; its first labelled run is 5..15
    tracker.RecordLabelsNear(u);
    EXPECT_EQ(u.label2Seen, 1);
}

TEST_F(TargetSegments, TrimmedSpanAndWeakEdges) {
    // The cuts can cross: the span ends as one column.
    Moving(8, 20, 40);  // covers the right end: it ends 4 columns before the run
    Moving(9, 5, 15);   // then covers the left end
    Moving(9, 17, 18);  // no longer overlaps
    int32_t x0 = 10;
    int32_t x1 = 30;
    tracker.TrimSpanByMovingRuns(x0, x1, 8, 9);
    EXPECT_EQ(x0, 19);
    EXPECT_EQ(x1, 19);
    f.SetMask(f.vertWeak, 8, 19, 19);
    f.SetMask(f.vertWeak, 9, 18, 18);
    EXPECT_FALSE(tracker.WeakEdgesInAllBands(x0, x1, 8, 9));
    f.SetMask(f.vertWeak, 9, 19, 19);
    EXPECT_TRUE(tracker.WeakEdgesInAllBands(x0, x1, 8, 9));
    // No band to test.
    EXPECT_TRUE(tracker.WeakEdgesInAllBands(x0, x1, 8, 7));
    // A span pushed off the grid holds no edges, whatever the next band's first columns hold.
    f.input.moving.ClearCounts();
    Moving(8, 55, 63);
    x0 = 58;
    x1 = 63;
    tracker.TrimSpanByMovingRuns(x0, x1, 8, 8);
    EXPECT_EQ(x0, 67);
    EXPECT_EQ(x1, 67);
    f.SetMask(f.vertWeak, 9, 0, 5);
    EXPECT_FALSE(tracker.WeakEdgesInAllBands(x0, x1, 8, 8));
}

TEST_F(TargetSegments, WaitTestOfAFarTarget) {
    VehicleTarget t = MakeTarget(0, 6, 14, 10, 30);
    for (int32_t b = 15; b <= 18; ++b) {
        f.SetMask(f.vertWeak, b, 26, 26);
    }
    EXPECT_TRUE(tracker.TestWaitFar(t));
    Moving(17, 24, 40);  // trims the span to 10..20
    EXPECT_FALSE(tracker.TestWaitFar(t));
    t.segments[0].bottom = 18;
    EXPECT_TRUE(tracker.TestWaitFar(t));
}

TEST_F(TargetSegments, SpanExtendedByEdgesOfTheOtherPolarity) {
    VehicleTarget t = MakeTarget(1, 18, 20, 20, 30);
    TrackerFixture::AddRun(f.input.negEdge, 19, 2, 8);    // beside the span
    TrackerFixture::AddRun(f.input.negEdge, 20, 14, 25);  // overlap 6
    TrackerFixture::AddRun(f.input.negEdge, 20, 26, 40);  // overlap 5
    TrackerFixture::AddRun(f.input.negEdge, 20, 35, 50);  // only over the band's widened span
    TrackerFixture::AddRun(f.input.negEdge, 21, 10, 19);  // overlaps the widened span by 6
    TrackerFixture::AddRun(f.input.negEdge, 22, 27, 33);  // overlap 4: not enough
    TrackerFixture::AddRun(f.input.negEdge, 17, 0, 40);   // above the bottom: not looked at
    tracker.ExtendSpanNear(t);
    EXPECT_EQ(t.extLeft, 10);
    EXPECT_EQ(t.extRight, 40);

    VehicleTarget g = MakeTarget(0, 8, 10, 20, 30);
    TrackerFixture::AddRun(f.input.posEdge, 7, 22, 36);
    TrackerFixture::AddRun(f.input.posEdge, 5, 0, 63);  // beyond the far zone's first band
    tracker.ExtendSpanFar(g);
    EXPECT_EQ(g.extLeft, -1);
    EXPECT_EQ(g.extRight, 36);
}

}  // namespace
