// The headlight tracker and the stop detector inside the engine, on rendered road scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"
#include "testing/render/stopping_car_scene.h"

namespace {

using road_render::SceneConfig;
using road_render::Vehicle;
using road_render::VehicleType;

constexpr int32_t kLaneColumns = 64;  // projection-plane columns per lane
constexpr double kRowsPerMetre = 8;

// Runs a rendered clip through an engine and calls `analysed(frame)` after every phase A.
class RenderedClip {
public:
    explicit RenderedClip(const SceneConfig& config) {
        std::string error;
        m_renderer = road_render::RoadSceneRenderer::Create(config, error);
        if (!m_renderer) {
            ADD_FAILURE() << error;
            return;
        }
        const ORVEX_InitParams params = road_render::InitParamsFor(*m_renderer);
        EngineCalibration calibration;
        EXPECT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
        EXPECT_TRUE(m_engine.Rebuild(calibration, config.width, config.height, config.fps));
    }

    template <class OnAnalysed>
    void Run(OnAnalysed analysed) {
        ASSERT_TRUE(m_renderer && m_engine.IsInitialised());
        std::vector<uint8_t> frame(m_renderer->FrameBytes());
        ORVEX_LaneResult out[6];
        for (int f = 0; f < m_renderer->FrameCount(); ++f) {
            m_renderer->Render(f, frame.data());
            m_engine.ProcessFrame(frame.data(), out);
            if (f % 2 == 0) {
                analysed(f);
            }
        }
    }

    const C_Engine& Engine() const { return m_engine; }
    const std::vector<Vehicle>& Vehicles() const { return m_renderer->Vehicles(); }
    // Projection-plane rows of a vehicle's footprint on the road, near end last.
    void FootprintRows(const Vehicle& v, int frame, double& farRow, double& nearRow) const {
        double nearY = 0;
        double farY = 0;
        v.Extent(frame, nearY, farY);
        const double zoneEnd = m_renderer->Geometry().zoneEnd;
        farRow = (zoneEnd - farY) * kRowsPerMetre;
        nearRow = (zoneEnd - nearY) * kRowsPerMetre;
    }

private:
    std::unique_ptr<road_render::RoadSceneRenderer> m_renderer;
    C_Engine m_engine;
};

TEST(RenderedClip, CarStandingInItsLaneGivesOneStopBoxOverIt) {
    RenderedClip clip(road_render::StoppingCarScene(true));
    std::vector<std::pair<int, StopBox>> reports;
    clip.Run([&](int frame) {
        const StopBoxList* stops = clip.Engine().Stops();
        ASSERT_NE(stops, nullptr);
        for (int32_t i = 0; i < stops->count; ++i) {
            reports.emplace_back(frame, stops->boxes[i]);
        }
    });
    const Vehicle& car = clip.Vehicles()[0];
    ASSERT_EQ(car.stops.size(), 1u);
    ASSERT_EQ(reports.size(), 1u);
    const auto& [frame, box] = reports[0];
    // Still in at least 40 of 50 analysed frames after it halted: 80 input frames at least.
    EXPECT_GE(frame, car.stops[0].start * 25 + 80);
    EXPECT_GE(box.left, 0);
    EXPECT_LT(box.right, kLaneColumns);
    double farRow = 0;
    double nearRow = 0;
    clip.FootprintRows(car, frame, farRow, nearRow);
    EXPECT_LE(box.top, nearRow);
    EXPECT_GE(box.bottom, farRow);
    EXPECT_EQ(box.bottom - box.top + 1, 40);
}

// The stop detector reads the labelled runs of its own phase A: a detector of the test's, fed
// with the lists the engine published after each phase A, reports the same boxes in the same
// call.
TEST(RenderedClip, StopBoxComesInTheCallOfTheLabelledRunsBehindIt) {
    RenderedClip clip(road_render::StoppingCarScene(true));
    C_StopDetector expected;
    ASSERT_TRUE(expected.Init(2 * 32, 96));
    int reports = 0;
    clip.Run([&](int frame) {
        SCOPED_TRACE(frame);
        expected.SetInput(clip.Engine().LabelledRuns());
        expected.UpdateCandidates();
        expected.UpdateRegions();
        const StopBoxList* boxes = nullptr;
        expected.GetStops(&boxes);
        const StopBoxList* stops = clip.Engine().Stops();
        ASSERT_NE(stops, nullptr);
        ASSERT_EQ(stops->count, boxes->count);
        for (int32_t i = 0; i < boxes->count; ++i) {
            EXPECT_EQ(stops->boxes[i].top, boxes->boxes[i].top);
            EXPECT_EQ(stops->boxes[i].bottom, boxes->boxes[i].bottom);
            EXPECT_EQ(stops->boxes[i].left, boxes->boxes[i].left);
            EXPECT_EQ(stops->boxes[i].right, boxes->boxes[i].right);
        }
        reports += boxes->count;
    });
    EXPECT_EQ(reports, 1);
}

TEST(RenderedClip, CarDrivingThroughGivesNoStopBox) {
    RenderedClip clip(road_render::StoppingCarScene(false));
    int boxes = 0;
    clip.Run([&](int) { boxes += clip.Engine().Stops()->count; });
    ASSERT_TRUE(clip.Vehicles()[0].stops.empty());
    EXPECT_EQ(boxes, 0);
}

// Each reported pair lies in the lane of a vehicle, a little ahead of its front (the lamps
// stand above the road), and its speed approaches the vehicle's.
TEST(RenderedClip, HeadlightPairsFollowTheVehiclesAtNight) {
    SceneConfig config;
    config.lanes = 2;
    config.directions = {1, 1};
    config.meanGap = 0;
    config.night = true;
    config.duration = 8;
    config.vehicles = {{0, 0.0, 60, VehicleType::Car}, {1, 2.0, 80, VehicleType::Van}};
    RenderedClip clip(config);
    int reportsPerLane[2] = {};
    double truthPerLane[2] = {};
    float lastSpeedPerLane[2] = {};
    clip.Run([&](int frame) {
        const LightPositions& lights = clip.Engine().Lights();
        for (int32_t i = 0; i < lights.count; ++i) {
            const LightPosition& pair = lights.entries[i];
            const int lane = pair.x0 / kLaneColumns;
            SCOPED_TRACE(::testing::Message() << "frame " << frame << " lane " << lane);
            ASSERT_TRUE(lane == 0 || lane == 1);
            EXPECT_LT(pair.x1, (lane + 1) * kLaneColumns);
            const auto& vehicles = clip.Vehicles();
            const auto v = std::find_if(vehicles.begin(), vehicles.end(),
                                        [&](const Vehicle& c) { return c.lane == lane; });
            ASSERT_TRUE(v != vehicles.end() && v->InFrame(frame));
            double farRow = 0;
            double nearRow = 0;
            clip.FootprintRows(*v, frame, farRow, nearRow);
            EXPECT_GE(pair.row, nearRow - 32);
            EXPECT_LE(pair.row, nearRow + 8);
            // The estimate starts low (the start counts as a frame) and approaches the truth.
            truthPerLane[lane] = v->desiredSpeed / config.fps * kRowsPerMetre;
            EXPECT_GT(pair.speed, 0.0f);
            EXPECT_LT(pair.speed, 1.25 * truthPerLane[lane]);
            lastSpeedPerLane[lane] = pair.speed;
            ++reportsPerLane[lane];
        }
    });
    for (int lane = 0; lane < 2; ++lane) {
        EXPECT_GE(reportsPerLane[lane], 8) << lane;
        EXPECT_NEAR(lastSpeedPerLane[lane], truthPerLane[lane], 0.2 * truthPerLane[lane]) << lane;
    }
}

}  // namespace
