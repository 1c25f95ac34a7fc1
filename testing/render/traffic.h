// The traffic of a scene: vehicles entering each lane, following each other, stopping at the
// stop lines while these hold traffic, and the ground truth of what they did.
#pragma once

#include <vector>

#include "testing/render/road_geometry.h"
#include "testing/render/scene_config.h"

namespace road_render {

struct TimeInterval {
    double start, end;  // seconds
};

struct Vehicle {
    int id = 0;
    int lane = 0;
    int direction = 0;  // 0 away from the camera, 1 towards it
    VehicleType type = VehicleType::Car;
    double length = 0, width = 0, height = 0;  // metres
    double lateralOffset = 0;                  // metres from the lane centre
    double albedo = 0.5;
    double desiredSpeed = 0;  // m/s
    double entryTime = 0;     // seconds; may be negative for traffic already on the road
    // Seconds at which the vehicle's centre passes the middle of the monitored stretch, and its
    // speed then; negative time when that does not happen within the clip.
    double middleTime = -1, middleSpeedKmh = 0;
    std::vector<TimeInterval> stops;  // standing still within the clip
    int firstFrame = 0;               // frame of front[0]
    std::vector<float> front;         // world y of the front bumper, one per frame from firstFrame

    bool InFrame(int frame) const {
        return frame >= firstFrame && frame - firstFrame < static_cast<int>(front.size());
    }
    // World y range of the body in a frame where it is on the road.
    void Extent(int frame, double& nearY, double& farY) const;
};

std::vector<Vehicle> SimulateTraffic(const SceneConfig& config, const RoadGeometry& road);

}  // namespace road_render
