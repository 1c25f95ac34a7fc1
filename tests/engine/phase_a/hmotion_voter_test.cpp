#include "engine/phase_a/hmotion_voter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "engine/phase_a/band_runs.h"

namespace {

constexpr int32_t kWidth = 64;  // two lanes: 16 strips

class VoterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(moving.Allocate(kWidth));
        ASSERT_TRUE(motion.Allocate(kWidth));
        ASSERT_TRUE(strong.Allocate(kWidth));
        input = VoterInput{moving.List(), motion.List(), strong.List()};
        ASSERT_TRUE(voter.Init(kWidth, 96));
        voter.SetInput(&input);
    }

    void ClearInput() {
        moving.List().ClearCounts();
        motion.List().ClearCounts();
        strong.List().ClearCounts();
    }

    void Step() {
        voter.UpdateStrips();
        voter.LabelMovingRuns();
        voter.CollectLabelledRuns();
        voter.GetLists(&labelled);
    }

    // One call with a moving (and, when asked, motion) run [start, end] in each given band row.
    void StepWithFront(std::initializer_list<int32_t> bands, int32_t start, int32_t end,
                       bool withMotion = true) {
        ClearInput();
        for (int32_t band : bands) {
            moving.List().Append(band, {start, end, 0});
            if (withMotion) {
                motion.List().Append(band, {start, end, 0});
            }
        }
        Step();
    }

    BandRunStorage moving;
    BandRunStorage motion;
    BandRunStorage strong;
    VoterInput input;
    C_HMotionVoter voter;
    LabelledRunLists labelled;
};

TEST_F(VoterTest, FrontTravellingDownTheBandsIsLabelledOne) {
    for (int32_t band = 2; band <= 22; ++band) {
        StepWithFront({band}, 8, 20);
        SCOPED_TRACE(testing::Message() << "band " << band);
        const int32_t stripLabel = moving.List().Row(band)[0].label;
        const int32_t detectorLabel = labelled.moving.Row(band)[0].label;
        ASSERT_EQ(labelled.moving.count[band], 1);
        EXPECT_EQ(labelled.moving.Row(band)[0].start, 8);
        EXPECT_EQ(labelled.moving.Row(band)[0].end, 20);
        // The strips decide once the band's window was empty at the start (band 7 on) and
        // while rows 4..20 around the band have states; band 22 has none.
        EXPECT_EQ(stripLabel, band >= 7 && band <= 21 ? 1 : 0);
        // The cells start in state 1, so the detectors' first track starts in the second call
        // and is reported once it has advanced four times.
        EXPECT_EQ(detectorLabel, band >= 8 ? 1 : 0);
        EXPECT_EQ(labelled.motion.Row(band)[0].label, detectorLabel);
    }
}

TEST_F(VoterTest, FrontTravellingUpTheBandsIsLabelledTwo) {
    for (int32_t band = 22; band >= 1; --band) {
        StepWithFront({band}, 36, 50);
        SCOPED_TRACE(testing::Message() << "band " << band);
        EXPECT_EQ(moving.List().Row(band)[0].label, band <= 17 && band >= 3 ? 2 : 0);
        EXPECT_EQ(labelled.moving.Row(band)[0].label, band <= 16 ? 2 : 0);
    }
}

TEST_F(VoterTest, OpposedStripsTieAndLeaveTheRunUnlabelled) {
    for (int32_t t = 0; t < 10; ++t) {
        ClearInput();
        moving.List().Append(2 + t, {8, 11, 0});
        motion.List().Append(2 + t, {8, 11, 0});
        moving.List().Append(22 - t, {20, 23, 0});
        motion.List().Append(22 - t, {20, 23, 0});
        Step();
    }
    StepWithFront({12}, 8, 23);
    EXPECT_EQ(moving.List().Row(12)[0].label, 0);
    EXPECT_EQ(labelled.moving.Row(12)[0].label, 0);
    // Either half alone is decided.
    StepWithFront({12}, 8, 11);
    EXPECT_EQ(labelled.moving.Row(12)[0].label, 1);
}

TEST_F(VoterTest, DetectorVoteReachesOneBandPastItsIntervalAndIsIndependentOfTheStrips) {
    for (int32_t band = 3; band <= 12; ++band) {
        StepWithFront({band}, 8, 15, /*withMotion=*/false);
    }
    // Without motion runs no strip reaches state 2 in both kinds: the strips do not vote.
    EXPECT_EQ(moving.List().Row(12)[0].label, 0);
    EXPECT_EQ(labelled.moving.Row(12)[0].label, 1);

    ClearInput();
    moving.List().Append(13, {8, 15, 0});
    for (int32_t band : {10, 11, 12, 13, 14, 15}) {
        motion.List().Append(band, {8, 15, 0});
    }
    Step();
    // The front's interval is band 13.
    const int32_t expected[] = {0, 0, 1, 1, 1, 0};
    for (int32_t k = 0; k < 6; ++k) {
        EXPECT_EQ(labelled.motion.Row(10 + k)[0].label, expected[k]) << "band " << 10 + k;
    }
}

TEST_F(VoterTest, FirstExDetectorThatReachesTheRunDecidesTheBlockVote) {
    // In strip 2, moving runs travel down the bands and motion runs up; both fronts reach band
    // 12 together, so ex-detectors 0 (moving, direction 0) and 3 (motion, direction 1) both
    // report it. Ex-detector 0 comes first: the block votes once, for label 1.
    for (int32_t t = 0; t <= 9; ++t) {
        ClearInput();
        moving.List().Append(3 + t, {8, 11, 0});
        motion.List().Append(21 - t, {8, 11, 0});
        Step();
    }
    ASSERT_TRUE(voter.MotionBlock(2).Detector(0).Reaches(12));
    ASSERT_TRUE(voter.MotionBlock(2).Detector(3).Reaches(12));
    EXPECT_EQ(labelled.moving.Row(12)[0].label, 1);
    EXPECT_EQ(labelled.motion.Row(12)[0].label, 1);
}

TEST_F(VoterTest, StrongRunsTakeTheirLabelFromTheStrongBlocksOnly) {
    for (int32_t band = 3; band <= 12; ++band) {
        ClearInput();
        strong.List().Append(band, {24, 40, 0});
        strong.List().Append(4, {44, 60, 0});  // standing edge
        Step();
    }
    EXPECT_EQ(labelled.strong.count[12], 1);
    EXPECT_EQ(labelled.strong.Row(12)[0].label, 1);
    EXPECT_EQ(labelled.strong.Row(4)[0].label, 0);
    EXPECT_EQ(labelled.moving.count[12], 0);
}

// Ten calls of runs on columns [8, 11] (strip 2), the moving and the motion runs each on a path
// that ends in band row 12. Around row 12 (rows 11, 12, 13) a front travelling down the bands
// leaves the states 2, 2, 4, one travelling up 5, 5, 3, a standing edge 1, 1, 1 and no runs
// 0, 0, 0. The strip votes through rows where both kinds are in state 2 (label 1) or both in
// state 3 (label 2).
TEST_F(VoterTest, StripVotesWhereMovingAndMotionStatesAgree) {
    enum class Path { None, Down, Up, Standing };
    const auto bandAt = [](Path path, int32_t call) {
        return path == Path::Down ? 3 + call : path == Path::Up ? 21 - call : 12;
    };
    struct Case {
        const char* name;
        Path moving;
        Path motion;
        int32_t label;
    };
    for (const Case& c : {
             Case{"both down", Path::Down, Path::Down, 1},
             Case{"both up", Path::Up, Path::Up, 2},
             Case{"moving down, motion up", Path::Down, Path::Up, 0},
             Case{"moving up, motion down", Path::Up, Path::Down, 0},
             Case{"moving down, no motion", Path::Down, Path::None, 0},
             Case{"moving up, no motion", Path::Up, Path::None, 0},
             Case{"moving standing, motion down", Path::Standing, Path::Down, 0},
             Case{"moving standing, motion up", Path::Standing, Path::Up, 0},
             // Neither kind in state 2 or 3: the states agree, yet there is nothing to vote for.
             Case{"moving standing, motion standing", Path::Standing, Path::Standing, 0},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(voter.Init(kWidth, 96));
        voter.SetInput(&input);
        for (int32_t call = 0; call < 10; ++call) {
            ClearInput();
            moving.List().Append(bandAt(c.moving, call), {8, 11, 0});
            if (c.motion != Path::None) {
                motion.List().Append(bandAt(c.motion, call), {8, 11, 0});
            }
            Step();
        }
        ASSERT_EQ(moving.List().count[12], 1);
        EXPECT_EQ(moving.List().Row(12)[0].label, c.label);
    }
}

// A front of moving and motion runs travels down the bands on the given columns and ends in
// band row 12; in the last call a moving run of band row 13 is labelled. Only the strips (and
// detector blocks) the front crossed have anything to vote with, and a run or front reaches a
// strip only by sharing a column with it: ending on the column before is not enough.
TEST_F(VoterTest, RunReachesTheStripItsEndColumnLiesIn) {
    struct Case {
        const char* name;
        BandRun front;
        BandRun run;
        int32_t label;
    };
    for (const Case& c : {
             Case{"front ends on strip 3's first column", {8, 12, 0}, {13, 15, 0}, 1},
             Case{"front ends on strip 2's last column", {4, 11, 0}, {12, 15, 0}, 0},
             Case{"run ends on strip 3's first column", {12, 15, 0}, {5, 12, 0}, 1},
             Case{"run ends on strip 2's last column", {12, 15, 0}, {5, 11, 0}, 0},
             Case{"front and run end in the last strip", {60, 61, 0}, {57, 61, 0}, 1},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(voter.Init(kWidth, 96));
        voter.SetInput(&input);
        for (int32_t band = 3; band <= 12; ++band) {
            ClearInput();
            moving.List().Append(band, c.front);
            motion.List().Append(band, c.front);
            if (band == 12) {
                moving.List().Append(13, c.run);
            }
            Step();
        }
        EXPECT_EQ(moving.List().Row(13)[0].label, c.label);
        EXPECT_EQ(labelled.moving.Row(13)[0].label, c.label);
    }
}

TEST_F(VoterTest, StripsAndBlocksCoverFourColumnsEachWithoutOverlap) {
    for (int32_t j = 0; j < kWidth / 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(voter.Strip(j).firstColumn, 4 * j);
        EXPECT_EQ(voter.Strip(j).lastColumn, 4 * j + 3);
        EXPECT_EQ(voter.MotionBlock(j).FirstColumn(), 4 * j);
        EXPECT_EQ(voter.MotionBlock(j).LastColumn(), 4 * j + 3);
        EXPECT_EQ(voter.StrongBlock(j).FirstColumn(), 4 * j);
        EXPECT_EQ(voter.StrongBlock(j).LastColumn(), 4 * j + 3);
    }
}

TEST(StripRecord, WindowStatesFollowTheTable) {
    StripRecord strip;
    strip.Init(0, 3, 24);
    const auto bit = [](int32_t row) { return 1u << row; };
    struct Step {
        uint32_t rows;
        int32_t state10;  // expected state of band row 10 after the step
    };
    const Step enteringFromBehind[] = {
        {0, 0},       {bit(6), 4},           {bit(8), 4},  {bit(10), 2},
        {bit(12), 2}, {bit(7) | bit(11), 2}, {bit(20), 0},
    };
    for (const Step& step : enteringFromBehind) {
        strip.UpdateWindows(step.rows, 0);
        EXPECT_EQ(strip.movingState[10], step.state10) << std::hex << step.rows;
        EXPECT_EQ(strip.motionState[10], 0);
    }
    const Step enteringFromAhead[] = {{bit(13), 5}, {bit(10), 5}, {bit(9), 3}, {bit(6), 3}};
    for (const Step& step : enteringFromAhead) {
        strip.UpdateWindows(0, step.rows);
        EXPECT_EQ(strip.motionState[10], step.state10) << std::hex << step.rows;
    }
    strip.UpdateWindows(bit(8) | bit(12), 0);
    EXPECT_EQ(strip.movingState[10], 1);
    strip.UpdateWindows(bit(12), 0);
    EXPECT_EQ(strip.movingState[10], 1);
    // Rows outside 4..20 are never stepped.
    strip.UpdateWindows(0, 0);
    for (int32_t r : {0, 1, 2, 3, 21, 22, 23}) {
        EXPECT_EQ(strip.movingState[r], 1) << r;
        EXPECT_EQ(strip.motionState[r], 1) << r;
    }
    EXPECT_EQ(strip.movingState[4], 0);
}

TEST_F(VoterTest, BandThreeIsDecidedByStripRowFourAlone) {
    // A front travelling up the bands leaves strip row 4 in state 3 when it reaches band 3;
    // rows 2 and 3 never take part.
    for (int32_t band = 14; band >= 1; --band) {
        StepWithFront({band}, 8, 20);
        if (band == 3) {
            EXPECT_EQ(voter.Strip(3).movingState[4], 3);
            EXPECT_EQ(moving.List().Row(3)[0].label, 2);
        }
        if (band <= 2) {
            EXPECT_EQ(moving.List().Row(band)[0].label, 0) << band;
        }
    }
}

}  // namespace
