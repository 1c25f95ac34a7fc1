// What the engine delivers on rendered video through its C interface: success codes, the
// two-call cycle (zeros from the analysing call, records within their ranges from the
// reporting one), for every lane count, frame size and kind of picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "rendered_clip.h"
#include "testing/render/random.h"

namespace {

using end_to_end::EngineHandle;

// The tracker becomes ready after 128 analysed frames; a little beyond that covers it.
constexpr int kCallsPastReady = 272;

// Checks the first `lanes` records of a reporting call. Speed is zero or has magnitude 5 to 255,
// with either sign allowed, so -40 passes and 3 fails. Length is 0 or more, headway -1 or more,
// presence is 0 or 1, and the class is 0 to 5.
void ExpectRecordsInRange(const ORVEX_LaneResult* out, int lanes, int width, int height, int call) {
    for (int lane = 0; lane < lanes; ++lane) {
        const ORVEX_LaneResult& r = out[lane];
        // Every failure inside the loop body carries the call and lane numbers.
        SCOPED_TRACE(::testing::Message() << "call " << call << " lane " << lane);
        EXPECT_TRUE(r.speed == 0 || (std::abs(r.speed) >= 5 && std::abs(r.speed) <= 255));
        EXPECT_GE(r.length, 0);
        EXPECT_GE(r.headway, -1);
        EXPECT_TRUE(r.presence == 0 || r.presence == 1);
        EXPECT_GE(r.vehicleClass, 0);
        EXPECT_LE(r.vehicleClass, 5);
        // A record with zero speed and zero length counts as empty, so its position is not
        // checked. Otherwise x and y must lie inside the frame.
        if (r.speed != 0 || r.length != 0) {
            EXPECT_GE(r.x, 0);
            EXPECT_LT(r.x, width);
            EXPECT_GE(r.y, 0);
            EXPECT_LT(r.y, height);
        }
    }
}

// On an analysing call every field of each checked record must be zero. One expectation per lane
// keeps a failing call to one message per lane.
void ExpectAnalysingCallZero(const ORVEX_LaneResult* out, int lanes, int call) {
    for (int lane = 0; lane < lanes; ++lane) {
        const ORVEX_LaneResult& r = out[lane];
        EXPECT_TRUE(r.speed == 0 && r.length == 0 && r.headway == 0 && r.x == 0 && r.y == 0 &&
                    r.vehicleClass == 0 && r.presence == 0)
            << "call " << call << " lane " << lane;
    }
}

// Runs `calls` calls on frames from `frameAt` and checks every record.
template <class FrameSource>
void RunCycle(const ORVEX_InitParams& params, int calls, FrameSource frameAt) {
    EngineHandle engine;
    ASSERT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_OK);
    const int lanes = static_cast<int>(params.scene.lanes);
    // One byte per pixel. The product is formed in size_t, from the dimensions the engine was
    // initialised with.
    std::vector<uint8_t> frame(static_cast<size_t>(params.frameWidth) * params.frameHeight);
    for (int call = 0; call < calls; ++call) {
        frameAt(call, frame.data());
        // Zeroed and sized for six lanes, the most any test here configures; records past `lanes`
        // are not checked.
        ORVEX_LaneResult out[6] = {};
        ASSERT_EQ(ORVEX_ProcessFrame(engine.get(), frame.data(), out), ORVEX_OK) << call;
        // Counting from the first call after Init, even calls (0, 2, 4, ...) are analysing calls
        // and odd ones are reporting calls.
        if (call % 2 == 0) {
            ExpectAnalysingCallZero(out, lanes, call);
        } else {
            ExpectRecordsInRange(out, lanes, params.frameWidth, params.frameHeight, call);
        }
        // Stops at the first call with a failure, so one fault does not repeat its messages for
        // every remaining call of up to 272.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

// The parameter is the lane count.
class EveryLaneCount : public ::testing::TestWithParam<int> {};

// Frame index equals call number here, so the clip must hold at least kCallsPastReady frames.
TEST_P(EveryLaneCount, RunsPastTrackerStartOnRenderedTraffic) {
    const auto renderer = end_to_end::Render(end_to_end::SmallScene(GetParam()));
    ASSERT_TRUE(renderer);
    ASSERT_GE(renderer->FrameCount(), kCallsPastReady);
    RunCycle(road_render::InitParamsFor(*renderer), kCallsPastReady,
             [&](int call, uint8_t* frame) { renderer->Render(call, frame); });
}

// Range excludes its end, so this covers 1 to 6 lanes.
INSTANTIATE_TEST_SUITE_P(Lanes, EveryLaneCount, ::testing::Range(1, 7));

TEST(EngineOnRenderedVideo, NightTrafficWithStopsRunsPastTrackerStart) {
    road_render::SceneConfig config = end_to_end::SmallScene(4);
    config.night = true;
    // One stop period, given as start and duration in seconds, the form the golden clips also use.
    config.stops = {{2, 6}};
    const auto renderer = end_to_end::Render(config);
    ASSERT_TRUE(renderer);
    RunCycle(road_render::InitParamsFor(*renderer), kCallsPastReady,
             [&](int call, uint8_t* frame) { renderer->Render(call, frame); });
}

struct Size {
    int width, height;
};

// Lets test output name a parameter as, for example, "640x360".
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

class FrameSizes : public ::testing::TestWithParam<Size> {};

// Only 8 calls (4 cycles) from frame 100, far short of tracker readiness. This checks the return
// codes and the zero and range rules at each size.
TEST_P(FrameSizes, AnalyseRenderedFrames) {
    const auto renderer =
        end_to_end::Render(end_to_end::SmallScene(3, GetParam().width, GetParam().height));
    ASSERT_TRUE(renderer);
    RunCycle(road_render::InitParamsFor(*renderer), 8,
             [&](int call, uint8_t* frame) { renderer->Render(100 + call, frame); });
}

INSTANTIATE_TEST_SUITE_P(From320x240To1920x1080, FrameSizes,
                         ::testing::Values(Size{320, 240}, Size{352, 288}, Size{640, 360},
                                           Size{720, 576}, Size{1280, 720}, Size{1920, 1080}));

// Pictures no camera should deliver, but a host may: the engine must run through them.
enum class Picture { Black, White, Flicker, Noise, Stripes };

// Indexed by enum value, so the names must stay in the enum's order.
void PrintTo(Picture p, std::ostream* os) {
    const char* names[] = {"black", "white", "flicker", "noise", "stripes"};
    *os << names[static_cast<int>(p)];
}

class GreyLevels : public ::testing::TestWithParam<Picture> {};

// The rendered scene supplies only the init parameters and the frame size; the pictures themselves
// are generated below.
TEST_P(GreyLevels, RunPastTrackerStart) {
    const auto renderer = end_to_end::Render(end_to_end::SmallScene(2));
    ASSERT_TRUE(renderer);
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    const size_t bytes = renderer->FrameBytes();
    // A fixed seed gives the same noise on every run.
    road_render::Random random(5);
    RunCycle(params, kCallsPastReady, [&](int call, uint8_t* frame) {
        switch (GetParam()) {
            case Picture::Black:
                std::fill(frame, frame + bytes, 0);
                break;
            case Picture::White:
                std::fill(frame, frame + bytes, 255);
                break;
            case Picture::Flicker:
                // call / 2 steps once per cycle, so both calls of a cycle see one level and the
                // level alternates by cycle: calls 0 and 1 black, calls 2 and 3 white.
                std::fill(frame, frame + bytes, (call / 2) % 2 == 0 ? 0 : 255);
                break;
            case Picture::Noise:
                for (size_t i = 0; i < bytes; ++i) {
                    frame[i] = static_cast<uint8_t>(random.Next());
                }
                break;
            case Picture::Stripes:
                for (size_t i = 0; i < bytes; ++i) {
                    // Alternating runs of 3 black and 3 white bytes, shifted one byte per call. At
                    // call 0, bytes 0 to 2 are black and 3 to 5 white; at call 1, bytes 0 and 1
                    // are black and 2 to 4 white.
                    frame[i] = ((i + call) / 3) % 2 == 0 ? 0 : 255;
                }
                break;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Pictures, GreyLevels,
                         ::testing::Values(Picture::Black, Picture::White, Picture::Flicker,
                                           Picture::Noise, Picture::Stripes));

class Exposure : public ::testing::TestWithParam<double> {};

TEST_P(Exposure, DarkAndBurntOutTrafficRunsPastTrackerStart) {
    road_render::SceneConfig config = end_to_end::SmallScene(3);
    // Gains of 0.15 and 3.0 give the dark and the burnt-out case.
    config.brightness = GetParam();
    const auto renderer = end_to_end::Render(config);
    ASSERT_TRUE(renderer);
    RunCycle(road_render::InitParamsFor(*renderer), kCallsPastReady,
             [&](int call, uint8_t* frame) { renderer->Render(call, frame); });
}

INSTANTIATE_TEST_SUITE_P(Gains, Exposure, ::testing::Values(0.15, 3.0));

TEST(EngineOnRenderedVideo, ReinitialisingRestartsTheCycleWithAnAnalysingCall) {
    const auto renderer = end_to_end::Render(end_to_end::SmallScene(2));
    ASSERT_TRUE(renderer);
    const ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineHandle engine;
    ASSERT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_OK);
    std::vector<uint8_t> frame(renderer->FrameBytes());
    ORVEX_LaneResult out[6];
    // Calls 0 to 2 end on an analysing call, so without a reset the next call would be a reporting
    // one.
    for (int call = 0; call < 3; ++call) {
        renderer->Render(call, frame.data());
        ASSERT_EQ(ORVEX_ProcessFrame(engine.get(), frame.data(), out), ORVEX_OK);
    }
    ASSERT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_OK);
    renderer->Render(3, frame.data());
    ASSERT_EQ(ORVEX_ProcessFrame(engine.get(), frame.data(), out), ORVEX_OK);
    // After the second Init the next call must again be an analysing call returning zeros; 0
    // labels it as the first call of the new cycle.
    ExpectAnalysingCallZero(out, 2, 0);
}

TEST(EngineOnRenderedVideo, OutOfRangeParametersLeaveTheInstanceUninitialised) {
    const auto renderer = end_to_end::Render(end_to_end::SmallScene(2));
    ASSERT_TRUE(renderer);
    ORVEX_InitParams params = road_render::InitParamsFor(*renderer);
    EngineHandle engine;
    params.frameRate = 0;
    EXPECT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_ERR_PARAMS);
    // The frame rate is restored so that the lane count is the only bad value in the second
    // attempt.
    params.frameRate = 25;
    params.scene.lanes = 0;
    EXPECT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_ERR_PARAMS);
    std::vector<uint8_t> frame(renderer->FrameBytes());
    ORVEX_LaneResult out[6];
    // No Init on this instance has succeeded, so processing reports it as not initialised.
    EXPECT_EQ(ORVEX_ProcessFrame(engine.get(), frame.data(), out), ORVEX_ERR_NOT_INITIALISED);
}

}  // namespace
