// road_render: renders a road scene to PREFIX.y4m, PREFIX.scene.xml and PREFIX.truth.csv.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "testing/render/road_scene_renderer.h"
#include "testing/render/truth_csv.h"
#include "testing/support/affixment_files.h"
#include "testing/support/y4m_writer.h"

namespace {

// Printed to stdout for -h/--help, and to stderr whenever the arguments cannot be used.
constexpr const char* kUsage =
    "usage: road_render [--config FILE] [--KEY VALUE ...] --out PREFIX [--video PATH]\n"
    "Renders a straight road seen by a pinhole camera and writes PREFIX.scene.xml (affixment\n"
    "file of the scene), PREFIX.truth.csv (ground truth), then PREFIX.y4m (grey video; PATH\n"
    "instead when given, '-' for standard output).\n"
    "FILE holds 'KEY = VALUE' lines; options given later override it. Keys:\n"
    "  width height fps duration seed     frame size, frames per second, seconds, random seed\n"
    "  lanes lane_width directions        1..6 lanes, metres, per lane 0 away / 1 towards\n"
    "  camera_height focal_mm sensor_width_mm tilt pan camera_x\n"
    "                                     camera in metres, millimetres and degrees\n"
    "                                     (camera_height and focal_mm 0: chosen to show the\n"
    "                                     whole road in the monitored stretch)\n"
    "  night noise brightness             0/1, grey-level noise sigma, picture gain\n"
    "  body_detail                        0/1: panel lines and a dark underside on vehicles\n"
    "  speed gap mix                      km/h min,max; mean seconds between vehicles of a\n"
    "                                     lane (0: none); car,van,truck shares\n"
    "  stop stop_lanes                    start:duration,... seconds the stop lines hold\n"
    "                                     traffic; lanes they stand in (default all)\n"
    "  vehicle                            lane,entry_time,speed_kmh,car|van|truck[,against]\n"
    "                                     (repeatable; 'against' drives against the lane's\n"
    "                                     direction, and the truth gives its travel direction)\n";

// Runtime failures exit with status 1; usage errors exit with status 2.
int Fail(const std::string& message) {
    std::fprintf(stderr, "road_render: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    road_render::SceneConfig config;
    std::string prefix, videoPath, scenecal = "libscenecal64.so";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every argument other than help must be a "--" option followed by a value. A bare word,
        // or an option with no value after it, ends with the usage text.
        if (arg.rfind("--", 0) != 0 || i + 1 >= argc) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        const std::string value = argv[++i];
        std::string error;
        if (arg == "--out") {
            prefix = value;
        } else if (arg == "--config") {
            // Options are applied in command-line order. A --KEY given after --config overrides
            // the file, and a --config given later overrides earlier options.
            error = road_render::LoadSceneDescription(config, value);
        } else if (arg == "--video") {
            videoPath = value;
        } else if (arg == "--scenecal") {
            scenecal = value;
        } else {
            // The two dashes are stripped before the lookup, so "--lanes 3" sets the key "lanes".
            error = road_render::ApplySetting(config, arg.substr(2), value);
        }
        if (!error.empty()) {
            return Fail(error);
        }
    }
    // --out is the only required option, since every output path derives from it.
    if (prefix.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    std::string error;
    // Create validates the configuration and builds the geometry, traffic and background; on
    // failure it returns null and fills error.
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    if (!renderer) {
        return Fail(error);
    }
    testing_support::AffixmentFiles files(scenecal);
    // The affixment library must load before anything is written, so a failure leaves no partial
    // outputs.
    if (!files.Error().empty()) {
        return Fail(files.Error());
    }
    // The scene and the truth come first, so that a host reading the video from a pipe finds
    // them complete once the video starts.
    const auto& road = renderer->Geometry();
    error = files.Save(prefix + ".scene.xml", road.scene, road.cameraRecord);
    if (!error.empty()) {
        return Fail(error);
    }
    std::ofstream truth(prefix + ".truth.csv");
    road_render::WriteTruthCsv(truth, renderer->Vehicles());
    // Closing flushes the stream; checking its state afterwards also catches write and flush
    // failures.
    truth.close();
    if (!truth) {
        return Fail("cannot write " + prefix + ".truth.csv");
    }

    testing_support::Y4mWriter video;
    error = video.Open(videoPath.empty() ? prefix + ".y4m" : videoPath, config.width, config.height,
                       config.fps);
    // One buffer is reused for every frame, since Render overwrites all of its bytes.
    std::vector<uint8_t> frame(renderer->FrameBytes());
    // A failed Open leaves error set, so no frame is rendered; otherwise the loop stops at the
    // first failed write.
    for (int i = 0; error.empty() && i < renderer->FrameCount(); ++i) {
        renderer->Render(i, frame.data());
        error = video.WriteFrame(frame.data());
    }
    if (error.empty()) {
        // Close runs only after every write has succeeded, and its own error is reported too.
        error = video.Close();
    }
    return error.empty() ? 0 : Fail(error);
}
