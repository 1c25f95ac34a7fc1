// The exports' return codes, in the order their checks are made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "orvex64.h"
#include "sample_scene.h"

namespace {

// Creates a fresh handle before each test and destroys it afterwards; the frame is a uniform 640 x
// 480 image of value 100.
class Engine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ORVEX_Create(&handle), ORVEX_OK); }
    // The return code is ignored, because a test may already have destroyed or released the
    // handle.
    void TearDown() override { ORVEX_Destroy(handle); }

    int32_t Process(ORVEX_LaneResult out[6]) {
        return ORVEX_ProcessFrame(handle, frame.data(), out);
    }

    int32_t handle = 0;
    std::vector<uint8_t> frame = std::vector<uint8_t>(640 * 480, 100);
};

TEST(EngineExports, CreateChecksItsPointerAndCountsHandlesUp) {
    int32_t first = 0, second = 0;
    ASSERT_EQ(ORVEX_Create(&first), ORVEX_OK);
    EXPECT_EQ(ORVEX_Create(nullptr), ORVEX_ERR_ARGUMENT);
    ASSERT_EQ(ORVEX_Create(&second), ORVEX_OK);
    // The refused null-pointer call between the two creations used no handle.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(ORVEX_Destroy(first), ORVEX_OK);
    // Destroying a handle that is already gone still answers ORVEX_OK.
    EXPECT_EQ(ORVEX_Destroy(first), ORVEX_OK);  // unknown handles are ignored

    ORVEX_LaneResult out[6];
    uint8_t pixel = 0;
    // On a destroyed handle, ProcessFrame and Init answer ORVEX_ERR_ARGUMENT, not
    // ORVEX_ERR_NOT_INITIALISED, while Release still answers ORVEX_OK.
    EXPECT_EQ(ORVEX_ProcessFrame(first, &pixel, out), ORVEX_ERR_ARGUMENT);
    const ORVEX_InitParams params = SampleInitParams(1);
    EXPECT_EQ(ORVEX_Init(first, &params), ORVEX_ERR_ARGUMENT);
    EXPECT_EQ(ORVEX_Release(first), ORVEX_OK);
    ORVEX_Destroy(second);
}

TEST(EngineExports, VersionIsOneOne) {
    int32_t major = 7, minor = 7;
    // A null pointer is refused before anything is written, so major and minor both keep their 7.
    EXPECT_EQ(ORVEX_GetLibVersion(nullptr, &minor), ORVEX_ERR_ARGUMENT);
    EXPECT_EQ(ORVEX_GetLibVersion(&major, nullptr), ORVEX_ERR_ARGUMENT);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 7);
    EXPECT_EQ(ORVEX_GetLibVersion(&major, &minor), ORVEX_OK);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 1);
}

TEST_F(Engine, InitRejectsOutOfRangeParameters) {
    using Mutation = void (*)(ORVEX_InitParams&);
    // Each case changes one field of a valid two-lane record, so ORVEX_ERR_PARAMS can only come
    // from that change.
    const std::pair<const char*, Mutation> cases[] = {
        {"lanes 0", [](ORVEX_InitParams& p) { p.scene.lanes = 0; }},
        {"lanes 7", [](ORVEX_InitParams& p) { p.scene.lanes = 7; }},
        {"lanes negative", [](ORVEX_InitParams& p) { p.scene.lanes = 0xFFFFFFFFu; }},
        {"width 0", [](ORVEX_InitParams& p) { p.frameWidth = 0; }},
        {"height 0", [](ORVEX_InitParams& p) { p.frameHeight = 0; }},
        {"height -1", [](ORVEX_InitParams& p) { p.frameHeight = -1; }},
        {"rate 0", [](ORVEX_InitParams& p) { p.frameRate = 0; }},
        {"width 32768", [](ORVEX_InitParams& p) { p.frameWidth = 32768; }},
        {"height 32768", [](ORVEX_InitParams& p) { p.frameHeight = 32768; }},
        {"direction 2", [](ORVEX_InitParams& p) { p.scene.direction[1] = 2; }},
        {"shares 99",
         [](ORVEX_InitParams& p) {
             // 49 + 50 = 99, one short of the 100 the two shares must sum to.
             p.scene.laneWidth[0] = 49;
             p.scene.laneWidth[1] = 50;
         }},
        {"share -1 among shares summing to 100",
         [](ORVEX_InitParams& p) {
             // 100 + 1 + 0xFFFFFFFF wraps to 100 in 32 bits, so only a check on each share by
             // itself can refuse this record.
             p.scene.lanes = 3;
             p.scene.laneWidth[0] = 100;
             p.scene.laneWidth[1] = 1;
             p.scene.laneWidth[2] = uint32_t(-1);
         }},
        {"shares 150 -50",
         [](ORVEX_InitParams& p) {
             // 150 + 0xFFFFFFCE also wraps to 100, but the first share alone is above 100.
             p.scene.laneWidth[0] = 150;
             p.scene.laneWidth[1] = uint32_t(-50);
         }},
        {"shares wrapping to 100",
         [](ORVEX_InitParams& p) {
             // 2147483647 + 2147483749 = 4294967396, which wraps to 100; each share is far above
             // 100.
             p.scene.laneWidth[0] = 2147483647u;
             p.scene.laneWidth[1] = uint32_t(-2147483547);
         }},
        {"no calibration", [](ORVEX_InitParams& p) { p.scene.image[1] = p.scene.image[0]; }},
    };
    // Each case starts again from an untouched sample record.
    for (const auto& [name, mutate] : cases) {
        ORVEX_InitParams params = SampleInitParams(2);
        mutate(params);
        EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_ERR_PARAMS) << name;
    }
    // A null record is an argument error, not a parameter error.
    EXPECT_EQ(ORVEX_Init(handle, nullptr), ORVEX_ERR_ARGUMENT);
}

// With seven lanes every per-lane check reads one entry past its array of six: the seventh
// direction is the first share and the seventh share is the first picture point (x in its low
// 16 bits, y in its high ones). A first point (100, 0) and shares all 0 therefore pass every
// other check, so only the lane limit can refuse the record.
TEST_F(Engine, InitRefusesSevenLanesByTheLaneLimitAlone) {
    // Six lanes fill every direction and share entry, so the entries just after those arrays are
    // what a seventh lane reads.
    ORVEX_InitParams params = SampleInitParams(6);
    // A top-down picture at 100 pixels per metre of a road 2 m wide, its first point at the top.
    const AffixmentPoint image[4] = {{100, 0}, {300, 0}, {300, 400}, {100, 400}};
    // The picture's four points map onto a 2 m by 4 m patch of ground, with the picture's top row
    // at the far edge.
    const AffixmentPoint earth[4] = {{0, 400}, {200, 400}, {200, 0}, {0, 0}};
    std::copy(std::begin(image), std::end(image), params.scene.image);
    std::copy(std::begin(earth), std::end(earth), params.scene.earth);
    // Both road edges are vertical lines from the bottom row 479 up to row 0, at the picture
    // columns of the road's sides.
    params.scene.leftRoadEdge[0] = {100, 479};
    params.scene.leftRoadEdge[1] = {100, 0};
    params.scene.rightRoadEdge[0] = {300, 479};
    params.scene.rightRoadEdge[1] = {300, 0};
    // With six lanes the record is valid, so the refusal below can only come from the lane count.
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);

    const auto* bytes = reinterpret_cast<const uint8_t*>(&params.scene);
    uint32_t seventhDirection = 1, seventhShare = 0;
    // Offset 24 is six 4-byte entries into each array, which is where a seventh lane would read.
    std::memcpy(&seventhDirection, bytes + offsetof(AffixmentScene, direction) + 24, 4);
    std::memcpy(&seventhShare, bytes + offsetof(AffixmentScene, laneWidth) + 24, 4);
    // These asserts fix the layout the comment above relies on; if the struct changes, they fail
    // before the lane limit is tested.
    ASSERT_EQ(seventhDirection, 0u);
    ASSERT_EQ(seventhShare, 100u);
    params.scene.lanes = 7;
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_ERR_PARAMS);
}

TEST_F(Engine, InitAcceptsDefaultAndGivenSharesAndIgnoresUnusedEntries) {
    ORVEX_InitParams params = SampleInitParams(2);
    // direction[4] lies past the two configured lanes, so its invalid 5 is never checked.
    params.scene.direction[4] = 5;
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    params.scene.laneWidth[0] = 30;
    params.scene.laneWidth[1] = 70;
    // laneWidth[2] lies past the two lanes and is ignored; 30 + 70 = 100 is accepted.
    params.scene.laneWidth[2] = 1000;
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    params.scene.laneWidth[0] = 0;  // each share may take either bound
    params.scene.laneWidth[1] = 100;
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
}

TEST_F(Engine, CallsBeforeInitAndAfterReleaseAnswerNotInitialised) {
    ORVEX_LaneResult out[6];
    ORVEX_Point point{1, 1}, mapped{};
    // Before Init, both frame processing and the point maps answer ORVEX_ERR_NOT_INITIALISED.
    EXPECT_EQ(Process(out), ORVEX_ERR_NOT_INITIALISED);
    EXPECT_EQ(ORVEX_ScreenToPrj(handle, &point, &mapped), ORVEX_ERR_NOT_INITIALISED);
    const ORVEX_InitParams params = SampleInitParams(3);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    EXPECT_EQ(Process(out), ORVEX_OK);
    EXPECT_EQ(ORVEX_Release(handle), ORVEX_OK);
    // A second Release on an instance that is already released still answers ORVEX_OK.
    EXPECT_EQ(ORVEX_Release(handle), ORVEX_OK);
    EXPECT_EQ(Process(out), ORVEX_ERR_NOT_INITIALISED);
    EXPECT_EQ(ORVEX_PrjToScreen(handle, &point, &mapped), ORVEX_ERR_NOT_INITIALISED);
    // An Init after Release brings the handle back into service.
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    EXPECT_EQ(Process(out), ORVEX_OK);
}

TEST_F(Engine, ProcessFrameChecksArgumentsWithoutFlippingThePhase) {
    const ORVEX_InitParams params = SampleInitParams(2);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    ORVEX_LaneResult out[6];
    EXPECT_EQ(ORVEX_ProcessFrame(handle, nullptr, out), ORVEX_ERR_ARGUMENT);
    EXPECT_EQ(ORVEX_ProcessFrame(handle, frame.data(), nullptr), ORVEX_ERR_ARGUMENT);
    // handle + 1000 names no instance and answers ORVEX_ERR_ARGUMENT, just as a null pointer does.
    EXPECT_EQ(ORVEX_ProcessFrame(handle + 1000, frame.data(), out), ORVEX_ERR_ARGUMENT);
}

TEST_F(Engine, FailedInitLeavesTheRunningInstanceUntouched) {
    const ORVEX_InitParams good = SampleInitParams(2);
    ASSERT_EQ(ORVEX_Init(handle, &good), ORVEX_OK);
    ORVEX_InitParams bad = good;
    bad.scene.lanes = 0;
    ORVEX_LaneResult out[6];
    ASSERT_EQ(Process(out), ORVEX_OK);  // phase A
    // The refused record neither rebuilds nor releases the running instance.
    EXPECT_EQ(ORVEX_Init(handle, &bad), ORVEX_ERR_PARAMS);
    // This frame continues the cycle that the earlier Init began.
    EXPECT_EQ(Process(out), ORVEX_OK);  // phase B of the running cycle
    ORVEX_Point plane{64, 100}, picture{};
    EXPECT_EQ(ORVEX_PrjToScreen(handle, &plane, &picture), ORVEX_OK);
}

TEST_F(Engine, RecordsOfConfiguredLanesAreZeroAndTheRestStayZero) {
    const ORVEX_InitParams params = SampleInitParams(2);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    for (int call = 0; call < 6; ++call) {
        ORVEX_LaneResult out[6];
        // Filling with 0xAB shows that all six records, including the four beyond the two lanes,
        // are written with zeros on every call.
        std::fill_n(reinterpret_cast<uint8_t*>(out), sizeof out, 0xAB);
        ASSERT_EQ(Process(out), ORVEX_OK);
        for (const ORVEX_LaneResult& r : out) {
            EXPECT_EQ(r.speed, 0);
            EXPECT_EQ(r.length, 0);
            EXPECT_EQ(r.headway, 0);
            EXPECT_EQ(r.x, 0);
            EXPECT_EQ(r.y, 0);
            EXPECT_EQ(r.vehicleClass, 0);
            EXPECT_EQ(r.presence, 0);
        }
    }
}

TEST_F(Engine, PointMapsRoundTripWithinOnePixel) {
    const ORVEX_InitParams params = SampleInitParams(3);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    // Plane columns 0 to 192 in steps of 24 and rows 0 to 187 in steps of 17.
    for (int16_t column = 0; column <= 192; column += 24) {
        for (int16_t row = 0; row < 192; row += 17) {
            const ORVEX_Point plane{column, row};
            ORVEX_Point picture{}, back{};
            ASSERT_EQ(ORVEX_PrjToScreen(handle, &plane, &picture), ORVEX_OK);
            ASSERT_EQ(ORVEX_ScreenToPrj(handle, &picture, &back), ORVEX_OK);
            // One picture pixel spans several plane columns far away: compare in the picture.
            ORVEX_Point again{};
            // Mapping back into the picture tests the round trip in pixels, where a difference of
            // one means one pixel.
            ASSERT_EQ(ORVEX_PrjToScreen(handle, &back, &again), ORVEX_OK);
            EXPECT_LE(std::abs(again.x - picture.x), 1) << column << "," << row;
            EXPECT_LE(std::abs(again.y - picture.y), 1) << column << "," << row;
        }
    }
    // Column 0 of row 191, the plane's near end, must land on the bottom picture row, 479.
    const ORVEX_Point nearLeft{0, 191};
    ORVEX_Point picture{};
    ASSERT_EQ(ORVEX_PrjToScreen(handle, &nearLeft, &picture), ORVEX_OK);
    EXPECT_EQ(picture.y, 479);
}

TEST_F(Engine, PointMapsCheckTheirPointers) {
    const ORVEX_InitParams params = SampleInitParams(2);
    ASSERT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
    ORVEX_Point point{1, 2};
    EXPECT_EQ(ORVEX_ScreenToPrj(handle, nullptr, &point), ORVEX_ERR_ARGUMENT);
    EXPECT_EQ(ORVEX_PrjToScreen(handle, &point, nullptr), ORVEX_ERR_ARGUMENT);
    // An unknown handle is refused as an argument error, even though both pointers are valid.
    EXPECT_EQ(ORVEX_ScreenToPrj(handle + 1000, &point, &point), ORVEX_ERR_ARGUMENT);
}

// A frame height is refused only from 0 down (and above the largest side): one row is taken.
TEST_F(Engine, InitAcceptsAFrameOneRowHigh) {
    ORVEX_InitParams params = SampleInitParams(2);
    // 1 is the smallest height that is accepted.
    params.frameHeight = 1;
    EXPECT_EQ(ORVEX_Init(handle, &params), ORVEX_OK);
}

}  // namespace
