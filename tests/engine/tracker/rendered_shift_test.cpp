// The speed measurement on phase A's images of a rendered road: cars at 30, 60 and 90 km/h in
// each direction, and a hand-made target over the leading end of each (its outermost moving run)
// in every analysed frame in which that end lies in the bands where the creation steps measure.
//
// What the box over the leading end sees does not all move at the car's ground speed: the top
// view pushes every point of a car away from the camera by h / (h - its height), so that it moves
// that much faster. A car going away shows the far edge of its roof, and its shift is that edge's
// motion; a car coming closer shows its front from the road up to the bonnet and windscreen, and
// its shift lies between the motion of its front at road level and that of its roof. The errors
// against the ground speed (m/s x 2 / fps x 8 rows) are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "hand_made_target.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"
#include "tracker_fixture.h"

namespace {

using road_render::RoadSceneRenderer;
using road_render::SceneConfig;
using road_render::Vehicle;
using road_render::VehicleType;

constexpr int32_t kFps = 25;
constexpr double kRowsPerMetre = 8;
// The rendered picture moves in whole pixels: an edge reaches the next plane row only when it
// passes that row's sample point, so a single measurement can be off by more than the tenths the
// match resolves; over a pass these steps even out.
constexpr double kTolerance = 0.75;
constexpr double kMeanTolerance = 0.25;

struct Errors {
    int32_t count = 0;
    double sum = 0;
    double worst = 0;  // signed, of the largest magnitude
    void Add(double e) {
        ++count;
        sum += e;
        worst = std::fabs(e) > std::fabs(worst) ? e : worst;
    }
    double Mean() const { return count > 0 ? sum / count : 0.0; }
};

class RenderedCarShift : public ::testing::Test {
protected:
    // Two cars at `kmh` two seconds apart, in lane 0 (towards the camera) or in lane 1 (away),
    // on the road from the first frame on, the first reaching the zone within a second or two.
    // The camera is panned a little, as a real one is: edges across the road then do not run
    // along picture rows.
    void Render(double kmh, int32_t direction) {
        SceneConfig config;
        config.width = 640;
        config.height = 480;
        config.fps = kFps;
        config.lanes = 2;
        config.directions = {1, 0};
        config.panDegrees = 8;
        config.meanGap = 0;
        config.seed = 11;
        config.duration = 4.5 * 30 / kmh + 3.5;
        const double v = kmh / 3.6;
        // Paths start 80 m beyond the zone (towards the camera) and 8 m behind the camera (away).
        for (double later : {0.0, 2.0}) {
            config.vehicles.push_back(direction == 1
                                          ? road_render::ExplicitVehicle{0, 1.0 + later - 100.0 / v,
                                                                         kmh, VehicleType::Car}
                                          : road_render::ExplicitVehicle{1, 1.0 + later - 12.0 / v,
                                                                         kmh, VehicleType::Car});
        }
        std::string error;
        renderer = RoadSceneRenderer::Create(config, error);
        ASSERT_TRUE(renderer) << error;
        const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
        EngineCalibration calibration{};
        ASSERT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
        ASSERT_TRUE(engine.Rebuild(calibration, config.width, config.height, config.fps));
    }

    // Plane row of a point of the car at `height` (the top view pushes it away from the camera):
    // its front for a car coming closer, its far end for one going away.
    double LeadingRow(const Vehicle& v, int32_t frame, double height) const {
        const auto& g = renderer->Geometry();
        double nearY = 0;
        double farY = 0;
        v.Extent(frame, nearY, farY);
        const double h = g.cameraRecord.cameraHeight;
        const double y = v.direction == 1 ? nearY : farY;
        return kRowsPerMetre * (g.zoneEnd - y * h / (h - height));
    }
    double LeadingRow(const Vehicle& v, int32_t frame) const {
        return LeadingRow(v, frame, v.direction == 1 ? 0.0 : v.height);
    }

    // The tracker reads phase A's images and moving runs of the frame just analysed.
    void TakePhaseA() {
        const PrjImageSet& images = engine.PrjImages();
        f.input.magCur = images.mag;
        f.input.magPrev = images.magPrev;
        f.input.moving = engine.EdgeRuns().moving;
        f.input.movingPrev = engine.EdgeRuns().movingPrev;
    }

    // The outermost band near the leading row that holds a moving run over the car's lane (the
    // target's creating run), or -1.
    int32_t LeadingBand(const Vehicle& v, double row, BandRun& run) const {
        const int32_t lead = static_cast<int32_t>(row / kRowsPerMetre);
        for (int32_t i = -1; i <= 2; ++i) {
            const int32_t b = v.direction == 1 ? lead + 1 - i : lead - 1 + i;
            if (b < 0 || b >= kBandRowCount) {
                continue;
            }
            for (const BandRun& r : RunsOf(f.input.moving, b)) {
                if (Overlap(r, v.lane * 32 + 4, v.lane * 32 + 27) > 0) {
                    run = r;
                    return b;
                }
            }
        }
        return -1;
    }

    void Measure(const Vehicle& v, int32_t frame, Errors& leading, Errors& ground) {
        const double row = LeadingRow(v, frame);
        // Where the creation steps measure: the near entry zone, the far one and a band beyond.
        const int32_t first = v.direction == 1 ? 18 : 6;
        const int32_t last = v.direction == 1 ? 22 : 11;
        if (row < first * kRowsPerMetre || row >= (last + 1) * kRowsPerMetre) {
            return;
        }
        BandRun run{};
        const int32_t band = LeadingBand(v, row, run);
        ASSERT_GE(band, 0) << "frame " << frame;
        VehicleTarget t = v.direction == 1 ? MakeTarget(1, band - 3, band, run.start, run.end)
                                           : MakeTarget(0, band, band + 3, run.start, run.end);
        const int32_t k =
            v.direction == 1 ? f.tracker.MeasureSpeedNear(t) : f.tracker.MeasureSpeedFar(t);
        if (k == 0) {
            return;  // no previous run near it: creation would drop the target
        }
        const double moved = std::fabs(row - LeadingRow(v, frame - 2));
        const double roofMoved =
            std::fabs(LeadingRow(v, frame, v.height) - LeadingRow(v, frame - 2, v.height));
        leading.Add(t.shift - moved);
        ground.Add(t.shift - v.desiredSpeed * 2 / kFps * kRowsPerMetre);
        const std::string where = std::to_string(v.desiredSpeed * 3.6) + " km/h, direction " +
                                  std::to_string(v.direction) + ", frame " + std::to_string(frame);
        EXPECT_GE(t.shift, moved - kTolerance) << where;
        EXPECT_LE(t.shift, roofMoved + kTolerance) << where;
    }

    void Run(double kmh, int32_t direction) {
        Render(kmh, direction);
        std::vector<uint8_t> frame(renderer->FrameBytes());
        ORVEX_LaneResult out[6];
        Errors leading;
        Errors ground;
        for (int32_t i = 0; i < renderer->FrameCount(); ++i) {
            renderer->Render(i, frame.data());
            engine.ProcessFrame(frame.data(), out);
            if (i % 2 != 0 || i < 4) {
                continue;
            }
            TakePhaseA();
            for (const Vehicle& v : renderer->Vehicles()) {
                if (v.InFrame(i) && v.InFrame(i - 2)) {
                    Measure(v, i, leading, ground);
                }
            }
        }
        std::printf(
            "%2.0f km/h, direction %d: %d measurements; shift error against the ground speed "
            "(%.2f rows) mean %+.2f worst %+.2f rows, against the leading end's motion mean %+.2f "
            "worst %+.2f rows\n",
            kmh, direction, ground.count, kmh / 3.6 * 2 / kFps * kRowsPerMetre, ground.Mean(),
            ground.worst, leading.Mean(), leading.worst);
        EXPECT_GE(leading.count, 4);
        if (direction == 0) {
            // Only the roof's far edge in the box: its motion, to the tenth over a pass.
            EXPECT_NEAR(leading.Mean(), 0.0, kMeanTolerance);
        }
    }

    std::unique_ptr<RoadSceneRenderer> renderer;
    C_Engine engine;
    TrackerFixture f;
};

TEST_F(RenderedCarShift, TowardsTheCameraAt30KmH) {
    Run(30, 1);
}
TEST_F(RenderedCarShift, TowardsTheCameraAt60KmH) {
    Run(60, 1);
}
TEST_F(RenderedCarShift, TowardsTheCameraAt90KmH) {
    Run(90, 1);
}
TEST_F(RenderedCarShift, AwayFromTheCameraAt30KmH) {
    Run(30, 0);
}
TEST_F(RenderedCarShift, AwayFromTheCameraAt60KmH) {
    Run(60, 0);
}
TEST_F(RenderedCarShift, AwayFromTheCameraAt90KmH) {
    Run(90, 0);
}

}  // namespace
