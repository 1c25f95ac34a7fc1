// The renderer as a program: its three files describe the scene that the library renders, and
// bad descriptions are refused with a message.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "programs.h"
#include "rendered_clip.h"
#include "testing/support/affixment_files.h"

namespace {

using end_to_end::RunIn;

// Each test starts in an empty scratch folder, which TearDown removes even after a failed
// assertion.
class RoadRenderProgram : public ::testing::Test {
protected:
    void SetUp() override { folder = end_to_end::ScratchFolder(); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

// The program renders from night.scene plus --gap 1.5. The test then builds the same configuration
// in-process from the same file and gap, so the files the program wrote can be checked against the
// library's own scene.
TEST_F(RoadRenderProgram, WritesTheSceneAndTruthOfWhatTheLibraryRenders) {
    {
        std::ofstream description(folder / "night.scene");
        description << "# four lanes at night\nwidth = 352\nheight = 288\nlanes = 4\n"
                       "directions = 1,1,0,0\nnight = 1\nduration = 3\nseed = 9\n";
    }
    const auto r = RunIn(folder, end_to_end::kRender + " --config night.scene --gap 1.5 --out n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    road_render::SceneConfig config;
    ASSERT_EQ(road_render::LoadSceneDescription(config, (folder / "night.scene").string()), "");
    // The gap given on the command line overrides what the description sets, so it is applied
    // after loading here too.
    config.meanGap = 1.5;
    const auto renderer = end_to_end::Render(config);
    ASSERT_TRUE(renderer);

    AffixmentScene scene{};
    AffixmentCamera camera{};
    testing_support::AffixmentFiles files;
    ASSERT_EQ(files.Load((folder / "n.scene.xml").string(), scene, camera), "");
    // memcmp compares the whole struct, padding included, so every field read back from the file
    // must equal the renderer's geometry exactly.
    EXPECT_EQ(std::memcmp(&scene, &renderer->Geometry().scene, sizeof scene), 0);
    EXPECT_EQ(camera.effectivePixelsWidth, 352u);
    EXPECT_NEAR(camera.cameraHeight, renderer->Geometry().cameraRecord.cameraHeight, 1e-6);
    EXPECT_NEAR(camera.focus, renderer->Geometry().cameraRecord.focus, 1e-6);

    const std::string truth = end_to_end::ReadText(folder / "n.truth.csv");
    EXPECT_EQ(truth.substr(0, truth.find('\n')),
              "id,lane,direction,type,middle_time_s,speed_kmh,length_m,stops");
    // The truth counts only vehicles that appear in at least one frame, meaning those whose list
    // of front positions is not empty.
    size_t seen = 0;
    for (const road_render::Vehicle& v : renderer->Vehicles()) {
        seen += v.front.empty() ? 0 : 1;
    }
    // The truth has one newline-ended line per seen vehicle, plus the header line.
    EXPECT_EQ(static_cast<size_t>(std::count(truth.begin(), truth.end(), '\n')), seen + 1);
    // 3 s at 25 frames per second is 75 frames. Each frame is a 6-byte "FRAME\n" marker plus
    // 352x288 grey bytes, following the header line shown.
    EXPECT_EQ(
        std::filesystem::file_size(folder / "n.y4m"),
        std::string("YUV4MPEG2 W352 H288 F25:1 Ip A1:1 Cmono\n").size() + 75 * (6 + 352 * 288));
}

struct Refusal {
    const char* name;
    const char* options;
    const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class RoadRenderRefusals : public RoadRenderProgram,
                           public ::testing::WithParamInterface<Refusal> {};

TEST_P(RoadRenderRefusals, NameTheProblemAndExitNonZero) {
    // --out x comes last, after the case's options, so each refusal is checked with an output stem
    // that the last test line can look for.
    const auto r = RunIn(folder, end_to_end::kRender + " " + GetParam().options + " --out x");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // A refused description must leave no video behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "x.y4m"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoadRenderRefusals,
    ::testing::Values(Refusal{"UnknownKey", "--colour red", "unknown setting 'colour'"},
                      Refusal{"BadNumber", "--lanes three", "bad value 'three' for 'lanes'"},
                      Refusal{"SevenLanes", "--lanes 7", "lanes must lie within 1..6"},
                      Refusal{"BadDirection", "--lanes 2 --directions 0,2", "directions must be 0"},
                      Refusal{"VehicleInMissingLane", "--lanes 2 --vehicle 3,1,50,car",
                              "lane that does not exist"},
                      Refusal{"MissingDescription", "--config absent.scene",
                              "cannot open scene description absent.scene"},
                      Refusal{"StretchBeyondThePicture", "--tilt 70 --focal_mm 12",
                              "does not fit the picture"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
