// The reference host on rendered clips: the pipe a user builds with ffmpeg, the files the
// renderer writes, and a clear message with a non-zero exit for everything that can go wrong.
#include <gtest/gtest.h>

#include <fstream>

#include "programs.h"

namespace {

using end_to_end::kHost;
using end_to_end::kRender;
using end_to_end::RunIn;

// Each test gets its own scratch folder holding a rendered 4 s, 320x240 clip of three lanes under
// the stem clip. That gives clip.y4m, clip.scene.xml and clip.truth.csv before the test body runs.
class ReferenceHost : public ::testing::Test {
protected:
    void SetUp() override {
        folder = end_to_end::ScratchFolder();
        const auto r = RunIn(folder, kRender +
                                         " --width 320 --height 240 --duration 4 --lanes 3"
                                         " --gap 2 --seed 4 --out clip");
        // An ASSERT in SetUp skips the test body, so no test runs against a folder that lacks the
        // clip.
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // TearDown also runs after a failed assertion, so the scratch folder is removed either way.
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

TEST_F(ReferenceHost, ReadsTheClipFromAFileAndWritesCsvAndTotalsPerLane) {
    const auto r = RunIn(folder, kHost +
                                     " --scene clip.scene.xml --video clip.y4m --truth "
                                     "clip.truth.csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Without --csv the rows go to standard output. Its header line is compared whole, so adding,
    // removing or reordering a column fails here.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "frame,time_s,lane,kind,speed,length,headway,x,y,class,presence");
    // 4 s at 25 frames per second is 100 frames, and the host reports half of them analysed: 50.
    EXPECT_NE(r.err.find("100 frames, 50 analysed"), std::string::npos) << r.err;
    // With --truth naming the renderer's ground truth, the totals on standard error gain truth,
    // matched, recall and precision columns.
    EXPECT_NE(r.err.find("lane direction truth reported matched recall% precision%"),
              std::string::npos)
        << r.err;
    // Lane 0 runs towards the camera and lanes 1 and 2 away. The spaces padding each lane number
    // and direction are part of what must match.
    for (const char* lane : {"\n   0   towards", "\n   1      away", "\n   2      away"}) {
        EXPECT_NE(r.err.find(lane), std::string::npos) << r.err;
    }
}

// The video arrives through cat on standard input. With --csv the rows go to the file, and
// standard output must stay empty.
TEST_F(ReferenceHost, ReadsStandardInputAndWritesTheRowsToAFile) {
    const auto r =
        RunIn(folder, "cat clip.y4m | " + kHost + " --scene clip.scene.xml --csv rows.csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(end_to_end::ReadText(folder / "rows.csv").rfind("frame,time_s,lane,", 0), 0u);
}

// 2 s at 25 frames per second is 50 frames, 25 of them analysed. With --video - the renderer
// streams the video into the pipe and still writes piped.scene.xml into the folder.
TEST_F(ReferenceHost, ReadsTheRendererFromAPipe) {
    const auto r = RunIn(folder, kRender +
                                     " --width 320 --height 240 --duration 2 --lanes 2 --out "
                                     "piped --video - | " +
                                     kHost + " --scene piped.scene.xml");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("50 frames, 25 analysed"), std::string::npos) << r.err;
}

// The test writes six flat grey 4:2:0 frames by hand. If the host read only the luma of each
// frame, the next FRAME marker would be out of place and the run would fail.
TEST_F(ReferenceHost, SkipsTheChromaOfColourVideo) {
    // Frames of 4:2:0 video carry half as much again after the luma plane.
    const std::string header = "YUV4MPEG2 W320 H240 F25:1 C420jpeg\n";
    {
        std::ofstream video(folder / "colour.y4m", std::ios::binary);
        video << header;
        // 320 * 240 * 3 / 2 = 115200 bytes per frame: 76800 of luma, then 38400 of chroma.
        const std::string frame(320 * 240 * 3 / 2, '\x60');
        for (int i = 0; i < 6; ++i) {
            video << "FRAME\n" << frame;
        }
    }
    // The 320x240 scene of the rendered clip matches the frames, so only the colour format differs
    // from the other tests.
    const auto r = RunIn(folder, kHost + " --scene clip.scene.xml --video colour.y4m");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Six frames read and three analysed shows that every frame was found past the chroma of the
    // one before.
    EXPECT_NE(r.err.find("6 frames, 3 analysed"), std::string::npos) << r.err;
}

// The engine ignores the directions and shares of lanes beyond the lane count, and so does the
// host's check of the file.
TEST_F(ReferenceHost, LeavesValuesBeyondTheLaneCountUnchecked) {
    // sed edits a copy of the three-lane scene, setting the fourth lane's direction to 2 and its
    // share to 50. Within the lane count both values would be refused, as the DirectionOf2 and
    // SharesSummingTo97 cases show.
    auto r = RunIn(folder,
                   "sed -e 's#<DIRECTION_4>0<#<DIRECTION_4>2<#' "
                   "-e 's#<LANE_WIDTH_4>0<#<LANE_WIDTH_4>50<#' clip.scene.xml >beyond.xml");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunIn(folder, kHost + " --scene beyond.xml --video clip.y4m");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// A video that ends before the engine's first report measures nothing; the host says so and
// still exits with 0. The report of frame 268 comes with frame 269.
TEST_F(ReferenceHost, SaysWhenTheVideoEndsBeforeTheEnginesFirstReport) {
    // Each case renders a clip of the given length and pipes it to the host. line is the whole
    // message expected on standard error, or empty when the message must be absent.
    const struct {
        const char* duration;
        const char* line;  // empty: none expected
    } cases[] = {
        {"10.76",
         "orvex_host: the video ended after 269 frames (10.76 s), before the engine's first "
         "report: it reports vehicles from frame 268 (10.72 s) on\n"},
        {"10.8", ""},
    };
    // 10.76 s at 25 frames per second is 269 frames, numbered 0 to 268, so frame 269, which brings
    // the report of frame 268, never comes. 10.8 s gives 270 frames, and so the report.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        const auto r =
            RunIn(folder, kRender + " --width 320 --height 240 --lanes 2 --duration " + c.duration +
                              " --out short --video - | " + kHost + " --scene short.scene.xml");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // For a case without a line, the search is for the part every such message shares, which
        // then must not be found.
        const std::string line = *c.line != '\0' ? c.line : "before the engine's first report";
        // One expectation covers both cases: whether the text was found must equal whether a line
        // is expected.
        EXPECT_EQ(r.err.find(line) != std::string::npos, *c.line != '\0') << r.err;
    }
}

// One way the host fails. prepare readies the folder, options follow the host's path on the
// command line, and message is a piece of standard error that must appear. In the cases given,
// usage errors exit with 2 and all others with 1.
struct Failure {
    const char* name;
    const char* prepare;  // shell commands run first in the scratch folder
    const char* options;
    int exitCode;
    const char* message;
};

// gtest prints a parameter through this overload, so a failing case shows its name instead of the
// struct's raw bytes.
void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

// Deriving from ReferenceHost means each case starts in a folder that already holds the rendered
// clip.
class HostFailures : public ReferenceHost, public ::testing::WithParamInterface<Failure> {};

TEST_P(HostFailures, ExplainWhatWentWrongAndExitNonZero) {
    const Failure& f = GetParam();
    // prepare runs through the shell in the folder. Cases with nothing to prepare pass "true",
    // which succeeds and does nothing.
    const auto prepared = RunIn(folder, f.prepare);
    ASSERT_EQ(prepared.exitCode, 0) << prepared.err;
    // options are passed through the shell, so a redirection such as </dev/null inside them takes
    // effect.
    const auto r = RunIn(folder, kHost + " " + f.options);
    EXPECT_EQ(r.exitCode, f.exitCode) << r.err;
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
}

// Each grey 320x240 frame is 6 + 76800 bytes after the 40-byte header. So 76846 bytes end right
// after frame 0, making JUNK sit where frame 1 must start. 200000 bytes stop inside frame 2, which
// spans bytes 153652 to 230458.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostFailures,
    ::testing::Values(
        Failure{"NoScene", "true", "--video clip.y4m", 2, "usage:"},
        Failure{"UnknownOption", "true", "--scene clip.scene.xml --speed 3", 2, "usage:"},
        Failure{"MissingVideo", "true", "--scene clip.scene.xml --video absent.y4m", 1,
                "cannot open absent.y4m"},
        Failure{"EmptyStream", "true", "--scene clip.scene.xml </dev/null", 1,
                "the video stream is empty"},
        Failure{"NotYuv4mpeg", "head -c 4000 clip.truth.csv >notvideo.y4m",
                "--scene clip.scene.xml --video notvideo.y4m", 1, "is not YUV4MPEG2"},
        Failure{"TenBitVideo", "printf 'YUV4MPEG2 W320 H240 F25:1 C420p10\\n' >deep.y4m",
                "--scene clip.scene.xml --video deep.y4m", 1, "unsupported colour format"},
        Failure{"NoFrameRate", "printf 'YUV4MPEG2 W320 H240 Cmono\\n' >norate.y4m",
                "--scene clip.scene.xml --video norate.y4m", 1, "no frame rate"},
        Failure{"TruncatedFrame", "head -c 200000 clip.y4m >cut.y4m",
                "--scene clip.scene.xml --video cut.y4m", 1,
                "the video stream breaks off inside frame 2"},
        Failure{"GarbageBetweenFrames",
                "head -c 76846 clip.y4m >bad.y4m && printf 'JUNK\\n' >>bad.y4m",
                "--scene clip.scene.xml --video bad.y4m", 1, "frame 1 does not start with FRAME"},
        Failure{"MissingEngine", "true",
                "--scene clip.scene.xml --video clip.y4m --engine ./absent.so", 1, "absent.so"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// A hand-written affixment file that breaks a rule: each refusal names the element and the rule,
// or what kept the file from being read. The rendered scene has three lanes, the first towards
// the camera, shares all 0 and its right edge from (319, 214) to (217, 49).
INSTANTIATE_TEST_SUITE_P(
    BrokenSceneFiles, HostFailures,
    ::testing::Values(
        Failure{"MissingFile", "true", "--scene absent.xml --video clip.y4m", 1,
                "cannot read absent.xml: No such file or directory"},
        Failure{"Folder", "mkdir folder.xml", "--scene folder.xml --video clip.y4m", 1,
                "cannot read folder.xml: Is a directory"},
        Failure{"NotXml", "echo '<AFFIXMENT><VERSION>1' >broken.xml",
                "--scene broken.xml --video clip.y4m", 1,
                "broken.xml is not an affixment file (XML with the root AFFIXMENT and a VERSION "
                "of 1)"},
        Failure{"WithoutVersion", "sed '/VERSION/d' clip.scene.xml >unversioned.xml",
                "--scene unversioned.xml --video clip.y4m", 1,
                "unversioned.xml is not an affixment file"},
        Failure{"WithoutLanes", "printf '<AFFIXMENT><VERSION>1</VERSION></AFFIXMENT>' >none.xml",
                "--scene none.xml --video clip.y4m", 1, "the scene has 0 lanes"},
        Failure{"DirectionOf2", "sed 's#<DIRECTION_2>0<#<DIRECTION_2>2<#' clip.scene.xml >d.xml",
                "--scene d.xml --video clip.y4m", 1,
                "DIRECTION_2 is 2: a lane's direction is 0 (away from the camera) or 1 (towards "
                "it)"},
        Failure{"SharesSummingTo97",
                "sed 's#<LANE_WIDTH_2>0<#<LANE_WIDTH_2>97<#' clip.scene.xml >w.xml",
                "--scene w.xml --video clip.y4m", 1,
                "LANE_WIDTH_1..LANE_WIDTH_3 give 0 + 97 + 0 = 97: the shares of the first LANES "
                "lanes are percentages (0 to 100) that sum to 100, or are all 0"},
        Failure{"ShareOutside0To100",
                "sed -e 's#<LANE_WIDTH_1>0<#<LANE_WIDTH_1>-3<#' "
                "-e 's#<LANE_WIDTH_2>0<#<LANE_WIDTH_2>103<#' clip.scene.xml >w.xml",
                "--scene w.xml --video clip.y4m", 1,
                "LANE_WIDTH_1..LANE_WIDTH_3 give -3 + 103 + 0 = 100: the shares"},
        Failure{"LevelRoadEdge",
                "sed 's#<RIGHT_ROAD_EDGE_Y2>49<#<RIGHT_ROAD_EDGE_Y2>214<#' clip.scene.xml >e.xml",
                "--scene e.xml --video clip.y4m", 1,
                "RIGHT_ROAD_EDGE_Y1 and RIGHT_ROAD_EDGE_Y2 are both 214: the two points of a road "
                "edge lie at different heights (y) in the picture"},
        Failure{"LargerThanFrames", "printf 'YUV4MPEG2 W160 H120 F25:1 Cmono\\n' >small.y4m",
                "--scene clip.scene.xml --video small.y4m", 1,
                "the scene does not fit 160x120 frames"},
        Failure{"NoTopView",
                "sed -E 's#<(IMAGE_[XY][1-4])>[0-9-]+<#<\\1>5<#' clip.scene.xml >flat.xml",
                "--scene flat.xml --video clip.y4m", 1,
                "ORVEX_Init answered 3: the reference points (IMAGE_*, EARTH_*) and the road edges "
                "(LEFT_ROAD_EDGE_*, RIGHT_ROAD_EDGE_*) give no top view of the road; see \"The "
                "affixment file\" in README.md"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

}  // namespace
