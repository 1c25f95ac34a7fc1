// The lane records built from the tracker's vehicles and stop presence: units, clamps, speed
// smoothing, headways and picture positions.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/tracker/lane_reporter.h"

namespace {

constexpr float kMetresPerRow = 0.125f;

// A reporter for two lanes of a 640 x 480 picture; B maps plane (c, r) to picture (2c, 2r)
// unless a test gives its own.
struct ReporterRig {
    explicit ReporterRig(int32_t fps, std::array<float, 9> B = {2, 0, 0, 0, 2, 0, 0, 0, 1}) {
        for (int i = 0; i < 9; ++i) {
            calibration.B[i] = B[i];
        }
        calibration.metresPerRow = kMetresPerRow;
        calibration.lanes = 2;
        reporter.Init(&calibration, 640, 480, fps);
    }
    void Compose() {
        reporter.Compose(events, stops, presence, out);
        events.count = 0;
        for (LanePresence& stop : stops) {
            stop.flag = 0;
        }
    }
    void Add(const VehicleEvent& event) { events.entries[events.count++] = event; }

    EngineCalibration calibration = {};
    C_LaneReporter reporter;
    VehicleEventList events = {};
    LanePresence stops[6] = {};
    int32_t presence[6] = {};
    ORVEX_LaneResult out[6] = {};
};

// An event over plane columns 10..20 and rows 100..140 (picture 30, 240 through the rig's B).
VehicleEvent EventAt(int32_t lane, float speed, int32_t lengthAtCreation, int32_t rows) {
    return {10, 20, 100, 140, speed, rows, lengthAtCreation, 1, lane};
}

// A vehicle of a call, and what its lane's record shows after that call.
struct Step {
    int32_t call;  // from 1
    int32_t lane;
    double kmh;                // negative against the lane's direction
    int32_t lengthAtCreation;  // bands: 2 or less is smoothed
    int32_t rows;              // length
    int32_t speed;
    int32_t length;
    int32_t headway;
};

struct ReporterCase {
    const char* what;
    std::vector<Step> steps;
};

constexpr int32_t kFps = 25;

// An unsmoothed vehicle, then a smoothed one of `kmh` in the next call.
ReporterCase Smoothing(const char* what, double after, double kmh, int32_t reported) {
    return {what,
            {{1, 0, after, 3, 40, static_cast<int32_t>(after), 5, -1},
             {2, 0, kmh, 2, 40, reported, 5, 0}}};
}

TEST(LaneReporter, UnitsClampsSmoothingAndHeadways) {
    const ReporterCase cases[] = {
        {"first vehicle, and one 50 calls later",
         {{1, 0, 50, 3, 40, 50, 5, -1}, {51, 0, 50, 3, 40, 50, 5, 4}}},
        {"two vehicles of a lane in one call: the second",
         {{1, 0, 40, 3, 40, 60, 10, 0}, {1, 0, 60, 3, 80, 60, 10, 0}}},
        {"lanes keep their own clocks",
         {{1, 0, 50, 3, 40, 50, 5, -1},
          {26, 1, 50, 3, 40, 50, 5, -1},
          {51, 1, 50, 3, 40, 50, 5, 2}}},
        Smoothing("100 after 60", 60, 100, 75),
        Smoothing("72 after 100", 100, 72, 75),
        Smoothing("100 after 90", 90, 100, 100),
        Smoothing("30 after 60: between 10 and 70 km/h", 60, 30, 30),
        Smoothing("8 after 20", 20, 8, 15),
        Smoothing("9 after 10", 10, 9, 9),
        // 87.5 km/h, a little less in single precision.
        {"the first smoothed vehicle above 70 is held to 70, its successor to the result",
         {{1, 0, 100, 2, 40, 87, 5, -1}, {2, 0, 150, 2, 40, 109, 5, 0}}},
        {"the first smoothed vehicle at 10 or below is held to 10, its successor to the result",
         {{1, 0, 5, 1, 40, 8, 5, -1}, {2, 0, 5, 0, 40, 6, 5, 0}}},
        {"unsmoothed speeds within 5..255",
         {{1, 0, 0, 3, 40, 5, 5, -1}, {2, 1, 300, 3, 40, 255, 5, -1}}},
        {"against the lane's direction",
         {{1, 0, -50, 3, 40, -50, 5, -1},
          {2, 0, -1, 3, 40, -5, 5, 0},
          {3, 0, -300, 3, 40, -255, 5, 0}}},
        {"lengths within 3..30 m",
         {{1, 0, 50, 3, 8, 50, 3, -1},
          {2, 0, 50, 3, 16, 50, 3, 0},
          {3, 0, 50, 3, 320, 50, 30, 0},
          {4, 0, 50, 3, 0, 50, 0, 0}}},
        // The smoothed speed after a vehicle reported at 5 km/h: that speed, not 0, is the
        // lane's last, so the next ones climb by a quarter each.
        {"smoothed vehicles after one measured at 0",
         {{1, 0, 0, 3, 40, 5, 5, -1},
          {2, 0, 100, 2, 40, 6, 5, 0},
          {3, 0, 100, 2, 40, 8, 5, 0},
          {4, 0, 100, 2, 40, 10, 5, 0}}},
        // The clock restarts after tick 65535: the call made with 65536 reports -1 and every
        // lane forgets its last vehicle, also lane 1, which had none in that call.
        {"headways across the clock's restart",
         {{10, 1, 50, 3, 40, 50, 5, -1},
          {65535, 0, 50, 3, 40, 50, 5, -1},
          {65536, 0, 50, 3, 40, 50, 5, -1},
          {65537, 1, 50, 3, 40, 50, 5, -1},
          {65587, 1, 50, 3, 40, 50, 5, 4}}},
        // Seven calls make a headway of 1 s at 25 frames per second: the call made with 65535
        // still measures one, the one made with 65536 restarts the clock, and the next one is a
        // lane's first vehicle on the new clock.
        {"headways in the calls next to the clock's restart",
         {{65528, 0, 50, 3, 40, 50, 5, -1},
          {65535, 0, 50, 3, 40, 50, 5, 1},
          {65536, 0, 50, 3, 40, 50, 5, -1},
          {65537, 0, 50, 3, 40, 50, 5, -1},
          {65544, 0, 50, 3, 40, 50, 5, 1}}},
    };
    for (const ReporterCase& c : cases) {
        SCOPED_TRACE(c.what);
        ReporterRig rig(kFps);
        size_t next = 0;
        for (int32_t call = 1; call <= c.steps.back().call; ++call) {
            const size_t first = next;
            for (; next < c.steps.size() && c.steps[next].call == call; ++next) {
                const Step& s = c.steps[next];
                const double rowsPerFrame = s.kmh / (3.6 * kFps * kMetresPerRow);
                rig.Add(
                    EventAt(s.lane, static_cast<float>(rowsPerFrame), s.lengthAtCreation, s.rows));
            }
            rig.Compose();
            for (size_t i = first; i < next; ++i) {
                const Step& s = c.steps[i];
                const ORVEX_LaneResult& r = rig.out[s.lane];
                SCOPED_TRACE(::testing::Message() << "call " << call << " lane " << s.lane);
                EXPECT_EQ(r.speed, s.speed);
                EXPECT_EQ(r.length, s.length);
                EXPECT_EQ(r.headway, s.headway);
            }
        }
    }
}

// A stop box gives its lane a position and an unclamped length; a vehicle's box and class replace
// the position, and stay through calls without either; presence passes through.
TEST(LaneReporter, PositionsClassesAndStopBoxes) {
    ReporterRig rig(kFps);
    rig.stops[1] = {1, 100, 139, 10, 30};
    rig.presence[1] = 1;
    rig.Compose();
    EXPECT_EQ(rig.out[1].x, 40);
    EXPECT_EQ(rig.out[1].y, 238);
    EXPECT_EQ(rig.out[1].length, 5);
    EXPECT_EQ(rig.out[1].speed, 0);
    EXPECT_EQ(rig.out[1].headway, 0);
    EXPECT_EQ(rig.out[1].presence, 1);
    EXPECT_EQ(rig.out[0].length, 0);
    EXPECT_EQ(rig.out[0].x, 0);

    rig.stops[1] = {1, 0, 8, 10, 30};
    VehicleEvent event = EventAt(1, 1.0f, 3, 0);  // no length of its own
    event.vehicleClass = 4;
    rig.Add(event);
    rig.Compose();
    EXPECT_EQ(rig.out[1].x, 30);
    EXPECT_EQ(rig.out[1].y, 240);
    EXPECT_EQ(rig.out[1].length, 1);  // the stop box's, not clamped
    EXPECT_EQ(rig.out[1].vehicleClass, 4);

    rig.presence[1] = 0;
    rig.Compose();
    const ORVEX_LaneResult& r = rig.out[1];
    EXPECT_EQ(r.speed, 0);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.headway, 0);
    EXPECT_EQ(r.presence, 0);
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 240);
    EXPECT_EQ(r.vehicleClass, 4);
}

// d = c - 15: a box centred on column 15 maps to infinity and leaves the position as it was.
TEST(LaneReporter, ABoxOnTheHorizonKeepsThePosition) {
    ReporterRig rig(kFps, {2, 0, 0, 0, 2, 0, 1, 0, -15});
    VehicleEvent event = EventAt(0, 1.0f, 3, 40);
    event.left = event.right = 20;
    rig.Add(event);
    rig.Compose();
    EXPECT_EQ(rig.out[0].x, 8);
    EXPECT_EQ(rig.out[0].y, 48);
    event.left = 10;  // centre 15
    event.vehicleClass = 3;
    rig.Add(event);
    rig.Compose();
    EXPECT_EQ(rig.out[0].x, 8);
    EXPECT_EQ(rig.out[0].y, 48);
    EXPECT_EQ(rig.out[0].vehicleClass, 3);
    EXPECT_EQ(rig.out[0].speed, 11);  // 1 row per frame: 0.125 m at 25 frames per second
}

// No conversion overflows: an unbounded frame rate saturates the speed, and a box next to the
// horizon lands on a border pixel.
TEST(LaneReporter, HugeFrameRateAndABoxNearTheHorizonSaturate) {
    ReporterRig rig(1000000000, {1, 0, 1, 0, 1, -1, 0, 0, 1e-30f});
    for (const float speed : {1.0f, -1.0f}) {
        VehicleEvent event = EventAt(0, speed, 3, 40);
        event.left = event.right = event.topRow = event.bottomRow = 0;
        rig.Add(event);
        rig.Compose();
        EXPECT_EQ(rig.out[0].speed, speed > 0 ? 255 : -255);
        EXPECT_EQ(rig.out[0].x, 639);
        EXPECT_EQ(rig.out[0].y, 0);
        EXPECT_EQ(rig.out[0].headway, speed > 0 ? -1 : 0);
    }
}

}  // namespace
