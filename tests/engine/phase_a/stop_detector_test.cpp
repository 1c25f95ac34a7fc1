#include "engine/phase_a/stop_detector.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

constexpr int32_t kWidth = 64;  // two lanes of half-grid columns

struct TestRun {
    int32_t band;
    int32_t start;
    int32_t end;
    int32_t label;
};

class StopDetectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(moving.Allocate(kWidth));
        ASSERT_TRUE(motion.Allocate(kWidth));
        ASSERT_TRUE(strong.Allocate(kWidth));
        ASSERT_TRUE(detector.Init(kWidth, 96));
    }

    // One analysed frame with the given labelled moving and strong runs; returns the boxes.
    const StopBoxList& Step(std::initializer_list<TestRun> movingRuns,
                            std::initializer_list<TestRun> strongRuns) {
        Fill(moving.List(), movingRuns);
        Fill(motion.List(), {});
        Fill(strong.List(), strongRuns);
        return RunOnLists();
    }

    // One call of the detector on the lists as they stand.
    const StopBoxList& RunOnLists() {
        detector.SetInput(LabelledRunLists{moving.List(), motion.List(), strong.List()});
        detector.UpdateCandidates();
        detector.UpdateRegions();
        const StopBoxList* boxes = nullptr;
        detector.GetStops(&boxes);
        return *boxes;
    }

    static void Fill(const BandRunList& list, std::initializer_list<TestRun> runs) {
        list.ClearCounts();
        for (const TestRun& r : runs) {
            ASSERT_TRUE(list.Append(r.band, BandRun{r.start, r.end, r.label}));
        }
    }

    // A vehicle front moving down the lane in band 10, then halting there over its own edges.
    void HaltInBand10() {
        Step({{10, 20, 35, 1}}, {{10, 20, 35, 1}});
        Step({}, {{10, 20, 35, 1}, {11, 22, 33, 0}});
    }

    // Frames in which the halted edge looks still, and ones in which a moving edge passes by.
    const StopBoxList& Still() { return Step({}, {{10, 20, 35, 1}, {11, 22, 33, 0}}); }
    const StopBoxList& Busy() {
        return Step({{12, 24, 31, 0}}, {{10, 20, 35, 1}, {11, 22, 33, 0}});
    }

    BandRunStorage moving;
    BandRunStorage motion;
    BandRunStorage strong;
    C_StopDetector detector;
};

TEST_F(StopDetectorTest, HaltedRunOverStrongEdgeBecomesCandidate) {
    HaltInBand10();
    ASSERT_EQ(detector.Candidates().size(), 1u);
    const StopCandidate& c = detector.Candidates()[0];
    EXPECT_EQ(c.band, 10);
    EXPECT_EQ(c.x0, 20);
    EXPECT_EQ(c.x1, 35);
    EXPECT_EQ(c.label, 1);
    EXPECT_EQ(c.frames, 1);
    EXPECT_EQ(c.still, 1);
    EXPECT_EQ(c.stopped, 0);
}

TEST_F(StopDetectorTest, HaltedRunBecomesNoCandidateWithoutItsStrongEdge) {
    struct Case {
        const char* name;
        TestRun moving;
        TestRun strong;
    };
    for (const Case& c : {
             Case{"strong edge of the other direction", {10, 20, 35, 1}, {10, 20, 35, 2}},
             Case{"strong edge overlapping too little", {10, 20, 35, 1}, {10, 30, 45, 1}},
             Case{"unlabelled run", {10, 20, 35, 0}, {10, 20, 35, 0}},
             Case{"run in band 3", {3, 20, 35, 1}, {3, 20, 35, 1}},
             Case{"run in band 20", {20, 20, 35, 2}, {20, 20, 35, 2}},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        Step({c.moving}, {c.strong});
        Step({}, {c.strong});
        EXPECT_TRUE(detector.Candidates().empty());
    }
}

// A moving run is near a span when a gap of at most 7 columns separates them. While a halted
// run of band 10 may still become a candidate, moving runs of bands 6..15 (label 1) or 5..14
// (label 2) stop it; once it is a candidate, moving runs of bands 7..12 keep it from looking
// still.
TEST_F(StopDetectorTest, MovingRunsNearAHaltedRunFollowTheBandWindows) {
    enum class Judged { Creation, Stillness };
    struct Case {
        const char* name;
        Judged judged;
        int32_t label;
        TestRun moving;  // a moving run of the judged call
        bool near;
    };
    for (const Case& c : {
             Case{"still: two bands ahead", Judged::Stillness, 1, {12, 20, 35, 0}, true},
             Case{"still: three bands ahead", Judged::Stillness, 1, {13, 20, 35, 0}, false},
             Case{"still: three bands behind", Judged::Stillness, 1, {7, 20, 35, 0}, true},
             Case{"still: four bands behind", Judged::Stillness, 1, {6, 20, 35, 0}, false},
             Case{"still: gap of 7 columns", Judged::Stillness, 1, {10, 43, 50, 0}, true},
             Case{"still: gap of 8 columns", Judged::Stillness, 1, {10, 44, 51, 0}, false},
             Case{"label 1: five bands ahead", Judged::Creation, 1, {15, 20, 35, 0}, true},
             Case{"label 1: six bands ahead", Judged::Creation, 1, {16, 20, 35, 0}, false},
             Case{"label 1: four bands behind", Judged::Creation, 1, {6, 20, 35, 0}, true},
             Case{"label 1: five bands behind", Judged::Creation, 1, {5, 20, 35, 0}, false},
             Case{"label 2: five bands behind", Judged::Creation, 2, {5, 20, 35, 0}, true},
             Case{"label 2: six bands behind", Judged::Creation, 2, {4, 20, 35, 0}, false},
             Case{"label 2: four bands ahead", Judged::Creation, 2, {14, 20, 35, 0}, true},
             Case{"label 2: five bands ahead", Judged::Creation, 2, {15, 20, 35, 0}, false},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        const TestRun halted{10, 20, 35, c.label};
        Step({halted}, {halted});
        if (c.judged == Judged::Creation) {
            Step({c.moving}, {halted});
            EXPECT_EQ(detector.Candidates().empty(), c.near);
            continue;
        }
        Step({}, {halted});
        Step({c.moving}, {halted});
        ASSERT_EQ(detector.Candidates().size(), 1u);
        EXPECT_EQ(detector.Candidates()[0].frames, 2);
        EXPECT_EQ(detector.Candidates()[0].still, c.near ? 1 : 2);
    }
}

// Spans that only touch (overlap 0) share no column: a halted run beside a candidate becomes a
// candidate of its own and a stop beside a region makes a region of its own. Strong support
// asks for no shared column, so a strong run touching the stop counts.
TEST_F(StopDetectorTest, TouchingSpansDoNotMatchButTouchingStrongRunsSupport) {
    const TestRun first{10, 20, 35, 1};
    struct Case {
        int32_t start;  // of the second span, [start, 45]; the first ends at column 35
        size_t candidates;
    };
    for (const Case c : {Case{36, 2}, Case{35, 1}}) {
        SCOPED_TRACE(testing::Message() << "halted run from column " << c.start);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        const TestRun second{10, c.start, 45, 1};
        const TestRun secondEdge{10, 36, 45, 1};
        Step({first}, {first});
        Step({}, {first});
        Step({second}, {first, secondEdge});
        Step({}, {first, secondEdge});
        EXPECT_EQ(detector.Candidates().size(), c.candidates);
    }
    struct RegionCase {
        int32_t start;  // of a stop in band 16, [start, 45], halting with the one of band 10
        size_t regions;
    };
    for (const RegionCase c : {RegionCase{36, 2}, RegionCase{35, 1}}) {
        SCOPED_TRACE(testing::Message() << "stop from column " << c.start);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        const TestRun second{16, c.start, 45, 2};
        Step({first, second}, {first, second});
        for (int call = 0; call < 50; ++call) {
            Step({}, {first, second});
        }
        ASSERT_EQ(detector.Candidates().size(), 2u);
        EXPECT_EQ(detector.Regions().size(), c.regions);
    }
    struct SupportCase {
        int32_t start;  // of a strong run [start, 40] in band 11
        int32_t reports;
    };
    for (const SupportCase c : {SupportCase{36, 1}, SupportCase{37, 0}}) {
        SCOPED_TRACE(testing::Message() << "strong run from column " << c.start);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        const TestRun support{11, c.start, 40, 0};
        Step({first}, {first, support});
        int32_t reports = 0;
        for (int call = 0; call < 50; ++call) {
            reports += Step({}, {first, support}).count;
        }
        EXPECT_EQ(detector.Regions().size(), 1u);
        EXPECT_EQ(reports, c.reports);
    }
}

// Strong support asks for strong runs in two of the five bands around a stop: two runs of one
// band count as one band.
TEST_F(StopDetectorTest, StrongSupportCountsBandsNotRuns) {
    const TestRun halted{10, 20, 35, 1};
    const TestRun ownEdge{10, 20, 29, 1};
    struct Case {
        const char* name;
        TestRun otherEdge;  // touches the stop's columns [20, 35]
        int32_t reports;
    };
    for (const Case& c : {
             Case{"second run in the stop's band", {10, 31, 40, 0}, 0},
             Case{"run in a second band", {12, 31, 40, 0}, 1},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        Step({halted}, {ownEdge, c.otherEdge});
        int32_t reports = 0;
        for (int call = 0; call < 50; ++call) {
            reports += Step({}, {ownEdge, c.otherEdge}).count;
        }
        EXPECT_EQ(detector.Regions().size(), 1u);
        EXPECT_EQ(reports, c.reports);
    }
}

TEST_F(StopDetectorTest, RunThatKeepsMovingNeverStops) {
    for (int i = 0; i < 200; ++i) {
        const int32_t band = 4 + i % 16;
        const StopBoxList& boxes = Step({{band, 20, 35, 1}}, {{band, 20, 35, 1}});
        EXPECT_EQ(boxes.count, 0);
    }
    EXPECT_TRUE(detector.Candidates().empty());
    EXPECT_TRUE(detector.Regions().empty());
}

// The creating call counts as one still call; the block of 50 is judged 49 calls later.
TEST_F(StopDetectorTest, FortyStillCallsInFiftyDeclareItStopped) {
    struct Case {
        int32_t laterStillCalls;
        bool stops;
    };
    for (const Case c : {Case{39, true}, Case{38, false}}) {
        SCOPED_TRACE(c.laterStillCalls);
        ASSERT_TRUE(detector.Init(kWidth, 96));
        HaltInBand10();
        for (int32_t call = 1; call <= 49; ++call) {
            const StopBoxList& boxes = call <= c.laterStillCalls ? Still() : Busy();
            if (call < 49) {
                ASSERT_EQ(boxes.count, 0);
                ASSERT_EQ(detector.Candidates().size(), 1u);
            }
        }
        if (c.stops) {
            ASSERT_EQ(detector.Candidates().size(), 1u);
            EXPECT_EQ(detector.Candidates()[0].stopped, 1);
            EXPECT_EQ(detector.Candidates()[0].frames, 0);
            EXPECT_EQ(detector.Regions().size(), 1u);
        } else {
            EXPECT_TRUE(detector.Candidates().empty());
            EXPECT_TRUE(detector.Regions().empty());
        }
    }
}

TEST_F(StopDetectorTest, StoppedCandidateIsJudgedAgainEveryFiftyCalls) {
    HaltInBand10();
    for (int call = 0; call < 49; ++call) {
        Still();
    }
    ASSERT_EQ(detector.Candidates()[0].stopped, 1);
    for (int call = 0; call < 50; ++call) {
        call < 40 ? Still() : Busy();
    }
    ASSERT_EQ(detector.Candidates().size(), 1u);  // 40 still calls of 50 keep it
    for (int call = 0; call < 50; ++call) {
        call < 39 ? Still() : Busy();
    }
    EXPECT_TRUE(detector.Candidates().empty());
}

TEST_F(StopDetectorTest, StopBoxIsReportedExactlyOnce) {
    HaltInBand10();
    int reports = 0;
    for (int call = 0; call < 200; ++call) {
        const StopBoxList& boxes = Still();
        if (boxes.count == 0) {
            continue;
        }
        ++reports;
        EXPECT_EQ(call, 48);  // the 49th call after the creating one
        ASSERT_EQ(boxes.count, 1);
        EXPECT_EQ(boxes.boxes[0].top, 8 * 8);
        EXPECT_EQ(boxes.boxes[0].bottom, 8 * 13 - 1);  // five bands
        EXPECT_EQ(boxes.boxes[0].left, 40);
        EXPECT_EQ(boxes.boxes[0].right, 70);
    }
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(detector.Regions().size(), 1u);
    EXPECT_EQ(detector.Regions()[0].x0, 10);  // widened after its report
    EXPECT_EQ(detector.Regions()[0].x1, 45);
    EXPECT_EQ(detector.Regions()[0].state, kStopRegionQuiet);
}

TEST_F(StopDetectorTest, RegionWithoutStrongSupportIsNeverReportedButBlocks) {
    // Only band 10 holds a strong edge: one band of five is too little support.
    Step({{10, 20, 35, 1}}, {{10, 20, 35, 1}});
    for (int call = 0; call < 60; ++call) {
        EXPECT_EQ(Step({}, {{10, 20, 35, 1}}).count, 0);
    }
    ASSERT_EQ(detector.Regions().size(), 1u);
    EXPECT_EQ(detector.Regions()[0].state, kStopRegionQuiet);
    EXPECT_EQ(detector.Regions()[0].x0, 20);  // never widened

    // A second stop over the same columns in another band refreshes the region.
    Step({{16, 24, 31, 2}}, {{10, 20, 35, 1}, {16, 24, 31, 2}, {15, 24, 31, 0}});
    for (int call = 0; call < 60; ++call) {
        EXPECT_EQ(Step({}, {{10, 20, 35, 1}, {16, 24, 31, 2}, {15, 24, 31, 0}}).count, 0);
    }
    EXPECT_EQ(detector.Candidates().size(), 2u);
    EXPECT_EQ(detector.Regions().size(), 1u);
}

TEST_F(StopDetectorTest, UnrefreshedRegionAgesAndIsRemovedAfter299Calls) {
    HaltInBand10();
    for (int call = 0; call < 49; ++call) {
        Still();
    }
    ASSERT_EQ(detector.Regions().size(), 1u);
    // The vehicle leaves: its candidate is removed at the end of the next block.
    for (int call = 0; call < 50; ++call) {
        Step({}, {});
    }
    ASSERT_TRUE(detector.Candidates().empty());
    ASSERT_EQ(detector.Regions()[0].state, kStopRegionAgeing);
    // A halt over the same columns does not revive it, and creates no region of its own.
    HaltInBand10();
    for (int call = 0; call < 296; ++call) {
        Still();
    }
    ASSERT_EQ(detector.Regions().size(), 1u);
    EXPECT_EQ(detector.Regions()[0].state, kStopRegionAgeing);
    Still();  // the 299th call after the one in which it began ageing
    EXPECT_TRUE(detector.Regions().empty());
}

TEST_F(StopDetectorTest, AtMostTenNewRegionsAreReportedInOneCall) {
    ASSERT_TRUE(moving.Allocate(192));
    ASSERT_TRUE(motion.Allocate(192));
    ASSERT_TRUE(strong.Allocate(192));
    ASSERT_TRUE(detector.Init(192, 96));
    auto frame = [&](bool movingRuns) {
        Fill(moving.List(), {});
        Fill(motion.List(), {});
        Fill(strong.List(), {});
        for (int32_t k = 0; k < 12; ++k) {
            const BandRun run{2 + 15 * k, 9 + 15 * k, 1};
            if (movingRuns) {
                moving.List().Append(10, run);
            }
            strong.List().Append(10, run);
            strong.List().Append(11, BandRun{run.start, run.end, 0});
        }
        return RunOnLists();
    };
    frame(true);
    frame(false);  // creates the twelve candidates
    for (int call = 0; call < 48; ++call) {
        ASSERT_EQ(frame(false).count, 0);
    }
    const StopBoxList boxes = frame(false);
    EXPECT_EQ(detector.Regions().size(), 12u);
    ASSERT_EQ(boxes.count, 10);
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(boxes.boxes[k].left, 2 * (2 + 15 * k));  // the first ten in creation order
    }
    EXPECT_EQ(frame(false).count, 0);  // the other two are never reported
}

}  // namespace
