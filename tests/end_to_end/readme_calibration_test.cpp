// The README's section on calibrating a camera, run as written: a user follows it to the letter,
// so every command it shows must work. The wizard needs a display, so the rendered scene's own
// affixment file stands in for the one the tool would save.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <regex>
#include <vector>

#include "programs.h"

namespace {

using end_to_end::kHost;
using end_to_end::kRender;
using end_to_end::RunIn;

const std::string kSection = "## Calibrating a camera";
const std::string kBuildFolder = "build/default/";

// The shell blocks of the README's section, without the list indent.
std::vector<std::string> SectionCommands() {
    std::ifstream readme(std::filesystem::path(ORVEX_SOURCE_DIR) / "README.md");
    std::vector<std::string> blocks;
    std::string line;
    bool inSection = false, inBlock = false;
    while (std::getline(readme, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == kSection;
            continue;
        }
        const std::string code = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        if (!inSection || code.rfind("```", 0) == 0) {
            inBlock = inSection && code == "```sh";
            if (inBlock) {
                blocks.emplace_back();
            }
            continue;
        }
        if (inBlock) {
            blocks.back() += (blocks.back().empty() ? "" : "\n") + code;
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
    const std::vector<std::string> blocks = SectionCommands();
    ASSERT_EQ(blocks.size(), 4u) << "build, frame, tool and host";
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
    for (const std::string& block : {blocks[1], blocks[3]}) {
        r = RunIn(folder, "(" + Replaced(block, kBuildFolder, buildFolder) + ") </dev/null");
        ASSERT_EQ(r.exitCode, 0) << block << r.err;
    }
    EXPECT_EQ(PngSize(folder / "camera.png"), (std::array<uint32_t, 2>{352, 288}));
    const std::string rows = end_to_end::ReadText(folder / "camera.csv");
    EXPECT_EQ(rows.rfind("frame,time_s,lane,kind,", 0), 0u) << rows;
    EXPECT_NE(rows.find(",vehicle,"), std::string::npos) << rows;
    std::filesystem::remove_all(folder);
}

}  // namespace
