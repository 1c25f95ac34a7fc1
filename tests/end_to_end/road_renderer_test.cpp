// The renderer's promises that the other end-to-end tests rely on: the same seed gives the
// same video, the ground truth matches what the pictures show, and its video files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "programs.h"
#include "rendered_clip.h"
#include "testing/render/truth_csv.h"
#include "testing/support/y4m_reader.h"
#include "testing/support/y4m_writer.h"

namespace {

using road_render::SceneConfig;
using road_render::VehicleType;

// Each call renders into a fresh buffer of FrameBytes, so the returned frames can be compared with
// == and kept side by side.
std::vector<uint8_t> Frame(const road_render::RoadSceneRenderer& r, int index) {
    std::vector<uint8_t> frame(r.FrameBytes());
    r.Render(index, frame.data());
    return frame;
}

// Frame 150 is 6 s into SmallScene's 12 s clip. Besides equal pictures, equal seeds must give each
// vehicle the same track of front positions.
TEST(RoadRenderer, TheSameSeedGivesTheSameClipAndAnotherSeedAnotherOne) {
    const SceneConfig config = end_to_end::SmallScene(3);
    SceneConfig other = config;
    other.seed += 1;
    const auto a = end_to_end::Render(config), b = end_to_end::Render(config),
               c = end_to_end::Render(other);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Frame(*a, 150), Frame(*b, 150));
    EXPECT_NE(Frame(*a, 150), Frame(*c, 150));
    ASSERT_EQ(a->Vehicles().size(), b->Vehicles().size());
    for (size_t i = 0; i < a->Vehicles().size(); ++i) {
        EXPECT_EQ(a->Vehicles()[i].front, b->Vehicles()[i].front);
    }
}

// Mean absolute difference of two frames in a window around a picture point.
double Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                  int height, double u, double v) {
    double sum = 0;
    int count = 0;
    // The window spans 7x7 pixels around (u, v), with both truncated to int. It is clipped at the
    // picture's edges, so fewer pixels count near a border.
    for (int y = std::max(0, int(v) - 3); y <= std::min(height - 1, int(v) + 3); ++y) {
        for (int x = std::max(0, int(u) - 3); x <= std::min(width - 1, int(u) + 3); ++x) {
            // The bytes are promoted to int before subtracting, so the difference can be negative
            // and abs gives its size.
            sum += std::abs(a[size_t(y) * width + x] - b[size_t(y) * width + x]);
            ++count;
        }
    }
    return sum / count;
}

// The parameter is the van's lane of a two-lane scene: lane 0 runs towards the camera (direction
// 1) and lane 1 away (direction 0).
class TruthOfOneVehicle : public ::testing::TestWithParam<int> {};

TEST_P(TruthOfOneVehicle, MatchesWhereAndHowFastThePicturesShowIt) {
    const int lane = GetParam();
    SceneConfig empty = end_to_end::SmallScene(2, 640, 480);
    // With no random traffic and no noise, the two renders differ only where the van is drawn.
    empty.meanGap = 0;
    empty.noise = 0;
    SceneConfig one = empty;
    // One van in the parameter lane, entering at 0.5 s at 72 km/h.
    one.vehicles.push_back({lane, 0.5, 72, road_render::VehicleType::Van});
    const auto road = end_to_end::Render(empty), traffic = end_to_end::Render(one);
    ASSERT_TRUE(road && traffic);
    ASSERT_EQ(traffic->Vehicles().size(), 1u);
    const road_render::Vehicle& van = traffic->Vehicles()[0];
    EXPECT_EQ(van.direction, lane == 0 ? 1 : 0);
    ASSERT_GE(van.middleTime, 0);
    EXPECT_NEAR(van.middleSpeedKmh, 72, 0.01);
    EXPECT_TRUE(van.stops.empty());

    // At its middle time the van covers the middle of the stretch in its lane, and it moves
    // 20 m/s: 0.8 m from one frame to the next.
    const int frame = static_cast<int>(std::lround(van.middleTime * 25));
    const auto& geometry = traffic->Geometry();
    double u, v;
    // The point is the lane's centre at the middle of the stretch, half the van's height above the
    // road. Project returns false when the point does not land in the picture, which stops the
    // test.
    ASSERT_TRUE(geometry.camera.Project(
        {geometry.LaneCentre(lane), geometry.ZoneMiddle(), van.height / 2}, u, v));
    // A mean difference of more than 3 grey levels around that point shows the van is drawn there.
    EXPECT_GT(Difference(Frame(*traffic, frame), Frame(*road, frame), 640, 480, u, v), 3);
    ASSERT_TRUE(van.InFrame(frame) && van.InFrame(frame + 1));
    // front holds one position per frame from firstFrame on, so a frame's entry sits at frame -
    // firstFrame. Its sign follows the direction, hence fabs: 72 km/h is 20 m/s, which over 25
    // frames a second is 0.8 m a frame.
    const float step = van.front[frame + 1 - van.firstFrame] - van.front[frame - van.firstFrame];
    EXPECT_NEAR(std::fabs(step), 0.8, 1e-3);
    // 100 frames at 25 per second is 4 s.
    EXPECT_LT(Difference(Frame(*traffic, frame + 100), Frame(*road, frame + 100), 640, 480, u, v),
              0.5)
        << "the van has gone four seconds later";
}

INSTANTIATE_TEST_SUITE_P(BothDirections, TruthOfOneVehicle, ::testing::Values(0, 1));

TEST(RoadRenderer, AVehicleAgainstItsLaneTravelsTheOtherWayAndTheTruthSaysSo) {
    SceneConfig config = end_to_end::SmallScene(2);
    config.meanGap = 0;
    // "against" is an accepted fifth field and "backwards" is refused, so only the first call adds
    // a vehicle.
    EXPECT_EQ(road_render::ApplySetting(config, "vehicle", "0,0.5,60,car,against"), "");
    EXPECT_NE(road_render::ApplySetting(config, "vehicle", "0,0.5,60,car,backwards"), "");
    ASSERT_EQ(config.vehicles.size(), 1u);
    const auto r = end_to_end::Render(config);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Vehicles().size(), 1u);
    const road_render::Vehicle& car = r->Vehicles()[0];
    // Lane 0 runs towards the camera, so a car against it runs away and its direction is 0.
    ASSERT_EQ(config.Direction(0), 1);
    EXPECT_EQ(car.direction, 0);
    EXPECT_GE(car.middleTime, 0);
    EXPECT_NEAR(car.middleSpeedKmh, 60, 0.01);
    ASSERT_GE(car.front.size(), 2u);
    EXPECT_GT(car.front[1], car.front[0]) << "going away: its front moves along the road";
    std::ostringstream truth;
    road_render::WriteTruthCsv(truth, r->Vehicles());
    // The car's truth row reads id 1, lane 0, direction 0, type car.
    EXPECT_NE(truth.str().find("\n1,0,0,car,"), std::string::npos) << truth.str();
}

TEST(RoadRenderer, BodyDetailChangesTheVehiclesOnly) {
    SceneConfig plain = end_to_end::SmallScene(2, 640, 480);
    plain.meanGap = 0;
    plain.vehicles.push_back({0, 0.5, 50, VehicleType::Truck});
    SceneConfig detailed = plain;
    EXPECT_EQ(road_render::ApplySetting(detailed, "body_detail", "1"), "");
    const auto a = end_to_end::Render(plain), b = end_to_end::Render(detailed);
    ASSERT_TRUE(a && b);
    // With meanGap 0 only the truck is on the road, and at frame 0 it has not entered, so detail
    // can change nothing yet.
    EXPECT_EQ(Frame(*a, 0), Frame(*b, 0)) << "no vehicle on the road yet";
    const int middle = static_cast<int>(a->Vehicles()[0].middleTime * 25);
    const std::vector<uint8_t> fa = Frame(*a, middle), fb = Frame(*b, middle);
    // The lambda gets a reference into fa, and its offset from fa.data() picks the matching pixel
    // of fb.
    const auto changed = std::count_if(fa.begin(), fa.end(),
                                       [&](const uint8_t& p) { return p != fb[&p - fa.data()]; });
    EXPECT_GT(changed, 500) << "the truck's faces carry lines";
}

TEST(RoadRenderer, AStopLineHoldsAQueueThatStandsStill) {
    SceneConfig config = end_to_end::SmallScene(1);
    config.directions = {1};
    config.meanGap = 0;
    config.duration = 15;
    // Three cars at 60 km/h enter at 0, 1 and 2 s, and each must stand still in an interval that
    // starts after 4 s and ends near 12 s.
    config.stops = {{4, 8}};
    for (double entry : {0.0, 1.0, 2.0}) {
        config.vehicles.push_back({0, entry, 60, road_render::VehicleType::Car});
    }
    const auto r = end_to_end::Render(config);
    ASSERT_TRUE(r);
    for (const road_render::Vehicle& car : r->Vehicles()) {
        SCOPED_TRACE(car.id);
        ASSERT_FALSE(car.stops.empty());
        const road_render::TimeInterval standing = car.stops.front();
        EXPECT_GT(standing.start, 4);
        EXPECT_NEAR(standing.end, 12, 1.5);
        // The first frame is rounded up into the standing interval, and the last lies five frames
        // before its end. Between these two frames the front may move less than 5 cm.
        const int first = static_cast<int>(std::ceil(standing.start * 25));
        const int last = static_cast<int>(standing.end * 25) - 5;
        EXPECT_NEAR(car.front[last - car.firstFrame], car.front[first - car.firstFrame], 0.05);
    }
    // Queued cars stand behind one another, never closer than a metre.
    const auto& cars = r->Vehicles();
    // At 11 s, frame 275, the queue still stands. Extent gives each car's near and far ends at
    // that frame.
    const int frame = 11 * 25;
    double nearA, farA, nearB, farB;
    cars[0].Extent(frame, nearA, farA);
    cars[1].Extent(frame, nearB, farB);
    EXPECT_GT(nearB - farA, 1);
}

TEST(RoadRenderer, VideoFilesReadBackFrameForFrame) {
    // A 322x242 clip is written as three frames and read back. Each frame must equal its fresh
    // render byte for byte, and the header must give back the size and the rate.
    const auto r = end_to_end::Render(end_to_end::SmallScene(2, 322, 242));
    ASSERT_TRUE(r);
    const std::filesystem::path folder = end_to_end::ScratchFolder();
    const std::string path = (folder / "clip.y4m").string();
    {
        testing_support::Y4mWriter writer;
        ASSERT_EQ(writer.Open(path, 322, 242, 25), "");
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(writer.WriteFrame(Frame(*r, i).data()), "");
        }
        ASSERT_EQ(writer.Close(), "");
    }
    testing_support::Y4mReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.Error();
    EXPECT_EQ(reader.Width(), 322);
    EXPECT_EQ(reader.Height(), 242);
    EXPECT_EQ(reader.FrameRate(), 25);
    std::vector<uint8_t> frame(r->FrameBytes());
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(reader.ReadFrame(frame.data()), testing_support::Y4mReader::Status::Frame);
        EXPECT_EQ(frame, Frame(*r, i));
    }
    // A fourth read must report the end of the stream, not another frame or an error.
    EXPECT_EQ(reader.ReadFrame(frame.data()), testing_support::Y4mReader::Status::End);
    std::filesystem::remove_all(folder);
}

}  // namespace
