// The README's instructions, run as written: a user follows them to the letter, so every command
// the section on calibrating a camera shows must work, and the affixment file its reference shows
// must load as described. The wizard needs a display, so the rendered scene's own affixment file
// stands in for the one the tool would save.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

#include "orvex64.h"
#include "programs.h"
#include "rendered_clip.h"
#include "testing/support/affixment_files.h"

namespace {

using end_to_end::kHost;
using end_to_end::kRender;
using end_to_end::RunIn;

const std::string kSection = "## Calibrating a camera";
const std::string kResultsSection = "## Reading the results";
const std::string kFileSection = "## The affixment file";
const std::string kBuildFolder = "build/default/";

// The lines of one section of the README, without its heading.
std::string SectionText(const std::string& section) {
    std::ifstream readme(std::filesystem::path(ORVEX_SOURCE_DIR) / "README.md");
    std::string text, line;
    bool inSection = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == section;
        } else if (inSection) {
            text += line + "\n";
        }
    }
    return text;
}

// The fenced blocks of one language in one section of the README, without the list indent.
std::vector<std::string> SectionBlocks(const std::string& section, const std::string& language) {
    std::istringstream text(SectionText(section));
    std::vector<std::string> blocks;
    std::string line;
    bool inBlock = false;
    while (std::getline(text, line)) {
        const std::string code = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (code.rfind("```", 0) == 0) {
            inBlock = code == "```" + language;
            if (inBlock) {
                blocks.emplace_back();
            }
            continue;
        }
        if (inBlock) {
            blocks.back() += code + "\n";
        }
    }
    return blocks;
}

// Width and height from a PNG file's header chunk.
std::array<uint32_t, 2> PngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    const auto word = [&](int at) {
        return uint32_t{head[at]} << 24 | uint32_t{head[at + 1]} << 16 |
               uint32_t{head[at + 2]} << 8 | head[at + 3];
    };
    return {word(16), word(20)};
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

TEST(ReadmeCalibration, CommandsWorkAsWrittenOnACameraOfItsOwnSize) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const std::vector<std::string> blocks = SectionBlocks(kSection, "sh");
    ASSERT_EQ(blocks.size(), 5u) << "build, frame, median frame, tool and host";
    // The commands name the default preset's build; this test may run in another.
    const std::string buildFolder =
        std::filesystem::path(kHost).parent_path().parent_path().string() + "/";
    const std::regex builtFile(kBuildFolder + R"([\w/]+)");
    for (const std::string& block : blocks) {
        for (std::sregex_iterator it(block.begin(), block.end(), builtFile), end; it != end; ++it) {
            const std::string named = it->str();
            EXPECT_TRUE(std::filesystem::exists(buildFolder + named.substr(kBuildFolder.size())))
                << named;
        }
    }

    const std::filesystem::path folder = end_to_end::ScratchFolder();
    auto r = RunIn(folder, kRender +
                               " --width 352 --height 288 --duration 16 --lanes 2"
                               " --directions 1,0 --gap 2 --seed 5 --out camera --video - |"
                               " ffmpeg -nostdin -loglevel error -i - -c:v libx264 camera.mp4 &&"
                               " mv camera.scene.xml camera.xml");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The build and the tool are not run here: the test runs in a built tree, without a display.
    const auto run = [&](const std::string& block) {
        return RunIn(folder, "(" + Replaced(block, kBuildFolder, buildFolder) + ") </dev/null");
    };
    // Each way to take the picture keeps the camera's size.
    for (const std::string& block : {blocks[1], blocks[2]}) {
        std::filesystem::remove(folder / "camera.png");
        r = run(block);
        ASSERT_EQ(r.exitCode, 0) << block << r.err;
        EXPECT_EQ(PngSize(folder / "camera.png"), (std::array<uint32_t, 2>{352, 288})) << block;
    }
    r = run(blocks[4]);
    ASSERT_EQ(r.exitCode, 0) << blocks[4] << r.err;
    const std::string rows = end_to_end::ReadText(folder / "camera.csv");
    EXPECT_EQ(rows.rfind("frame,time_s,lane,kind,", 0), 0u) << rows;
    EXPECT_NE(rows.find(",vehicle,"), std::string::npos) << rows;
    std::filesystem::remove_all(folder);
}

// The section on reading the results names every column the host writes, so that the two
// cannot drift apart.
TEST(ReadmeResults, NamesEveryColumnOfTheHostsCsv) {
    const std::filesystem::path folder = end_to_end::ScratchFolder();
    const auto r = RunIn(folder, kRender + " --width 320 --height 240 --duration 1 --out clip &&" +
                                     " " + kHost + " --scene clip.scene.xml --video clip.y4m");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string section = SectionText(kResultsSection);
    ASSERT_FALSE(section.empty()) << "no section " << kResultsSection;
    std::istringstream header(r.out.substr(0, r.out.find('\n')));
    int columns = 0;
    for (std::string column; std::getline(header, column, ',');) {
        ++columns;
        EXPECT_NE(section.find("`" + column + "`"), std::string::npos) << column;
    }
    EXPECT_GT(columns, 1) << r.out;
    std::filesystem::remove_all(folder);
}

// The line of text around the first character where it differs from other.
std::string LineOfFirstDifference(const std::string& text, const std::string& other) {
    const size_t at = static_cast<size_t>(
        std::mismatch(text.begin(), text.end(), other.begin(), other.end()).first - text.begin());
    const size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
    return text.substr(start, text.find('\n', at) - start);
}

// The example file of the README's reference, written as the README shows it.
class ReadmeAffixmentFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder = end_to_end::ScratchFolder();
        const std::vector<std::string> blocks = SectionBlocks(kFileSection, "xml");
        ASSERT_FALSE(blocks.empty()) << "no xml block under " << kFileSection;
        example = blocks[0];
        std::ofstream(folder / "example.xml", std::ios::binary) << example;
        ASSERT_EQ(files.Load((folder / "example.xml").string(), scene, camera), "");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string example;
    testing_support::AffixmentFiles files;
    AffixmentScene scene{};
    AffixmentCamera camera{};
};

TEST_F(ReadmeAffixmentFile, TheExampleIsWhatTheWriterWritesWithoutByteOrderMarkAndCr) {
    ASSERT_EQ(files.Save((folder / "saved.xml").string(), scene, camera), "");
    std::ifstream in(folder / "saved.xml", std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    const std::string expected = "\xEF\xBB\xBF" + Replaced(example, "\n", "\r\n");
    EXPECT_TRUE(saved == expected)
        << "the writer writes:\n"
        << LineOfFirstDifference(saved, expected) << "\nthe README shows:\n"
        << LineOfFirstDifference(expected, saved);
}

TEST_F(ReadmeAffixmentFile, TheExampleCalibratesTheEngineToTheLanesAndGroundItDescribes) {
    ASSERT_EQ(scene.lanes, 4u);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_EQ(scene.direction[lane], 0u) << "lane " << lane + 1 << " runs away";
    }
    EXPECT_EQ((std::array<uint32_t, 4>{scene.laneWidth[0], scene.laneWidth[1], scene.laneWidth[2],
                                       scene.laneWidth[3]}),
              (std::array<uint32_t, 4>{23, 26, 26, 25}));
    const AffixmentCamera none{};
    EXPECT_EQ(std::memcmp(&camera, &none, sizeof camera), 0) << "camera values 0";

    ORVEX_InitParams params{};
    params.frameWidth = 640;
    params.frameHeight = 360;
    params.frameRate = 25;
    params.scene = scene;
    end_to_end::EngineHandle engine;
    ASSERT_EQ(ORVEX_Init(engine.get(), &params), ORVEX_OK);
    const auto toPlane = [&](AffixmentPoint p) {
        const ORVEX_Point in{p.x, p.y};
        ORVEX_Point out{};
        EXPECT_EQ(ORVEX_ScreenToPrj(engine.get(), &in, &out), ORVEX_OK);
        return out;
    };

    // The engine's plane: 64 columns per lane from the left edge, 8 rows per metre along the
    // road, its last row where the left edge leaves the picture's bottom row.
    constexpr int kPlaneWidth = 4 * 64;
    EXPECT_NEAR(toPlane(scene.leftRoadEdge[0]).x, 0, 1);
    EXPECT_NEAR(toPlane(scene.leftRoadEdge[1]).x, 0, 1);
    EXPECT_NEAR(toPlane(scene.rightRoadEdge[0]).x, kPlaneWidth, 1);
    const ORVEX_Point zoneStart{0, 191};
    ORVEX_Point picture{};
    ASSERT_EQ(ORVEX_PrjToScreen(engine.get(), &zoneStart, &picture), ORVEX_OK);
    EXPECT_EQ(picture.y, 359);

    // Points 1 and 4, and 2 and 3, are 18 m apart along the road; 1 and 2 lie on the lane
    // borders that the shares give (after 23 % and after 75 % of the road), within the few
    // centimetres of marking by hand.
    const ORVEX_Point p[4] = {toPlane(scene.image[0]), toPlane(scene.image[1]),
                              toPlane(scene.image[2]), toPlane(scene.image[3])};
    EXPECT_NEAR(p[0].y - p[3].y, 18 * 8, 1);
    EXPECT_NEAR(p[1].y - p[2].y, 18 * 8, 1);
    EXPECT_NEAR(p[0].x, 0.23 * kPlaneWidth, 2);
    EXPECT_NEAR(p[1].x, 0.75 * kPlaneWidth, 2);
}

}  // namespace
