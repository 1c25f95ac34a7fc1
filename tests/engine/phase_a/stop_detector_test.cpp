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
