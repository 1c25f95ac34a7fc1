// What a rendered road scene shows: camera, road, traffic, light. Read from "key = value" lines
// and from command-line options of the same names ("--key value").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace road_render {

enum class VehicleType { Car, Van, Truck };

struct ExplicitVehicle {
    int lane;
    double entryTime;  // seconds at which it enters the view
    double speedKmh;
    VehicleType type;
    bool against = false;  // drives against the lane's direction
};

struct StopPhase {
    double start, duration;  // seconds: the stop lines hold traffic during this time
};

struct SceneConfig {
    int width = 640, height = 480, fps = 25;
    double duration = 10;  // seconds
    uint64_t seed = 1;

    int lanes = 2;
    double laneWidth = 3.5;
    std::vector<int> directions;  // per lane; empty: left half towards the camera, rest away

    double cameraHeight = 0;  // 0: high enough to see the whole road with a moderate lens
    double focalMm = 0;  // 0: the longest lens that still shows the whole road width near the zone
    double sensorWidthMm = 6.4;
    double tiltDegrees = 20;
    double panDegrees = 0;
    double cameraLateral = 0;

    bool night = false;
    // Vehicles carry panel lines and a dark underside, edges all along their bodies as real ones
    // show; without them they are flat boxes with edges only at their outline.
    bool bodyDetail = false;
    double noise = 2;       // standard deviation in grey levels
    double brightness = 1;  // gain on the whole picture

    double minSpeed = 40, maxSpeed = 90;  // km/h of the random traffic
    double meanGap = 4;               // seconds between vehicles of a lane; 0: no random traffic
    double mix[3] = {0.7, 0.2, 0.1};  // shares of cars, vans, trucks
    std::vector<StopPhase> stops;
    std::vector<int> stopLanes;  // empty: every lane
    std::vector<ExplicitVehicle> vehicles;

    int FrameCount() const { return static_cast<int>(duration * fps + 0.5); }
    int Direction(int lane) const;
    double CameraHeight() const;
};

// Applies one setting; returns an error text, empty on success.
std::string ApplySetting(SceneConfig& config, const std::string& key, const std::string& value);
// Reads "key = value" lines ('#' starts a comment); returns an error text, empty on success.
std::string LoadSceneDescription(SceneConfig& config, const std::string& path);
// Checks the whole configuration; returns an error text, empty when it can be rendered.
std::string ValidateConfig(const SceneConfig& config);

}  // namespace road_render
