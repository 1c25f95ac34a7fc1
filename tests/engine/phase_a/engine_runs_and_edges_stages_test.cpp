// The engine instance builds, runs and frees the edge-run analysis, the motion-direction
// voting and the vertical-edge analysis with the sizes of its lane count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/phase_a/band_runs.h"
#include "sample_scene.h"

namespace {

// A bright bar across the road, lower in the picture in every analysed frame.
std::vector<uint8_t> BarFrame(int32_t top) {
    // A 640 by 480 frame of grey 90 with a full-width bar of 220, twelve rows tall, starting at
    // row top.
    std::vector<uint8_t> frame(640 * 480, 90);
    for (int32_t v = top; v < top + 12; ++v) {
        for (int32_t u = 0; u < 640; ++u) {
            frame[v * 640 + u] = 220;
        }
    }
    return frame;
}

class EnginePhaseA : public ::testing::TestWithParam<uint32_t> {};

TEST_P(EnginePhaseA, PublishesListsAndMasksOfItsGrid) {
    const uint32_t lanes = GetParam();
    EngineCalibration calibration{};
    ASSERT_EQ(BuildCalibration(SampleInitParams(lanes), calibration), ORVEX_OK);
    C_Engine engine;
    ASSERT_TRUE(engine.Rebuild(calibration, 640, 480, 25));
    ORVEX_LaneResult out[6];
    int32_t movingRuns = 0;
    for (int32_t call = 0; call < 16; ++call) {
        // The bar moves down 8 rows every second call, so each phase A call sees it 8 rows lower
        // than the one before.
        const std::vector<uint8_t> frame = BarFrame(200 + 8 * (call / 2));
        engine.ProcessFrame(frame.data(), out);
        // Odd calls are phase B, so the lists are only read after even calls.
        if (call % 2 == 1) {
            continue;  // phase B
        }
        const EdgeRunLists& runs = engine.EdgeRuns();
        const LabelledRunLists& labelled = engine.LabelledRuns();
        // Both grids are 32 columns per lane: 32, 96 or 192.
        ASSERT_EQ(runs.moving.gridWidth, static_cast<int32_t>(lanes * 32));
        ASSERT_EQ(labelled.strong.gridWidth, static_cast<int32_t>(lanes * 32));
        ASSERT_NE(engine.VertStrong(), nullptr);
        for (int32_t b = 0; b < kBandRowCount; ++b) {
            // The labelled lists must match the edge-run lists in count, start and end for every
            // band row; labels are not compared.
            ASSERT_EQ(labelled.moving.count[b], runs.moving.count[b]);
            ASSERT_EQ(labelled.strong.count[b], runs.strong.count[b]);
            for (int32_t k = 0; k < runs.moving.count[b]; ++k) {
                EXPECT_EQ(labelled.moving.Row(b)[k].start, runs.moving.Row(b)[k].start);
                EXPECT_EQ(labelled.moving.Row(b)[k].end, runs.moving.Row(b)[k].end);
            }
            movingRuns += runs.moving.count[b];
        }
    }
    // Over the eight phase A calls, the moving bar must give at least one moving run.
    EXPECT_GT(movingRuns, 0);
    engine.Release();
    // Release must leave the run storage and vertical-edge outputs null.
    EXPECT_EQ(engine.EdgeRuns().moving.runs, nullptr);
    EXPECT_EQ(engine.LabelledRuns().moving.runs, nullptr);
    EXPECT_EQ(engine.VertMoving(), nullptr);
    // Rebuilding after Release must succeed again.
    ASSERT_TRUE(engine.Rebuild(calibration, 640, 480, 25));
}

// The suite runs for 1, 3 and 6 lanes.
INSTANTIATE_TEST_SUITE_P(Lanes, EnginePhaseA, ::testing::Values(1u, 3u, 6u));

}  // namespace
