// The front, rear, gap and leave steps on hand-made run lists: how far the moving end goes, how
// the length follows, the sideways update of a front, standing targets and leaving targets.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "hand_made_target.h"
#include "tracker_fixture.h"

namespace {

class AdvanceSteps : public ::testing::Test {
protected:
    void Moving(int32_t band, int32_t start, int32_t end, int32_t label = 0) {
        TrackerFixture::AddRun(f.input.moving, band, start, end, label);
    }
    // The same strong edges in both frames over the bands.
    void StrongInBothFrames(int32_t first, int32_t last, int32_t start, int32_t end) {
        for (int32_t b = first; b <= last; ++b) {
            TrackerFixture::AddRun(f.input.strong, b, start, end);
            TrackerFixture::AddRun(f.input.strongPrev, b, start, end);
        }
    }
    // Every lean entry +1: a walk up moves a span one column right a band, a walk down one left.
    void LeanRightGoingUp() {
        for (int32_t b = 0; b < TrackerFixture::kBands; ++b) {
            for (int32_t x = 0; x < f.gridWidth; ++x) {
                f.SetLean(b, x, 1);
            }
        }
    }
    static VehicleTarget Near(int32_t top, float shift) {
        VehicleTarget t = MakeTarget(1, top, 22, 10, 25);
        t.shift = shift;
        return t;
    }
    static VehicleTarget Far(int32_t bottom, float shift) {
        VehicleTarget t = MakeTarget(0, 6, bottom, 10, 25);
        t.shift = shift;
        return t;
    }

    TrackerFixture f;
    C_VehicleTracker& tracker = f.tracker;
};

TEST_F(AdvanceSteps, FirstBandBelowAndAbove) {
    // Span 10..25 (half 7); run 20..40 (half 10) shares 6 columns.
    TrackerFixture::AddRun(f.input.motion, 12, 20, 40);
    EXPECT_EQ(tracker.FirstBandBelow(f.input.motion, 10, 25, 8), 0);
    EXPECT_EQ(tracker.FirstBandAbove(f.input.motion, 10, 25, 16), 12);
    TrackerFixture::AddRun(f.input.motion, 14, 18, 40);  // shares 8
    EXPECT_EQ(tracker.FirstBandBelow(f.input.motion, 10, 25, 8), 14);
    EXPECT_EQ(tracker.FirstBandAbove(f.input.motion, 10, 25, 16), 14);
    // Below scans up to band 22, above down to band 6.
    TrackerFixture::AddRun(f.input.motion, 23, 10, 25);
    TrackerFixture::AddRun(f.input.motion, 5, 10, 25);
    EXPECT_EQ(tracker.FirstBandBelow(f.input.motion, 10, 25, 15), 0);
    EXPECT_EQ(tracker.FirstBandAbove(f.input.motion, 10, 25, 11), 0);
    EXPECT_EQ(tracker.FirstBandAbove(f.input.motion, 10, 25, 5), 0);
}

TEST_F(AdvanceSteps, StandingNeedsMostStrongBandsInBothFrames) {
    // A run counts when it shares half of its own width or half of the span's (10..25: 7).
    TrackerFixture::AddRun(f.input.strong, 10, 10, 25);
    TrackerFixture::AddRun(f.input.strong, 11, 20, 40);  // 6 columns: not over the span
    TrackerFixture::AddRun(f.input.strongPrev, 10, 10, 25);
    EXPECT_TRUE(tracker.IsStanding(10, 25, 8, 13));
    TrackerFixture::AddRun(f.input.strong, 12, 17, 40);  // 9 columns
    EXPECT_TRUE(tracker.IsStanding(10, 25, 8, 13));      // 2 bands now, 1 of them before too
    TrackerFixture::AddRun(f.input.strong, 13, 10, 25);
    EXPECT_FALSE(tracker.IsStanding(10, 25, 8, 13));  // 3 bands now, 1 of them before too
    TrackerFixture::AddRun(f.input.strongPrev, 12, 10, 25);
    EXPECT_TRUE(tracker.IsStanding(10, 25, 8, 13));
    EXPECT_FALSE(tracker.IsStanding(10, 25, 13, 20));  // nothing before
    EXPECT_FALSE(tracker.IsStanding(10, 25, 14, 20));
}

// A slow target over the same strong edges in both frames and without moving or motion runs
// stands; from 4 rows a call it is moved on without evidence.
TEST_F(AdvanceSteps, SlowTargetStands) {
    StrongInBothFrames(6, 22, 10, 25);
    struct Case {
        float shift;
        bool standing;
        int32_t front, rear;  // the moving end after a front and after a rear step
    };
    for (const Case& c :
         std::vector<Case>{{3.5f, true, 15, 15}, {4.0f, false, 16, 16}, {9.0f, false, 17, 16}}) {
        VehicleTarget front = Near(15, c.shift);
        VehicleTarget rear = Near(15, c.shift);
        VehicleTarget farFront = Far(10, c.shift);
        VehicleTarget farRear = Far(10, c.shift);
        EXPECT_EQ(tracker.AdvanceFrontNear(front), c.standing) << c.shift;
        EXPECT_TRUE(tracker.AdvanceRearNear(rear)) << c.shift;
        EXPECT_EQ(tracker.AdvanceFrontFar(farFront), c.standing) << c.shift;
        EXPECT_TRUE(tracker.AdvanceRearFar(farRear)) << c.shift;
        EXPECT_EQ(front.segments[0].top, c.front) << c.shift;
        EXPECT_EQ(rear.segments[0].top, c.rear) << c.shift;
        EXPECT_EQ(farFront.segments[0].bottom, 25 - c.front) << c.shift;
        EXPECT_EQ(farRear.segments[0].bottom, 25 - c.rear) << c.shift;
        EXPECT_EQ(farRear.segments[0].top, 6);
        if (!c.standing) {
            EXPECT_EQ(front.frontMissCount + rear.frontMissCount + farFront.frontMissCount +
                          farRear.frontMissCount,
                      0);
            continue;
        }
        // Standing again: one more call counted, nothing moved.
        EXPECT_TRUE(tracker.AdvanceFrontNear(front));
        EXPECT_TRUE(tracker.AdvanceRearNear(rear));
        EXPECT_TRUE(tracker.AdvanceFrontFar(farFront));
        EXPECT_TRUE(tracker.AdvanceRearFar(farRear));
        for (const VehicleTarget* t : {&front, &rear, &farFront, &farRear}) {
            EXPECT_EQ(t->frontMissCount, 2);
            EXPECT_EQ(t->segments[0].top, t->direction == 1 ? 15 : 6);
            EXPECT_EQ(t->segments[0].bottom, t->direction == 1 ? 22 : 10);
        }
    }
}

// A target standing for 3000 calls in a row is let go: the step answers false once, the moving
// end unchanged and the count cleared; a rear step does not move it on instead.
TEST_F(AdvanceSteps, StandingLimit) {
    StrongInBothFrames(6, 22, 10, 25);
    using Step = bool (*)(C_VehicleTracker&, VehicleTarget&);
    struct Case {
        const char* name;
        Step step;
        int32_t direction;
    };
    const std::vector<Case> cases{
        {"front near", [](C_VehicleTracker& k, VehicleTarget& t) { return k.AdvanceFrontNear(t); },
         1},
        {"rear near", [](C_VehicleTracker& k, VehicleTarget& t) { return k.AdvanceRearNear(t); },
         1},
        {"front far", [](C_VehicleTracker& k, VehicleTarget& t) { return k.AdvanceFrontFar(t); },
         0},
        {"rear far", [](C_VehicleTracker& k, VehicleTarget& t) { return k.AdvanceRearFar(t); }, 0}};
    for (const Case& c : cases) {
        VehicleTarget t = c.direction == 1 ? Near(15, 2.0f) : Far(10, 2.0f);
        const TargetSegment before = t.segments[0];
        t.frontMissCount = 2999;
        EXPECT_TRUE(c.step(tracker, t)) << c.name;
        EXPECT_EQ(t.frontMissCount, 3000) << c.name;
        EXPECT_FALSE(c.step(tracker, t)) << c.name;
        EXPECT_EQ(t.frontMissCount, 0) << c.name;
        EXPECT_EQ(t.segments[0].top, before.top) << c.name;
        EXPECT_EQ(t.segments[0].bottom, before.bottom) << c.name;
        EXPECT_EQ(t.segments[0].length, before.length) << c.name;
        EXPECT_TRUE(c.step(tracker, t)) << c.name;
        EXPECT_EQ(t.frontMissCount, 1) << c.name;
    }
}

// A front found beyond the band it may reach moves to that band; the length shrinks by the
// excess unless it would be 5 bands or less.
TEST_F(AdvanceSteps, FrontBeyondItsReach) {
    struct Case {
        double lengthExact;
        int32_t length;
        double lengthExactAfter;
        int32_t lengthAfter;
    };
    for (const Case& c : std::vector<Case>{{8.0, 8, 8.0, 8}, {9.5, 9, 6.5, 6}}) {
        f.input.moving.ClearCounts();
        Moving(19, 10, 25);  // three bands beyond lim 16
        VehicleTarget t = Near(15, 4.0f);
        t.segments[0].lengthExact = c.lengthExact;
        t.segments[0].length = c.length;
        t.frontMissCount = 7;
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        EXPECT_EQ(t.segments[0].top, 16);
        EXPECT_EQ(t.segments[0].lengthExact, c.lengthExactAfter);
        EXPECT_EQ(t.segments[0].length, c.lengthAfter);
        EXPECT_EQ(t.frontMissCount, 0);

        f.input.moving.ClearCounts();
        Moving(6, 10, 25);  // three bands beyond lim 9
        VehicleTarget g = Far(10, 4.0f);
        g.segments[0].lengthExact = c.lengthExact;
        g.segments[0].length = c.length;
        EXPECT_TRUE(tracker.AdvanceFrontFar(g));
        EXPECT_EQ(g.segments[0].bottom, 9);
        EXPECT_EQ(g.segments[0].lengthExact, c.lengthExactAfter);
        EXPECT_EQ(g.segments[0].length, c.lengthAfter);
    }
    // Found exactly at lim.
    f.input.moving.ClearCounts();
    Moving(17, 10, 25);
    VehicleTarget t = Near(15, 9.0f);
    EXPECT_TRUE(tracker.AdvanceFrontNear(t));
    EXPECT_EQ(t.segments[0].top, 17);
    EXPECT_EQ(t.segments[0].length, 8);
}

// A front that stays at its band grows by whole bands (at least one) and by the exact shift.
TEST_F(AdvanceSteps, FrontStayingAtItsBandGrows) {
    Moving(15, 10, 25);
    for (const auto& [shift, grown, grownExact] :
         std::vector<std::tuple<float, int32_t, double>>{{4.0f, 1, 0.5}, {17.0f, 2, 2.125}}) {
        VehicleTarget t = Near(15, shift);
        TrackerFixture::AddRun(f.input.negEdgeWeak, 15, 20, 30);
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        EXPECT_EQ(t.segments[0].top, 15);
        EXPECT_EQ(t.segments[0].length, 8 + grown);
        EXPECT_EQ(t.segments[0].lengthExact, 8.0 + grownExact);
        EXPECT_GE(t.segments[0].edgeEvidence, 1);

        VehicleTarget g = Far(6, shift);
        Moving(6, 10, 25);
        EXPECT_TRUE(tracker.AdvanceFrontFar(g));
        EXPECT_EQ(g.segments[0].bottom, 6);
        EXPECT_EQ(g.segments[0].length, 1 + grown);
        EXPECT_EQ(g.segments[0].lengthExact, 1.0 + grownExact);
    }
}

// Sideways update of a near front that stays at band 15 while it could have reached band 18,
// with every lean entry +1: its right side, when it follows the lean, may widen along it to 28,
// but a neighbour's run wider than 8 columns beside it cuts it back; a left side that does not
// follow the lean takes the start of a run found between the target's left and the window,
// extrapolated to the front. A run that shares one column with the window (12..27 in band 16)
// and covers neither half of itself nor half of the window does not widen a front 10..25.
TEST_F(AdvanceSteps, SidewaysUpdateOfANearFront) {
    LeanRightGoingUp();
    struct Case {
        int32_t rightOnLean;
        BandRun front;
        BandRun neighbour;  // in band 16
        int32_t topLeft, topRight;
    };
    for (const Case& c : std::vector<Case>{{1, {10, 30, 0}, {0, 0, 0}, 10, 28},
                                           {1, {10, 30, 0}, {26, 45, 0}, 10, 26},
                                           {1, {10, 30, 0}, {26, 34, 0}, 10, 28},
                                           {0, {10, 30, 0}, {26, 45, 0}, 10, 28},
                                           {1, {12, 30, 0}, {0, 0, 0}, 12, 28},
                                           {1, {10, 25, 0}, {27, 40, 0}, 10, 25},
                                           {0, {10, 25, 0}, {27, 40, 0}, 10, 25}}) {
        f.input.moving.ClearCounts();
        Moving(15, c.front.start, c.front.end);
        if (c.neighbour.end > 0) {
            Moving(16, c.neighbour.start, c.neighbour.end);
        }
        VehicleTarget t = Near(15, 17.0f);  // two bands a call: lim 18
        t.rightOnLean = c.rightOnLean;
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        const TargetSegment& s = t.segments[0];
        EXPECT_EQ(s.top, 15);
        EXPECT_EQ(s.topLeft, c.topLeft) << c.neighbour.start << " " << c.rightOnLean;
        EXPECT_EQ(s.topRight, c.topRight) << c.neighbour.start << " " << c.rightOnLean;
        EXPECT_EQ(s.left, 10);
        EXPECT_EQ(s.right, c.topRight);
    }
}

// A near front 10..25 that stays at band 15 while it could have reached band 18, its left side
// not following the lean. A lean of +1 on leaving bands 18..16 walks the window to 13..28; the
// neighbour-cut walk goes on through bands 15 and 14, and with a lean of 0 there ends at 13 too.
// Only a cut walk ending strictly left of the window, as through a lean of -1 on band 15, moves
// the front's left end to the walk's end.
TEST_F(AdvanceSteps, LeftCorrectionOfANearFrontLiesStrictlyLeftOfTheWindow) {
    for (const auto& [lean15, topLeft] :
         std::vector<std::pair<int32_t, int32_t>>{{0, 10}, {-1, 12}}) {
        for (int32_t x = 0; x < f.gridWidth; ++x) {
            for (int32_t b = 16; b <= 18; ++b) {
                f.SetLean(b, x, 1);
            }
            f.SetLean(15, x, lean15);
        }
        f.input.moving.ClearCounts();
        Moving(15, 10, 25);
        VehicleTarget t = Near(15, 17.0f);  // two bands a call: lim 18
        t.leftOnLean = 0;
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        const TargetSegment& s = t.segments[0];
        EXPECT_EQ(s.top, 15);
        EXPECT_EQ(s.topLeft, topLeft) << "lean " << lean15;
        EXPECT_EQ(s.topRight, 25) << "lean " << lean15;
    }
}

// The whole span's left end moves only outwards with the front's. A lean of 2 columns a band
// (left going up, and for the far front left going down) walks the window of a front 10..25 that
// stays at its band (15 near, 10 far), while it could have gone three bands further, out to 4..19
// there: a front run 0..25 starts the new front at 4.
TEST_F(AdvanceSteps, FrontsMoveTheLeftEndOnlyOutwards) {
    struct Case {
        int32_t left;  // of the whole span before the step
        BandRun front;
        int32_t frontLeft, leftAfter;
    };
    for (const int32_t direction : {1, 0}) {
        for (int32_t b = 0; b < TrackerFixture::kBands; ++b) {
            for (int32_t x = 0; x < f.gridWidth; ++x) {
                f.SetLean(b, x, direction == 1 ? -2 : 2);
            }
        }
        for (const Case& c : std::vector<Case>{
                 {5, {10, 25, 0}, 10, 5}, {5, {0, 25, 0}, 4, 4}, {2, {0, 25, 0}, 4, 2}}) {
            SCOPED_TRACE(::testing::Message() << "direction " << direction << ", left " << c.left
                                              << ", front " << c.front.start);
            f.input.moving.ClearCounts();
            Moving(direction == 1 ? 15 : 10, c.front.start, c.front.end);
            // Two bands a call: lim 18 near, 7 far.
            VehicleTarget t = direction == 1 ? Near(15, 17.0f) : Far(10, 17.0f);
            t.segments[0].left = c.left;
            EXPECT_TRUE(direction == 1 ? tracker.AdvanceFrontNear(t) : tracker.AdvanceFrontFar(t));
            const TargetSegment& s = t.segments[0];
            EXPECT_EQ(direction == 1 ? s.top : s.bottom, direction == 1 ? 15 : 10);
            EXPECT_EQ(direction == 1 ? s.topLeft : s.bottomLeft, c.frontLeft);
            EXPECT_EQ(s.left, c.leftAfter);
            EXPECT_EQ(direction == 1 ? s.topRight : s.bottomRight, 25);
            EXPECT_EQ(s.right, 25);
        }
    }
}

// The right side of a near front that stays at band 15 while it could have reached band 18. A
// lean of -1 on leaving bands 18..16 walks the right end of its span 10..25 up to column 22 at the
// front, the left end staying, so the outer limit on the right is the span's own end, 25. A right
// side that does not follow the lean ends where the walk of the neighbour cuts ended (two bands
// further, through a lean of `lean15` on leaving band 15), or where a run ahead of the front
// reaches, scaled to the front, when that lies strictly between 22 and 25; the left side stays.
TEST_F(AdvanceSteps, RightCorrectionOfANearFront) {
    struct Case {
        int32_t leftOnLean, rightOnLean;
        int32_t lean15;
        bool runAhead;  // 10..24 in band 16: one column short of the span, 2 of the 3 bands away
        int32_t topRight;
    };
    for (const Case& c : std::vector<Case>{{1, 0, 1, false, 23},
                                           {0, 0, 1, false, 23},
                                           {0, 1, 1, false, 25},
                                           {0, 0, 0, false, 25},
                                           {1, 0, 1, true, 24},
                                           {0, 1, 1, true, 25}}) {
        for (int32_t x = 18; x < f.gridWidth; ++x) {
            for (int32_t b = 16; b <= 18; ++b) {
                f.SetLean(b, x, -1);
            }
            f.SetLean(15, x, c.lean15);
        }
        f.input.moving.ClearCounts();
        Moving(15, 10, 25);
        if (c.runAhead) {
            Moving(16, 10, 24);
        }
        VehicleTarget t = Near(15, 17.0f);  // two bands a call: lim 18
        t.leftOnLean = c.leftOnLean;
        t.rightOnLean = c.rightOnLean;
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        SCOPED_TRACE(::testing::Message() << "flags " << c.leftOnLean << c.rightOnLean << ", lean "
                                          << c.lean15 << ", run " << c.runAhead);
        const TargetSegment& s = t.segments[0];
        EXPECT_EQ(s.top, 15);
        EXPECT_EQ(s.topLeft, 10);
        EXPECT_EQ(s.topRight, c.topRight);
        EXPECT_EQ(s.left, 10);
        EXPECT_EQ(s.right, 25);
    }
}

// At the grid's right edge the outer limit can lie beyond the walked span: walking up from band
// 18 would carry the right end of a front at 40..60 to the last column, 63, which the outer walk
// takes and the walk of the span does not. A right end extrapolated to 63 is no correction; one
// short of it is.
TEST_F(AdvanceSteps, RightCorrectionOfANearFrontStopsShortOfTheOuterLimit) {
    for (int32_t x = 55; x < 63; ++x) {
        f.SetLean(18, x, 3);
    }
    for (const auto& [band, topRight] :
         std::vector<std::pair<int32_t, int32_t>>{{17, 60}, {16, 61}}) {
        f.input.moving.ClearCounts();
        Moving(15, 40, 60);
        Moving(band, 40, 61);  // one column past the span: scaled to 3 (band 17) or 1 (band 16)
        VehicleTarget t = MakeTarget(1, 15, 22, 40, 63);
        t.segments[0].topRight = 60;
        t.shift = 17.0f;  // two bands a call: lim 18
        EXPECT_TRUE(tracker.AdvanceFrontNear(t));
        EXPECT_EQ(t.segments[0].topLeft, 40) << band;
        EXPECT_EQ(t.segments[0].topRight, topRight) << band;
    }
}

// The mirror for a far front at band 10 that could have reached band 7, walking down (one column
// left a band): a neighbour beside the left side cuts it when that side follows the lean, which
// for a far target the right-side flag tells.
TEST_F(AdvanceSteps, SidewaysUpdateOfAFarFront) {
    LeanRightGoingUp();
    struct Case {
        int32_t rightOnLean;
        bool neighbour;  // 15..29 in band 9
        int32_t label;   // of a run over the front in band 10
        int32_t bottomLeft;
    };
    for (const Case& c : std::vector<Case>{
             {1, false, 0, 27}, {1, true, 0, 29}, {0, true, 0, 27}, {1, false, 1, 30}}) {
        f.input.moving.ClearCounts();
        Moving(10, 25, 45);
        if (c.label != 0) {
            Moving(10, 40, 44, c.label);
        }
        if (c.neighbour) {
            Moving(9, 15, 29);
        }
        VehicleTarget t = Far(10, 17.0f);
        t.segments[0].bottomLeft = 30;
        t.segments[0].bottomRight = 45;
        t.segments[0].right = 45;
        t.rightOnLean = c.rightOnLean;
        EXPECT_TRUE(tracker.AdvanceFrontFar(t));
        const TargetSegment& s = t.segments[0];
        EXPECT_EQ(s.bottom, 10);
        EXPECT_EQ(s.bottomLeft, c.bottomLeft) << c.neighbour << " " << c.rightOnLean;
        EXPECT_EQ(s.bottomRight, 45);
        EXPECT_EQ(s.length, 5 + 2);
    }
}

// Past the last rows of the zone a front without a moving run leaves at once, before any motion
// run or standing test is looked at.
TEST_F(AdvanceSteps, FrontLeavingTheZone) {
    TrackerFixture::AddRun(f.input.motion, 22, 10, 25);
    TrackerFixture::AddRun(f.input.motion, 6, 10, 25);
    for (const auto& [shift, found] :
         std::vector<std::pair<float, bool>>{{7.9f, true}, {8.0f, false}}) {
        VehicleTarget t = Near(22, shift);  // row 176 + 8 passes row 183
        t.frontMissCount = 5;
        EXPECT_EQ(tracker.AdvanceFrontNear(t), found) << shift;
        EXPECT_EQ(t.segments[0].top, found ? 22 : 23);
        VehicleTarget r = Near(22, shift);
        EXPECT_EQ(tracker.AdvanceRearNear(r), found) << shift;
        EXPECT_EQ(r.segments[0].top, 22);
        EXPECT_EQ(r.frontMissCount, 0);

        VehicleTarget g = Far(6, shift);  // row 55 - 8 lies above row 48
        EXPECT_EQ(tracker.AdvanceFrontFar(g), found) << shift;
        EXPECT_EQ(g.segments[0].bottom, found ? 6 : 4);
        VehicleTarget q = Far(6, shift);
        EXPECT_EQ(tracker.AdvanceRearFar(q), found) << shift;
        EXPECT_EQ(q.segments[0].bottom, 6);
    }
}

TEST_F(AdvanceSteps, RearFollowsTheVehicle) {
    struct Case {
        int32_t band;  // of the moving run
        int32_t top;
        int32_t length;
    };
    // Shift 4: one band a call at least, so the rear may reach band 17.
    for (const Case& c : std::vector<Case>{{16, 16, 8}, {17, 17, 8}, {20, 17, 6}}) {
        f.input.moving.ClearCounts();
        Moving(c.band, 10, 25);
        VehicleTarget t = Near(15, 4.0f);
        t.segments[0].lengthExact = 9.0;
        t.segments[0].length = 8;
        t.segments[0].bottom = 20;
        EXPECT_TRUE(tracker.AdvanceRearNear(t));
        EXPECT_EQ(t.segments[0].top, c.top) << c.band;
        EXPECT_EQ(t.segments[0].bottom, 22);
        EXPECT_EQ(t.segments[0].length, c.length) << c.band;

        f.input.moving.ClearCounts();
        Moving(27 - c.band, 10, 25);
        VehicleTarget g = Far(12, 4.0f);
        g.segments[0].lengthExact = 9.0;
        g.segments[0].length = 8;
        EXPECT_TRUE(tracker.AdvanceRearFar(g));
        EXPECT_EQ(g.segments[0].bottom, 27 - c.top) << c.band;
        EXPECT_EQ(g.segments[0].length, c.length) << c.band;
    }
    // Without any run the rear moves on by at least a band a call; past the zone's edge it fails.
    f.input.moving.ClearCounts();
    VehicleTarget t = Near(22, 4.0f);
    EXPECT_FALSE(tracker.AdvanceRearNear(t));
    EXPECT_EQ(t.segments[0].top, 23);
    VehicleTarget g = Far(6, 4.0f);
    EXPECT_FALSE(tracker.AdvanceRearFar(g));
    EXPECT_EQ(g.segments[0].bottom, 5);
}

TEST_F(AdvanceSteps, GapAheadOfTheMovingEnd) {
    Moving(14, 10, 25);
    Moving(13, 20, 40);  // 6 columns over the target, less than half its width
    Moving(13, 12, 24);
    Moving(11, 10, 25);  // beyond the gap at band 12
    VehicleTarget t = Near(15, 4.0f);
    EXPECT_TRUE(tracker.MeasureGapNear(t));
    EXPECT_EQ(t.leaveBand, 2);
    VehicleTarget none = Near(17, 4.0f);
    none.leaveBand = 9;
    EXPECT_FALSE(tracker.MeasureGapNear(none));
    EXPECT_EQ(none.leaveBand, 9);
    // At most four bands; from band 0 there is nothing to read.
    f.input.moving.ClearCounts();
    for (int32_t b = 1; b <= 22; ++b) {
        Moving(b, 10, 25);
    }
    VehicleTarget full = Near(15, 4.0f);
    EXPECT_TRUE(tracker.MeasureGapNear(full));
    EXPECT_EQ(full.leaveBand, 4);
    VehicleTarget first = Near(0, 4.0f);
    EXPECT_FALSE(tracker.MeasureGapNear(first));
    VehicleTarget second = Near(2, 4.0f);
    EXPECT_TRUE(tracker.MeasureGapNear(second));
    EXPECT_EQ(second.leaveBand, 1);

    VehicleTarget g = Far(10, 4.0f);
    EXPECT_TRUE(tracker.MeasureGapFar(g));
    EXPECT_EQ(g.leaveBand, 4);
    VehicleTarget lastBand = Far(21, 4.0f);
    EXPECT_TRUE(tracker.MeasureGapFar(lastBand));
    EXPECT_EQ(lastBand.leaveBand, 1);  // band 23 holds no run
}

TEST_F(AdvanceSteps, LeaveSteps) {
    struct Case {
        int32_t hit;  // band of a moving run over the target, 0 for none
        bool near;
        int32_t end;  // the moving end after a true step, -1 for false
    };
    for (const Case& c : std::vector<Case>{{16, true, 21},
                                           {0, true, 19},
                                           {22, true, -1},
                                           {18, true, -1},
                                           {17, true, -1},
                                           {12, false, 7},
                                           {0, false, 9},
                                           {6, false, -1}}) {
        f.input.moving.ClearCounts();
        if (c.hit != 0) {
            Moving(c.hit, 20, 40);
            Moving(c.hit + (c.near ? -1 : 1), 20, 40);
        }
        VehicleTarget t = c.near ? Near(20, 4.0f) : Far(10, 4.0f);
        const bool moved = c.near ? tracker.LeaveStepNear(t) : tracker.LeaveStepFar(t);
        EXPECT_EQ(moved, c.end >= 0) << c.hit;
        const int32_t end = c.near ? t.segments[0].top : t.segments[0].bottom;
        EXPECT_EQ(end, c.end >= 0 ? c.end : (c.near ? 20 : 10)) << c.hit;
    }
    // A gap measured before decides.
    VehicleTarget t = Near(20, 4.0f);
    t.leaveBand = 3;
    EXPECT_TRUE(tracker.LeaveStepNear(t));
    EXPECT_EQ(t.segments[0].top, 19);
    EXPECT_EQ(t.leaveBand, 0);
    t.leaveBand = 30;
    EXPECT_TRUE(tracker.LeaveStepNear(t));
    EXPECT_EQ(t.segments[0].top, 0);
    VehicleTarget g = Far(10, 4.0f);
    g.leaveBand = 2;
    EXPECT_TRUE(tracker.LeaveStepFar(g));
    EXPECT_EQ(g.segments[0].bottom, 8);
    g.leaveBand = 30;
    EXPECT_TRUE(tracker.LeaveStepFar(g));
    EXPECT_EQ(g.segments[0].bottom, 23);
}

}  // namespace
