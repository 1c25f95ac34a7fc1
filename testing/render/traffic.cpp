#include "testing/render/traffic.h"

#include <algorithm>
#include <cmath>

#include "testing/render/random.h"

namespace road_render {
namespace {

constexpr double kComfortBraking = 3;  // m/s^2
constexpr double kHardBraking = 6;
constexpr double kAcceleration = 1.5;
constexpr double kStandstillGap = 2;   // metres between queued vehicles
constexpr double kReaction = 0.8;      // seconds of distance kept at speed
constexpr double kStoppedBelow = 0.3;  // m/s
constexpr double kMovingAbove = 1.0;   // m/s: slower leaders let a queue close up
constexpr double kStandingMerge = 1;   // seconds between two stops that make them one
constexpr double kBehindCamera = 8;    // metres behind the camera's foot where paths begin or end
constexpr double kBeyondZone = 80;     // metres beyond the zone where paths begin or end

struct Dimensions {
    double length, width, height;
};

Dimensions BaseDimensions(VehicleType type) {
    switch (type) {
        case VehicleType::Van:
            return {5.4, 2.0, 2.3};
        case VehicleType::Truck:
            return {12.0, 2.5, 3.6};
        case VehicleType::Car:
            break;
    }
    return {4.4, 1.8, 1.45};
}

Vehicle MakeVehicle(Random& random, int lane, int direction, VehicleType type, double speedKmh,
                    double entryTime) {
    const Dimensions d = BaseDimensions(type);
    Vehicle v;
    v.lane = lane;
    v.direction = direction;
    v.type = type;
    v.length = d.length * random.Uniform(0.93, 1.07);
    v.width = d.width * random.Uniform(0.95, 1.05);
    v.height = d.height * random.Uniform(0.95, 1.05);
    v.lateralOffset = random.Uniform(-0.2, 0.2);
    v.albedo = random.Uniform(0.12, 0.9);
    v.desiredSpeed = speedKmh / 3.6;
    v.entryTime = entryTime;
    return v;
}

VehicleType PickType(Random& random, const double mix[3]) {
    const double pick = random.Uniform() * (mix[0] + mix[1] + mix[2]);
    if (pick < mix[0]) {
        return VehicleType::Car;
    }
    return pick < mix[0] + mix[1] ? VehicleType::Van : VehicleType::Truck;
}

// A lane's vehicles travel along a path: distance p of the front bumper from the path start.
struct LanePath {
    int direction;
    double startY, length, stopLine, middle;  // middle: where the centre passes the zone middle

    double FrontY(double p) const { return direction == 0 ? startY + p : startY - p; }
};

LanePath MakePath(int direction, const RoadGeometry& road) {
    LanePath path{};
    path.direction = direction;
    const double nearY = -kBehindCamera, farY = road.zoneEnd + kBeyondZone;
    path.length = farY - nearY;
    if (direction == 0) {
        path.startY = nearY;
        path.stopLine = road.zoneEnd - 2 - nearY;
        path.middle = road.ZoneMiddle() - nearY;
    } else {
        path.startY = farY;
        path.stopLine = farY - (road.zoneStart + 2);
        path.middle = farY - road.ZoneMiddle();
    }
    return path;
}

struct Moving {
    int index;  // into the vehicle list
    double p, v;
    bool stopped;
};

bool StopLineHolds(const SceneConfig& c, int lane, double t) {
    if (!c.stopLanes.empty() &&
        std::find(c.stopLanes.begin(), c.stopLanes.end(), lane) == c.stopLanes.end()) {
        return false;
    }
    for (const StopPhase& phase : c.stops) {
        if (t >= phase.start && t < phase.start + phase.duration) {
            return true;
        }
    }
    return false;
}

// One time step of a lane, leader first.
void StepLane(const SceneConfig& c, int lane, const LanePath& path, double t, double dt,
              std::vector<Vehicle>& vehicles, std::vector<Moving>& queue, double clipEnd) {
    const bool red = StopLineHolds(c, lane, t);
    for (size_t k = 0; k < queue.size(); ++k) {
        Moving& m = queue[k];
        Vehicle& vehicle = vehicles[m.index];
        double allowed = vehicle.desiredSpeed;
        double limit = 1e9;  // furthest front position allowed in this step
        if (k > 0) {
            const Moving& leader = queue[k - 1];
            const double leaderRear = leader.p - vehicles[leader.index].length;
            // Distance is kept in proportion to speed, but a slow queue closes up to the
            // standstill gap, and stands there rather than creeping on.
            const double room = leaderRear - kStandstillGap - m.p;
            const double gap = std::max(0.0, room - kReaction * std::max(0.0, m.v - 3));
            allowed = std::min(allowed, std::sqrt(leader.v * leader.v + 2 * kComfortBraking * gap));
            if (room < 0.5 && leader.v < kMovingAbove) {
                allowed = std::min(allowed, leader.v);
            }
            limit = leaderRear - 0.5;
        }
        const double toLine = path.stopLine - m.p;
        if (red && toLine > 0 && m.v * m.v <= 2 * kHardBraking * toLine) {
            // Brake to stand half a metre to a metre short of the line, without creeping on.
            const double room = toLine - 0.5;
            allowed = std::min(allowed, room < 0.5 ? 0.0 : std::sqrt(2 * kComfortBraking * room));
            limit = std::min(limit, path.stopLine);
        }
        double v = std::min(allowed, m.v + kAcceleration * dt);
        v = std::max({v, m.v - kHardBraking * dt, 0.0});
        double p = std::min(m.p + v * dt, std::max(m.p, limit));
        v = (p - m.p) / dt;

        const double tNext = t + dt;
        if (m.p < path.middle + 0.5 * vehicle.length && p >= path.middle + 0.5 * vehicle.length) {
            const double cross =
                t + dt * (path.middle + 0.5 * vehicle.length - m.p) / std::max(p - m.p, 1e-9);
            if (cross >= 0 && cross < clipEnd) {
                vehicle.middleTime = cross;
                vehicle.middleSpeedKmh = v * 3.6;
            }
        }
        const bool stopped = v < kStoppedBelow;
        if (stopped && !m.stopped) {
            // A stop soon after the last one continues it: a queue moving up is still standing.
            if (!vehicle.stops.empty() && tNext - vehicle.stops.back().end < kStandingMerge) {
                vehicle.stops.back().end = clipEnd;
            } else {
                vehicle.stops.push_back({tNext, clipEnd});
            }
        } else if (!stopped && m.stopped) {
            vehicle.stops.back().end = t;
        }
        m.p = p;
        m.v = v;
        m.stopped = stopped;
    }
}

// Lets the lane's next vehicle in once its time has come and the path start is clear.
void EnterWaiting(std::vector<Vehicle>& vehicles, std::vector<int>& waiting,
                  std::vector<Moving>& queue, double t) {
    if (waiting.empty() || vehicles[waiting.back()].entryTime > t) {
        return;
    }
    const Vehicle& v = vehicles[waiting.back()];
    double speed = v.desiredSpeed;
    if (!queue.empty()) {
        const Moving& last = queue.back();
        if (last.p - vehicles[last.index].length < kStandstillGap + kReaction * v.desiredSpeed) {
            return;
        }
        speed = std::min(speed, last.v);
    }
    queue.push_back({waiting.back(), 0.0, speed, false});
    waiting.pop_back();
}

// Keeps the parts of the standing intervals that fall within the clip.
void ClipToClip(std::vector<TimeInterval>& intervals, double clipEnd) {
    std::erase_if(intervals, [&](TimeInterval& i) {
        i.start = std::max(i.start, 0.0);
        i.end = std::min(i.end, clipEnd);
        return i.end <= i.start;
    });
}

}  // namespace

void Vehicle::Extent(int frame, double& nearY, double& farY) const {
    const double f = front[frame - firstFrame];
    nearY = direction == 0 ? f - length : f;
    farY = direction == 0 ? f : f + length;
}

std::vector<Vehicle> SimulateTraffic(const SceneConfig& c, const RoadGeometry& road) {
    Random random(c.seed);
    std::vector<Vehicle> vehicles;
    const double warmup = c.meanGap > 0 ? std::min(60.0, 3.6 * 220 / c.minSpeed) : 0;
    for (int lane = 0; lane < c.lanes; ++lane) {
        for (double t = -warmup; c.meanGap > 0;) {
            t += std::max(1.0, random.Exponential(c.meanGap));
            if (t >= c.duration) {
                break;
            }
            const VehicleType type = PickType(random, c.mix);
            const double speed = random.Uniform(c.minSpeed, c.maxSpeed);
            vehicles.push_back(MakeVehicle(random, lane, c.Direction(lane), type, speed, t));
        }
    }
    for (const ExplicitVehicle& e : c.vehicles) {
        const int direction = e.against ? 1 - c.Direction(e.lane) : c.Direction(e.lane);
        vehicles.push_back(MakeVehicle(random, e.lane, direction, e.type, e.speedKmh, e.entryTime));
    }
    std::stable_sort(vehicles.begin(), vehicles.end(),
                     [](const Vehicle& a, const Vehicle& b) { return a.entryTime < b.entryTime; });
    for (size_t i = 0; i < vehicles.size(); ++i) {
        vehicles[i].id = static_cast<int>(i) + 1;
    }

    // Each lane has a stream per travel direction: a vehicle driving against the lane follows
    // only those that do the same.
    const auto streamOf = [](const Vehicle& v) { return 2 * v.lane + v.direction; };
    std::vector<LanePath> paths;
    for (int stream = 0; stream < 2 * c.lanes; ++stream) {
        paths.push_back(MakePath(stream % 2, road));
    }
    const double dt = 1.0 / c.fps;
    const int frames = c.FrameCount();
    const double clipEnd = frames * dt;
    double firstEntry = 0;
    for (const Vehicle& v : vehicles) {
        firstEntry = std::min(firstEntry, v.entryTime);
    }
    const int firstStep = static_cast<int>(std::floor(firstEntry * c.fps)) - 1;
    std::vector<std::vector<Moving>> queues(paths.size());
    std::vector<std::vector<int>> waiting(paths.size());  // per stream, in order of entry
    for (size_t i = vehicles.size(); i-- > 0;) {
        waiting[streamOf(vehicles[i])].push_back(static_cast<int>(i));
    }
    for (int step = firstStep; step < frames; ++step) {
        const double t = step * dt;
        for (size_t stream = 0; stream < paths.size(); ++stream) {
            EnterWaiting(vehicles, waiting[stream], queues[stream], t);
        }
        for (size_t stream = 0; stream < paths.size(); ++stream) {
            std::vector<Moving>& queue = queues[stream];
            const LanePath& path = paths[stream];
            if (step + 1 >= 0) {
                for (const Moving& m : queue) {
                    Vehicle& v = vehicles[m.index];
                    if (v.front.empty()) {
                        v.firstFrame = step + 1;
                    }
                }
            }
            StepLane(c, static_cast<int>(stream / 2), path, t, dt, vehicles, queue, clipEnd);
            if (step + 1 >= 0 && step + 1 < frames) {
                for (const Moving& m : queue) {
                    vehicles[m.index].front.push_back(static_cast<float>(path.FrontY(m.p)));
                }
            }
            std::erase_if(queue, [&](const Moving& m) {
                return m.p > path.length + vehicles[m.index].length;
            });
        }
    }
    for (Vehicle& v : vehicles) {
        ClipToClip(v.stops, clipEnd);
    }
    return vehicles;
}

}  // namespace road_render
