// Phase A on a rendered clip with traffic in both directions: the moving runs lie over the
// vehicles in their lanes and bands and carry the vehicles' directions; the empty road gives
// none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "engine/phase_a/band_runs.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

using road_render::RoadSceneRenderer;
using road_render::SceneConfig;
using road_render::Vehicle;
using road_render::VehicleType;

// Tell only runs on even frames from this one on, so the engine processes every frame but the
// tallies start after warm-up.
constexpr int32_t kWarmUpFrames = 256;  // 128 analysed frames: the background exists

// Two kinds of count: per moving run (runs, explained and the right/wrong labels) and per vehicle
// per analysed frame (the vehicleFrames group). Empty-road counts cover frames with no vehicle
// near the zone.
struct Tally {
    int32_t runs = 0;
    int32_t explained = 0;  // over a vehicle of the run's lane, within its bands
    int32_t stripRight = 0;
    int32_t stripWrong = 0;
    int32_t detectorRight = 0;
    int32_t detectorWrong = 0;
    int32_t emptyRoadFrames = 0;
    int32_t emptyRoadRuns = 0;
    int32_t vehicleFrames = 0;  // a vehicle's front well inside the zone
    int32_t vehicleFramesWithRuns = 0;
    int32_t vehicleFramesStripRight = 0;  // some run over the vehicle carries its direction
    int32_t vehicleFramesDetectorRight = 0;
};

class MovingRunsClip : public ::testing::Test {
protected:
    // The calibration is built from the renderer's own init params before the engine is rebuilt,
    // so the engine's geometry matches the rendered scene's.
    void Render(const SceneConfig& config) {
        std::string error;
        renderer = RoadSceneRenderer::Create(config, error);
        ASSERT_TRUE(renderer) << error;
        const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
        EngineCalibration calibration{};
        ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
        ASSERT_TRUE(engine.Rebuild(calibration, config.width, config.height, config.fps));
    }

    // Bands (metres from the far end of the zone) of the vehicle's ground position, its
    // roof seen from the camera reaching further along the top view.
    void BandSpan(const Vehicle& v, int32_t frame, double& first, double& last) const {
        // Worked example: zoneEnd 30, nearY 10, farY 14, camera height 6, vehicle height 2 give
        // roofFarY 14*6/4 = 21, so first = 9 and last = 20. A taller vehicle pushes roofFarY, and
        // so first, further.
        const auto& g = renderer->Geometry();
        double nearY = 0;
        double farY = 0;
        v.Extent(frame, nearY, farY);
        const double h = renderer->Geometry().cameraRecord.cameraHeight;
        const double roofFarY = farY * h / (h - v.height);
        first = g.zoneEnd - roofFarY;
        last = g.zoneEnd - nearY;
    }

    // Tall vehicles lean sideways in the top view, so a run over one may be centred in the
    // neighbouring lane: it need only reach into the vehicle's lane.
    static bool OverLane(const BandRun& run, int32_t lane) {
        // Lane n covers columns 32n to 32n+31, bounds inclusive: a run [20, 40] reaches lane 1
        // because 40 >= 32 and 20 <= 63.
        return run.end >= lane * 32 && run.start <= lane * 32 + 31;
    }

    bool NearZone(int32_t frame) const {
        for (const Vehicle& v : renderer->Vehicles()) {
            double first = 0;
            double last = 0;
            if (v.InFrame(frame)) {
                BandSpan(v, frame, first, last);
                // A few bands of margin around the zone count a vehicle that is just entering or
                // leaving as near, which keeps those frames out of the empty-road tally.
                if (last > -4 && first < 28) {
                    return true;
                }
            }
        }
        return false;
    }

    void Tell(int32_t frame, Tally& tally) const {
        const BandRunList& moving = engine.EdgeRuns().moving;
        const BandRunList& labelled = engine.LabelledRuns().moving;
        // On an empty road every moving run is spurious, and the test expects none.
        if (!NearZone(frame)) {
            ++tally.emptyRoadFrames;
            for (int32_t b = 0; b < kBandRowCount; ++b) {
                tally.emptyRoadRuns += moving.count[b];
            }
            return;
        }
        for (int32_t b = 0; b < kBandRowCount; ++b) {
            for (int32_t k = 0; k < moving.count[b]; ++k) {
                // Each run is matched to the first vehicle in frame whose lane it reaches and
                // whose band span, widened by one band each side, holds b. The break below keeps a
                // run from counting twice where vehicles overlap.
                const BandRun& run = moving.Row(b)[k];
                ++tally.runs;
                for (const Vehicle& v : renderer->Vehicles()) {
                    double first = 0;
                    double last = 0;
                    if (!v.InFrame(frame) || !OverLane(run, v.lane)) {
                        continue;
                    }
                    BandSpan(v, frame, first, last);
                    if (b < first - 1 || b > last + 1) {
                        continue;
                    }
                    // Direction 1 maps to label 1 and anything else to label 2. 3 - truth is the
                    // opposite label, so a run labelled 0 counts as neither right nor wrong.
                    const int32_t truth = v.direction == 1 ? 1 : 2;
                    ++tally.explained;
                    tally.stripRight += run.label == truth;
                    tally.stripWrong += run.label == 3 - truth;
                    // The detector's label is read at the same band and index k, which takes the
                    // labelled list to hold the same runs in the same order as the edge runs.
                    const int32_t detector = labelled.Row(b)[k].label;
                    tally.detectorRight += detector == truth;
                    tally.detectorWrong += detector == 3 - truth;
                    break;
                }
            }
        }
        for (const Vehicle& v : renderer->Vehicles()) {
            double first = 0;
            double last = 0;
            if (!v.InFrame(frame)) {
                continue;
            }
            BandSpan(v, frame, first, last);
            // The front is the band end facing the direction of travel. Requiring it within bands
            // 3..20 keeps vehicles only partly in the zone out of the vehicle-frame counts.
            const double front = v.direction == 1 ? last : first;
            if (front < 3 || front > 20) {
                continue;
            }
            ++tally.vehicleFrames;
            const int32_t truth = v.direction == 1 ? 1 : 2;
            bool seen = false;
            bool stripRight = false;
            bool detectorRight = false;
            // The band span is widened by one each side and clamped to 0..23. For example, first
            // 9.4 and last 20.7 scan bands 8..21; first -0.5 truncates to 0 and clamps to 0.
            for (int32_t b = std::max(0, int32_t(first) - 1); b <= std::min(23, int32_t(last) + 1);
                 ++b) {
                for (int32_t k = 0; k < moving.count[b]; ++k) {
                    if (OverLane(moving.Row(b)[k], v.lane)) {
                        seen = true;
                        // Any run reaching the lane counts as seen. The right flags are set if at
                        // least one of those runs carries the vehicle's direction.
                        stripRight = stripRight || moving.Row(b)[k].label == truth;
                        detectorRight = detectorRight || labelled.Row(b)[k].label == truth;
                    }
                }
            }
            tally.vehicleFramesWithRuns += seen;
            tally.vehicleFramesStripRight += stripRight;
            tally.vehicleFramesDetectorRight += detectorRight;
        }
    }

    Tally Run() {
        Tally tally;
        std::vector<uint8_t> frame(renderer->FrameBytes());
        // The per-lane results are written but never read here.
        ORVEX_LaneResult out[6];
        for (int32_t f = 0; f < renderer->FrameCount(); ++f) {
            renderer->Render(f, frame.data());
            engine.ProcessFrame(frame.data(), out);
            if (f % 2 == 0 && f >= kWarmUpFrames) {
                Tell(f, tally);
            }
        }
        return tally;
    }

    std::unique_ptr<RoadSceneRenderer> renderer;
    C_Engine engine;
};

TEST_F(MovingRunsClip, RunsFollowTheVehiclesWithTheirDirections) {
    SceneConfig config;
    config.width = 640;
    config.height = 480;
    config.duration = 24;
    config.lanes = 3;
    config.directions = {1, 1, 0};
    config.meanGap = 0;
    config.seed = 5;
    config.vehicles = {
        {0, 11.0, 60, VehicleType::Car},   {2, 11.5, 50, VehicleType::Van},
        {1, 13.0, 80, VehicleType::Car},   {0, 15.5, 70, VehicleType::Truck},
        {2, 16.0, 65, VehicleType::Car},   {1, 18.5, 45, VehicleType::Van},
        {2, 19.0, 90, VehicleType::Truck},
    };
    Render(config);
    const Tally t = Run();
    std::printf(
        "moving runs %d, over a vehicle %d; run labels from the strips right %d wrong %d, from "
        "the detectors right %d wrong %d; vehicle frames %d, with runs %d, with a run labelled "
        "right by the strips %d, by the detectors %d; runs on the empty road %d in %d frames\n",
        t.runs, t.explained, t.stripRight, t.stripWrong, t.detectorRight, t.detectorWrong,
        t.vehicleFrames, t.vehicleFramesWithRuns, t.vehicleFramesStripRight,
        t.vehicleFramesDetectorRight, t.emptyRoadRuns, t.emptyRoadFrames);
    // Integer division sets the bars. With 200 runs, explained must be at least 190; with 190
    // explained, at most 9 wrong labels from either the strips or the detectors are allowed.
    EXPECT_GT(t.emptyRoadFrames, 10);
    EXPECT_EQ(t.emptyRoadRuns, 0);
    ASSERT_GT(t.runs, 100);
    EXPECT_GE(t.explained, t.runs * 95 / 100);
    // At least 80% of vehicle frames must show a run in the vehicle's lane, and over half must
    // have one labelled right by the strips.
    EXPECT_GE(t.vehicleFramesWithRuns, t.vehicleFrames * 80 / 100);
    EXPECT_GT(t.vehicleFramesStripRight, t.vehicleFrames / 2);
    EXPECT_GT(t.stripRight, t.explained / 2);
    EXPECT_LE(t.stripWrong, t.explained / 20);
    EXPECT_LE(t.detectorWrong, t.explained / 20);
}

}  // namespace
