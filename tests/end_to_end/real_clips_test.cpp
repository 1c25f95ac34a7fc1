// The reference host on the real clips kept next to the repository (../shared/data/real, or
// the folder named by ORVEX_REAL_CLIPS), converted with ffmpeg; skipped where they are absent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "programs.h"

namespace {

// The folder of real clips is ORVEX_REAL_CLIPS when that variable is set and not empty. Otherwise
// it is the shared data folder next to the source tree, reached through "..", so the returned path
// is not normalised.
std::filesystem::path RealClipFolder() {
    const char* chosen = std::getenv("ORVEX_REAL_CLIPS");
    if (chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return std::filesystem::path(ORVEX_SOURCE_DIR) / ".." / "shared" / "data" / "real";
}

// One real clip. name is the stem of both its video (name.orig.mp4) and its scene
// (name.scene.xml), and lanes is the lane count whose last lane must show in the host's totals.
struct Clip {
    const char* name;
    int lanes;
};

class RealClips : public ::testing::TestWithParam<Clip> {};

// ffmpeg decodes the clip to grey YUV4MPEG2 on its standard output. The host reads that as its
// video because no --video is given, and --csv keeps the rows off standard output, so the per-lane
// totals are left on standard error.
TEST_P(RealClips, RunThroughTheHostFromAnFfmpegPipe) {
    const std::filesystem::path folder = RealClipFolder();
    const std::string name = GetParam().name;
    const std::filesystem::path clip = folder / (name + ".orig.mp4");
    const std::filesystem::path scene = folder / (name + ".scene.xml");
    if (!std::filesystem::exists(clip) || !std::filesystem::exists(scene)) {
        GTEST_SKIP() << "no real clip at " << clip;
    }
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    const std::filesystem::path scratch = end_to_end::ScratchFolder();
    // 300 frames take the engine past the start of its tracker.
    const auto r = end_to_end::RunIn(
        scratch, "ffmpeg -nostdin -loglevel error -i '" + clip.string() +
                     "' -frames:v 300 -pix_fmt gray -f yuv4mpegpipe - | " + end_to_end::kHost +
                     " --scene '" + scene.string() + "' --csv rows.csv");
    // The scratch folder goes before the assertions, because a failed ASSERT returns at once and
    // would leave the folder behind.
    std::filesystem::remove_all(scratch);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("300 frames, 150 analysed"), std::string::npos) << r.err;
    // Totals rows number lanes from 0 and start with three spaces on a new line, so a clip of 3
    // lanes must show the row "\n   2 ".
    EXPECT_NE(r.err.find("\n   " + std::to_string(GetParam().lanes - 1) + " "), std::string::npos)
        << r.err;
}

// Each instance is named after its clip's name, so a skipped or failing clip shows by name.
INSTANTIATE_TEST_SUITE_P(Clips, RealClips,
                         ::testing::Values(Clip{"highway_approaching", 3},
                                           Clip{"cctv_arterial_receding", 4}),
                         [](const ::testing::TestParamInfo<Clip>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
