// The tracker's guards inside the engine on rendered clips: a vehicle following a tall one is
// marked occluded, and a vehicle driving towards the camera on a road marked away is followed by
// early targets and never taken for one driving away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/calibration/calibration.h"
#include "engine/engine.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace {

using road_render::RoadSceneRenderer;
using road_render::SceneConfig;
using road_render::Vehicle;
using road_render::VehicleType;

constexpr int32_t kLaneColumns = 32;

// A rendered clip and an engine built for it.
class RenderedClip {
public:
    explicit RenderedClip(const SceneConfig& config) {
        std::string error;
        renderer_ = RoadSceneRenderer::Create(config, error);
        EXPECT_TRUE(renderer_) << error;
        if (!renderer_) {
            return;
        }
        const ORVEX_InitParams params = road_render::InitParamsFor(*renderer_);
        EngineCalibration calibration{};
        EXPECT_EQ(BuildCalibration(params, calibration), ORVEX_OK);
        built_ = engine_.Rebuild(calibration, config.width, config.height, config.fps);
        EXPECT_TRUE(built_);
    }

    bool Ready() const { return renderer_ && built_; }
    const RoadSceneRenderer& Renderer() const { return *renderer_; }
    const C_VehicleTracker& Tracker() const { return engine_.Tracker(); }

    // Plays the whole clip; after every reporting call, `seen` gets the frame that call's
    // tracker step analysed and the call's lane records.
    void Play(const std::function<void(int32_t frame, const ORVEX_LaneResult* out)>& seen) {
        std::vector<uint8_t> frame(renderer_->FrameBytes());
        ORVEX_LaneResult out[6];
        for (int32_t f = 0; f < renderer_->FrameCount(); ++f) {
            renderer_->Render(f, frame.data());
            engine_.ProcessFrame(frame.data(), out);
            if (f % 2 == 1) {
                seen(f - 1, out);
            }
        }
    }

    // Bands of the vehicle in the top view: from its roof's far end, stretched by its height as
    // the camera sees it, to its near end on the ground.
    void Bands(const Vehicle& v, int32_t frame, double& first, double& last) const {
        const auto& g = renderer_->Geometry();
        double nearY = 0;
        double farY = 0;
        v.Extent(frame, nearY, farY);
        const double h = g.cameraRecord.cameraHeight;
        first = g.zoneEnd - farY * h / (h - v.height);
        last = g.zoneEnd - nearY;
    }

    static bool InLane(const TargetSegment& s, const Vehicle& v) {
        return s.right >= v.lane * kLaneColumns &&
               s.left <= v.lane * kLaneColumns + kLaneColumns - 1;
    }

    // The vehicle a target lies on: one reaching into the target's columns from its lane, with
    // the most bands in common with the target; null when none.
    const Vehicle* VehicleUnder(const VehicleTarget& t, int32_t frame) const {
        const TargetSegment& s = t.segments[0];
        const Vehicle* best = nullptr;
        double bestShared = 0;
        for (const Vehicle& v : renderer_->Vehicles()) {
            if (!v.InFrame(frame) || !InLane(s, v)) {
                continue;
            }
            double first = 0;
            double last = 0;
            Bands(v, frame, first, last);
            const double shared =
                std::min<double>(last, s.bottom + 1) - std::max<double>(first, s.top);
            if (shared > bestShared) {
                best = &v;
                bestShared = shared;
            }
        }
        return best;
    }

    // Whether an early target lies on the vehicle: it stands for the bands from its top to the
    // far zone's end (band 10), in its columns.
    bool EarlyTargetOn(const VehicleTarget& t, const Vehicle& v, int32_t frame) const {
        double first = 0;
        double last = 0;
        Bands(v, frame, first, last);
        const TargetSegment& s = t.segments[0];
        return InLane(s, v) && s.top <= last + 1 && first - 1 <= 10;
    }

private:
    std::unique_ptr<RoadSceneRenderer> renderer_;
    C_Engine engine_;
    bool built_ = false;
};

SceneConfig EmptyRoad(int lanes, std::vector<int> directions) {
    SceneConfig config;
    config.width = 640;
    config.height = 480;
    config.duration = 24;
    config.meanGap = 0;
    config.seed = 7;
    config.lanes = lanes;
    config.directions = std::move(directions);
    return config;
}

// A car follows a truck in a lane towards the camera, both at 60 km/h, the car due 1.5 s after
// the truck (the renderer lets it in once the truck leaves it room: they pass the zone's middle
// 1.44 s apart). It enters the near zone while the truck's shadow still lies there, after the
// truck's target has left its columns free.
TEST(GuardsOnRenderedClip, CarFollowingATruckIsOccludedAndTheTruckIsNot) {
    SceneConfig config = EmptyRoad(2, {1, 0});
    config.vehicles = {{0, 12.0, 60, VehicleType::Truck}, {0, 13.5, 60, VehicleType::Car}};
    RenderedClip clip(config);
    ASSERT_TRUE(clip.Ready());
    const Vehicle& truck = clip.Renderer().Vehicles()[0];
    const Vehicle& car = clip.Renderer().Vehicles()[1];
    ASSERT_EQ(truck.type, VehicleType::Truck);
    std::printf("truck and car pass the zone's middle at %.2f s and %.2f s, %.2f s apart\n",
                truck.middleTime, car.middleTime, car.middleTime - truck.middleTime);

    std::map<int, std::set<int32_t>> occludedFlags;  // by vehicle id
    clip.Play([&](int32_t frame, const ORVEX_LaneResult*) {
        for (const VehicleTarget& t : clip.Tracker().targets) {
            if (t.direction != 1 || t.mode != 1) {
                continue;
            }
            if (const Vehicle* v = clip.VehicleUnder(t, frame)) {
                occludedFlags[v->id].insert(t.occluded);
            }
        }
    });
    EXPECT_EQ(occludedFlags[truck.id], std::set<int32_t>{0});
    EXPECT_EQ(occludedFlags[car.id], std::set<int32_t>{1});
}

// What happened around a car driving towards the camera on a road whose lanes are all marked away.
struct OncomingTally {
    int32_t callsInZone = 0;    // the car well inside the far zone
    int32_t callsFollowed = 0;  // ... with an early target on it
    int32_t callsWithEarlyInLane = 0;
    int32_t furthestBand = 0;     // furthest top band of an early target in its lane
    int32_t awayTargetCalls = 0;  // calls with a target driving away, summed over targets
    int32_t positiveSpeeds = 0;   // lane records of the call
};

OncomingTally PlayOncomingCar(bool night) {
    SceneConfig config = EmptyRoad(3, {0, 0, 0});
    config.night = night;
    config.vehicles = {{1, 12.0, 60, VehicleType::Car, true}};
    RenderedClip clip(config);
    OncomingTally tally;
    if (!clip.Ready()) {
        return tally;
    }
    const Vehicle& car = clip.Renderer().Vehicles()[0];
    EXPECT_EQ(car.direction, 1);
    clip.Play([&](int32_t frame, const ORVEX_LaneResult* out) {
        for (const VehicleTarget& t : clip.Tracker().targets) {
            tally.awayTargetCalls += t.direction == 0;
        }
        for (int32_t lane = 0; lane < config.lanes; ++lane) {
            tally.positiveSpeeds += out[lane].speed > 0;
        }
        bool earlyInLane = false;
        for (const VehicleTarget& t : clip.Tracker().earlyTargets) {
            if (RenderedClip::InLane(t.segments[0], car)) {
                earlyInLane = true;
                tally.furthestBand = std::max(tally.furthestBand, t.segments[0].top);
            }
        }
        tally.callsWithEarlyInLane += earlyInLane;
        if (!car.InFrame(frame)) {
            return;
        }
        double first = 0;
        double last = 0;
        clip.Bands(car, frame, first, last);
        if (last < 7 || first > 9) {
            return;
        }
        ++tally.callsInZone;
        for (const VehicleTarget& t : clip.Tracker().earlyTargets) {
            if (clip.EarlyTargetOn(t, car, frame)) {
                ++tally.callsFollowed;
                break;
            }
        }
    });
    return tally;
}

TEST(GuardsOnRenderedClip, CarDrivingTowardsTheCameraOnARoadMarkedAwayIsFollowedEarly) {
    const OncomingTally t = PlayOncomingCar(false);
    EXPECT_GE(t.callsInZone, 8);
    EXPECT_GE(t.callsFollowed * 10, t.callsInZone * 8)
        << t.callsFollowed << " of " << t.callsInZone;
    EXPECT_EQ(t.furthestBand, 10);
    EXPECT_EQ(t.awayTargetCalls, 0);
    EXPECT_EQ(t.positiveSpeeds, 0);
}

// By night the car's lights run ahead of it through the far zone; without the early targets
// they make a target driving away there.
TEST(GuardsOnRenderedClip, CarDrivingTowardsTheCameraByNightMakesNoTargetDrivingAway) {
    const OncomingTally t = PlayOncomingCar(true);
    EXPECT_GT(t.callsWithEarlyInLane, 4);
    EXPECT_EQ(t.awayTargetCalls, 0);
    EXPECT_EQ(t.positiveSpeeds, 0);
}

}  // namespace
