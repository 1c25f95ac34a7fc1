/*
 * Turns "key = value" text from the command line or from scene files into a SceneConfig. Files may
 * hold # comments and blank lines. Both paths go through ApplySetting, which checks only syntax.
 * ValidateConfig must be called afterwards to check ranges and cross-field rules. The file also
 * supplies defaults for lane directions and camera height when none are given.
 */
#include "testing/render/scene_config.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace road_render {
namespace {

// Stripping \r as well lets files with CRLF line ends parse; a blank string gives an empty one.
std::string Trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) {
        return {};
    }
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// Each part is trimmed. Because of how getline works, "a," gives just ["a"], ",a" gives ["", "a"],
// and an empty string gives no parts.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(s);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(Trim(part));
    }
    return parts;
}

bool ParseNumber(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars must consume the whole text, so trailing characters, leading spaces or a '+' sign
    // reject the value; an empty text is rejected as well.
    return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseInt(const std::string& text, int& out) {
    double value;
    // Integers are read as numbers and must be whole: "3.0" and "1e2" pass, "3.5" fails.
    if (!ParseNumber(text, value) || value != static_cast<int>(value)) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

bool ParseNumbers(const std::string& text, std::vector<double>& out) {
    out.clear();
    for (const std::string& part : Split(text, ',')) {
        double value;
        if (!ParseNumber(part, value)) {
            return false;
        }
        out.push_back(value);
    }
    // An empty list counts as a failure.
    return !out.empty();
}

bool ParseInts(const std::string& text, std::vector<int>& out) {
    out.clear();
    for (const std::string& part : Split(text, ',')) {
        int value;
        if (!ParseInt(part, value)) {
            return false;
        }
        out.push_back(value);
    }
    return !out.empty();
}

bool ParseType(const std::string& text, VehicleType& type) {
    if (text == "car") {
        type = VehicleType::Car;
    } else if (text == "van") {
        type = VehicleType::Van;
    } else if (text == "truck") {
        type = VehicleType::Truck;
    } else {
        return false;
    }
    return true;
}

// "lane,entry time,speed,type[,against]", for example "0,1.5,60,car" or "2,3,50,van,against".
bool ParseVehicle(const std::string& text, ExplicitVehicle& vehicle) {
    const std::vector<std::string> parts = Split(text, ',');
    // Exactly four fields, or five when the fifth is "against".
    if (parts.size() != 4 && !(parts.size() == 5 && parts[4] == "against")) {
        return false;
    }
    vehicle.against = parts.size() == 5;
    // Parsing stops at the first bad field and may leave the vehicle partly filled; the caller
    // keeps it only on success.
    return ParseInt(parts[0], vehicle.lane) && ParseNumber(parts[1], vehicle.entryTime) &&
           ParseNumber(parts[2], vehicle.speedKmh) && ParseType(parts[3], vehicle.type);
}

// "start:duration[,start:duration...]" in seconds.
bool ParseStops(const std::string& text, std::vector<StopPhase>& stops) {
    stops.clear();
    for (const std::string& part : Split(text, ',')) {
        const auto colon = part.find(':');
        StopPhase phase;
        // Each part needs a colon; "5:10" gives start 5 and duration 10. An empty value yields no
        // parts, so it is accepted and clears the stops.
        if (colon == std::string::npos || !ParseNumber(part.substr(0, colon), phase.start) ||
            !ParseNumber(part.substr(colon + 1), phase.duration)) {
            return false;
        }
        stops.push_back(phase);
    }
    return true;
}

}  // namespace

// A listed direction wins. Unlisted lanes default to 1 (towards the camera) for the first lanes /
// 2 lanes, rounded down, and 0 for the rest; for example, with 3 lanes, lane 0 comes towards the
// camera and lanes 1 and 2 go away.
int SceneConfig::Direction(int lane) const {
    if (lane < static_cast<int>(directions.size())) {
        return directions[lane];
    }
    return lane < lanes / 2 ? 1 : 0;
}

// A height of zero or less is replaced by one chosen from the lane count: 8 m up to 3 lanes, 10 m
// for 4, 12 m beyond.
double SceneConfig::CameraHeight() const {
    if (cameraHeight > 0) {
        return cameraHeight;
    }
    return lanes <= 3 ? 8 : lanes == 4 ? 10 : 12;
}

std::string ApplySetting(SceneConfig& c, const std::string& key, const std::string& value) {
    std::vector<double> numbers;
    // The seed is read as a number, so it must not be negative, and any fraction is dropped by the
    // cast.
    double seed = 0;
    bool ok = true;
    if (key == "width") {
        ok = ParseInt(value, c.width);
    } else if (key == "height") {
        ok = ParseInt(value, c.height);
    } else if (key == "fps") {
        ok = ParseInt(value, c.fps);
    } else if (key == "duration") {
        ok = ParseNumber(value, c.duration);
    } else if (key == "seed") {
        ok = ParseNumber(value, seed) && seed >= 0;
        c.seed = static_cast<uint64_t>(seed);
    } else if (key == "lanes") {
        ok = ParseInt(value, c.lanes);
    } else if (key == "lane_width") {
        ok = ParseNumber(value, c.laneWidth);
    } else if (key == "directions") {
        ok = ParseInts(value, c.directions);
    } else if (key == "camera_height") {
        ok = ParseNumber(value, c.cameraHeight);
    } else if (key == "focal_mm") {
        ok = ParseNumber(value, c.focalMm);
    } else if (key == "sensor_width_mm") {
        ok = ParseNumber(value, c.sensorWidthMm);
    } else if (key == "tilt") {
        ok = ParseNumber(value, c.tiltDegrees);
    } else if (key == "pan") {
        ok = ParseNumber(value, c.panDegrees);
    } else if (key == "camera_x") {
        ok = ParseNumber(value, c.cameraLateral);
    } else if (key == "night") {
        int night = 0;
        // Any non-zero integer turns the switch on.
        ok = ParseInt(value, night);
        c.night = night != 0;
    } else if (key == "body_detail") {
        int detail = 0;
        ok = ParseInt(value, detail);
        c.bodyDetail = detail != 0;
    } else if (key == "noise") {
        ok = ParseNumber(value, c.noise);
    } else if (key == "brightness") {
        ok = ParseNumber(value, c.brightness);
    } else if (key == "speed") {
        // One or two numbers are accepted. One number sets both bounds, so "60" gives 60..60,
        // while "40,80" gives 40..80.
        ok = ParseNumbers(value, numbers) && numbers.size() <= 2;
        if (ok) {
            c.minSpeed = numbers.front();
            c.maxSpeed = numbers.back();
        }
    } else if (key == "gap") {
        ok = ParseNumber(value, c.meanGap);
    } else if (key == "mix") {
        // The shares are car, van and truck, in that order, and are written only when all three
        // parse.
        ok = ParseNumbers(value, numbers) && numbers.size() == 3;
        for (int i = 0; ok && i < 3; ++i) {
            c.mix[i] = numbers[i];
        }
    } else if (key == "stop") {
        ok = ParseStops(value, c.stops);
    } else if (key == "stop_lanes") {
        ok = ParseInts(value, c.stopLanes);
    } else if (key == "vehicle") {
        // Each vehicle setting appends, so repeated keys accumulate. The list settings
        // (directions, stop, stop_lanes) replace their lists instead.
        ExplicitVehicle vehicle;
        ok = ParseVehicle(value, vehicle);
        if (ok) {
            c.vehicles.push_back(vehicle);
        }
    } else {
        // Unknown keys fail at once; known keys are checked here only for syntax.
        return "unknown setting '" + key + "'";
    }
    return ok ? std::string() : "bad value '" + value + "' for '" + key + "'";
}

std::string LoadSceneDescription(SceneConfig& config, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return "cannot open scene description " + path;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Everything from '#' on is dropped, the rest is trimmed, and blank lines are skipped.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) {
            continue;
        }
        // The split is at the first '=', so "a = b = c" sets key "a" to "b = c".
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            // Errors carry the path and a 1-based line number. The first error stops loading, but
            // settings already applied stay in the config.
            return path + ":" + std::to_string(number) + ": expected key = value";
        }
        const std::string error =
            ApplySetting(config, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
        if (!error.empty()) {
            return path + ":" + std::to_string(number) + ": " + error;
        }
    }
    return {};
}

std::string ValidateConfig(const SceneConfig& c) {
    if (c.width < 64 || c.height < 48 || c.width > 8192 || c.height > 8192) {
        return "frame size must lie within 64x48 .. 8192x8192";
    }
    if (c.fps < 1 || c.fps > 240) {
        return "fps must lie within 1..240";
    }
    if (c.duration <= 0 || c.FrameCount() < 1) {
        return "duration must give at least one frame";
    }
    if (c.lanes < 1 || c.lanes > 6) {
        return "lanes must lie within 1..6";
    }
    for (int lane = 0; lane < c.lanes; ++lane) {
        // This checks both the listed and the defaulted directions, but only for existing lanes;
        // extra entries are not checked.
        if (c.Direction(lane) != 0 && c.Direction(lane) != 1) {
            return "directions must be 0 (away) or 1 (towards the camera)";
        }
    }
    if (c.laneWidth < 2 || c.laneWidth > 6) {
        return "lane_width must lie within 2..6 m";
    }
    // A camera height of 0 means it is chosen later, so only non-zero heights are range-checked,
    // while the tilt is always checked.
    if ((c.cameraHeight != 0 && (c.cameraHeight < 2 || c.cameraHeight > 50)) || c.tiltDegrees < 3 ||
        c.tiltDegrees > 80) {
        return "camera_height must be 0 (chosen) or lie within 2..50 m, tilt within 3..80 degrees";
    }
    // A focal_mm of 0 is allowed and means the focal length is chosen to fit the road.
    if (c.focalMm < 0 || c.sensorWidthMm <= 0 || c.panDegrees < -30 || c.panDegrees > 30) {
        return "focal_mm must not be negative, sensor_width_mm must be positive, pan within +-30";
    }
    // The random speed range is 5..250 km/h. A gap of 0 is allowed; the usage text says it means
    // no random vehicles.
    if (c.minSpeed < 5 || c.maxSpeed < c.minSpeed || c.maxSpeed > 250 || c.meanGap < 0) {
        return "speed must lie within 5..250 km/h (min,max) and gap must not be negative";
    }
    // The shares are weights: they need not sum to 1, but at least one must be positive.
    if (c.mix[0] < 0 || c.mix[1] < 0 || c.mix[2] < 0 || c.mix[0] + c.mix[1] + c.mix[2] <= 0) {
        return "mix needs non-negative shares that are not all 0";
    }
    if (c.noise < 0 || c.noise > 50 || c.brightness < 0 || c.brightness > 10) {
        return "noise must lie within 0..50 and brightness within 0..10";
    }
    for (int lane : c.stopLanes) {
        if (lane < 0 || lane >= c.lanes) {
            return "stop_lanes names a lane that does not exist";
        }
    }
    for (const ExplicitVehicle& v : c.vehicles) {
        // Explicit vehicles may be as slow as 1 km/h, below the 5 km/h floor of random traffic.
        if (v.lane < 0 || v.lane >= c.lanes || v.speedKmh < 1 || v.speedKmh > 250) {
            return "a vehicle has a lane that does not exist or a speed outside 1..250 km/h";
        }
    }
    return {};
}

}  // namespace road_render
