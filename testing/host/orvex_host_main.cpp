// orvex_host: the reference host. Loads the engine and an affixment file, feeds the engine
// grey YUV4MPEG2 video and writes what it reports as CSV, with per-lane totals at the end.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testing/host/engine_library.h"
#include "testing/host/lane_log.h"
#include "testing/host/scene_checks.h"
#include "testing/score/truth_score.h"
#include "testing/support/affixment_files.h"
#include "testing/support/y4m_reader.h"

namespace {

constexpr const char* kUsage =
    "usage: orvex_host --scene FILE [--video FILE] [--csv FILE] [--truth FILE]\n"
    "                  [--window SECONDS] [--matches FILE] [--engine LIBRARY]\n"
    "                  [--scenecal LIBRARY]\n"
    "Runs the engine on grey YUV4MPEG2 video (FILE or '-' for standard input, the default):\n"
    "  ffmpeg -i clip.mp4 -pix_fmt gray -f yuv4mpegpipe - | orvex_host --scene scene.xml\n"
    "--scene   affixment file of the camera's scene (read by libscenecal64.so)\n"
    "--csv     where the CSV rows go (default standard output): one per reported vehicle and\n"
    "          per change of presence or of a region of stopped vehicles\n"
    "--truth   ground truth of a rendered scene: the reported vehicles are matched one to\n"
    "          one to the truth's vehicles of their lane and scored per lane\n"
    "--window  seconds between a report and the middle time of the truth vehicle it may\n"
    "          match (default 3)\n"
    "--matches where each truth vehicle and its matched report are listed, with the reports\n"
    "          that match none\n"
    "Per-lane totals and progress go to standard error.\n";

// What the engine still refuses once the scene's rules are checked: its geometry.
constexpr const char* kNoTopView =
    "the reference points (IMAGE_*, EARTH_*) and the road edges (LEFT_ROAD_EDGE_*, "
    "RIGHT_ROAD_EDGE_*) give no top view of the road; see \"The affixment file\" in README.md";

// Prints the message after the program's name and returns exit status 1, so main can return the
// result directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "orvex_host: %s\n", message.c_str());
    return 1;
}

// Defaults: video from standard input, CSV to standard output, a 3 second matching window, and
// both libraries given by bare file name.
struct Options {
    std::string scene, video = "-", csv, truth, matches;
    double window = 3;
    std::string engine = "liborvex64.so", scenecal = "libscenecal64.so";
};

// Every option takes a value, so arguments are read in pairs. It fails on a trailing option with
// no value, on an unknown option, on a bad --window, or when --scene is absent.
bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--scene") {
            o.scene = value;
        } else if (arg == "--video") {
            o.video = value;
        } else if (arg == "--csv") {
            o.csv = value;
        } else if (arg == "--truth") {
            o.truth = value;
        } else if (arg == "--matches") {
            o.matches = value;
        } else if (arg == "--window") {
            char* end = nullptr;
            o.window = std::strtod(value.c_str(), &end);
            // This rejects empty or partly numeric text, because end must reach the terminator
            // (for example "2.5s" stops at 's'). It also rejects zero, negatives and NaN, since
            // !(x > 0) holds for NaN.
            if (end == value.c_str() || *end != '\0' || !(o.window > 0)) {
                return false;
            }
        } else if (arg == "--engine") {
            o.engine = value;
        } else if (arg == "--scenecal") {
            o.scenecal = value;
        } else {
            return false;
        }
    }
    return !o.scene.empty();
}

void PrintSummary(const AffixmentScene& scene, const std::vector<orvex_host::LaneTotals>& lanes) {
    // A lane with no vehicles shows means of 0 instead of dividing by zero.
    const auto mean = [](double sum, int count) { return count > 0 ? sum / count : 0.0; };
    std::fprintf(stderr, "lane direction vehicles mean_kmh mean_m stops\n");
    for (size_t i = 0; i < lanes.size(); ++i) {
        const orvex_host::LaneTotals& t = lanes[i];
        // A direction of 1 prints as towards; any other value prints as away.
        std::fprintf(stderr, "%4zu %9s %8d %8.1f %6.1f %5d\n", i,
                     scene.direction[i] == 1 ? "towards" : "away", t.vehicles,
                     mean(t.speedSum, t.vehicles), mean(t.lengthSum, t.vehicles), t.stops);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    // Help is given only when -h or --help is the sole argument. Anywhere else it counts as an
    // unknown option, so usage goes to standard error with status 2.
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // The stream header comes first: a renderer writing into the pipe has finished the scene
    // file by the time it starts the video.
    testing_support::Y4mReader video;
    if (!video.Open(options.video)) {
        return Fail(video.Error());
    }
    // Both are value-initialised, so any field the load leaves unset reads as zero.
    AffixmentScene scene{};
    AffixmentCamera camera{};
    testing_support::AffixmentFiles files(options.scenecal);
    std::string error = files.Load(options.scene, scene, camera);
    if (!error.empty()) {
        return Fail(error);
    }
    // The scene's rules are checked against the video's real frame size, before the engine library
    // is even opened.
    error = orvex_host::CheckScene(scene, video.Width(), video.Height());
    if (!error.empty()) {
        return Fail(error);
    }
    orvex_host::EngineLibrary engine(options.engine);
    if (!engine.error.empty()) {
        return Fail(engine.error);
    }
    std::FILE* csv = stdout;
    // The assignment sits inside the condition, so csv stays stdout when --csv is absent.
    if (!options.csv.empty() && (csv = std::fopen(options.csv.c_str(), "w")) == nullptr) {
        return Fail("cannot write " + options.csv + ": " + std::strerror(errno));
    }

    ORVEX_InitParams params{};
    params.frameWidth = video.Width();
    params.frameHeight = video.Height();
    params.frameRate = video.FrameRate();
    params.scene = scene;
    int32_t handle = 0;
    int32_t code = engine.create(&handle);
    if (code != ORVEX_OK) {
        return Fail("ORVEX_Create answered " + std::to_string(code) + ": " +
                    orvex_host::EngineCodeText(code));
    }
    code = engine.init(handle, &params);
    if (code != ORVEX_OK) {
        // Once the handle exists, it is destroyed before every later return.
        engine.destroy(handle);
        return Fail("ORVEX_Init answered " + std::to_string(code) + ": " +
                    (code == ORVEX_ERR_PARAMS ? kNoTopView : orvex_host::EngineCodeText(code)));
    }

    // The time base comes from the exact numerator and denominator; for example, 30000/1001 gives
    // about 29.97. All CSV times and score windows use it.
    const double fps = double(video.FrameRateNumerator()) / video.FrameRateDenominator();
    orvex_host::LaneLog log(csv, static_cast<int>(scene.lanes), fps);
    log.WriteHeader();
    std::vector<uint8_t> frame(static_cast<size_t>(video.Width()) * video.Height());
    // Six records, the most lanes CheckScene admits.
    ORVEX_LaneResult records[6];
    // Progress is shown only when standard error is a terminal, so a redirected log gets no
    // carriage-return lines.
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    long call = 0;
    testing_support::Y4mReader::Status status;
    while ((status = video.ReadFrame(frame.data())) == testing_support::Y4mReader::Status::Frame) {
        code = engine.processFrame(handle, frame.data(), records);
        if (code != ORVEX_OK) {
            engine.destroy(handle);
            return Fail("ORVEX_ProcessFrame answered " + std::to_string(code) + " at frame " +
                        std::to_string(call) + ": " + orvex_host::EngineCodeText(code));
        }
        // Calls come in pairs, and only odd calls report, each describing the frame of the call
        // before it. Call 1 records frame 0, call 3 records frame 2, and the even calls' zero
        // records are dropped.
        if (call % 2 == 1) {
            log.Record(call - 1, records);
        }
        ++call;
        if (showProgress && call % 100 == 0) {
            // The carriage return overwrites the same line, updated every 100 calls.
            std::fprintf(stderr, "\rframe %ld (%.1f s)", call, call / fps);
        }
    }
    // The line is ended only if at least one progress line was printed.
    if (showProgress && call >= 100) {
        std::fputc('\n', stderr);
    }
    engine.destroy(handle);
    // A file is closed while stdout is flushed. Either failing means some rows may not have been
    // written.
    if (csv != stdout ? std::fclose(csv) != 0 : std::fflush(csv) != 0) {
        return Fail("cannot finish writing the CSV rows");
    }
    // A read error is reported only after the CSV is finished, so the rows written up to the error
    // are kept.
    if (status == testing_support::Y4mReader::Status::Error) {
        return Fail(video.Error());
    }

    std::vector<truth_score::TruthVehicle> truth;
    if (!options.truth.empty()) {
        error = truth_score::ReadTruthCsv(options.truth, truth);
        if (!error.empty()) {
            return Fail(error);
        }
    }
    // Analysed frames are calls divided by two; for example, 101 calls give 50, since an unpaired
    // last frame gets no report.
    std::fprintf(stderr, "%ld frames, %ld analysed\n", call, call / 2);
    PrintSummary(scene, log.Totals());
    // The engine reports a frame with the frame after it: its first report needs one frame more.
    if (call <= truth_score::kFirstReportedFrame + 1) {
        std::fprintf(stderr,
                     "orvex_host: the video ended after %ld frames (%.2f s), before the engine's "
                     "first report: it reports vehicles from frame %d (%.2f s) on\n",
                     call, call / fps, truth_score::kFirstReportedFrame,
                     truth_score::kFirstReportedFrame / fps);
    }
    if (!options.truth.empty()) {
        // The directions of the first lanes are copied into a vector, the form the scoring
        // functions take.
        const std::vector<int> directions(scene.direction, scene.direction + scene.lanes);
        truth_score::ScoreWindow window;
        window.matchSeconds = options.window;
        window.firstReport = truth_score::kFirstReportedFrame / fps;
        // The clip's end in seconds, from the number of frames fed.
        window.clipEnd = call / fps;
        const truth_score::Score score =
            truth_score::ScoreReports(truth, log.Reports(), directions, window);
        truth_score::PrintScore(stderr, score, directions, window);
        if (!options.matches.empty()) {
            std::FILE* list = std::fopen(options.matches.c_str(), "w");
            if (list == nullptr) {
                return Fail("cannot write " + options.matches + ": " + std::strerror(errno));
            }
            truth_score::PrintMatches(list, score, truth, log.Reports());
            std::fclose(list);
        }
    }
    return 0;
}
