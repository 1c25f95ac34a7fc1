// A pinhole camera above a flat road: world x across the road (right), y along it away from the
// camera's foot, z up; picture x to the right and y down, principal point at the picture centre.
#pragma once

namespace road_render {

struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(double s, Vec3 a) {
    return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct CameraPose {
    double height;       // metres above the road
    double lateral;      // metres across the road from its centre line
    double focalPixels;  // focal length in picture pixels
    double tiltDegrees;  // downwards from level
    double panDegrees;   // to the right of the road direction
    int width, height_px;
};

class PinholeCamera {
public:
    PinholeCamera() = default;
    explicit PinholeCamera(const CameraPose& pose);

    // Camera coordinates: x right, y down, z forward (depth).
    Vec3 ToCamera(Vec3 world) const;
    // Picture position of a point in camera coordinates; depth must be positive.
    void ProjectCamera(Vec3 c, double& u, double& v) const {
        u = cx_ + f_ * c.x / c.z;
        v = cy_ + f_ * c.y / c.z;
    }
    // False when the point lies behind the near plane.
    bool Project(Vec3 world, double& u, double& v) const;
    // The ground point seen at picture position (u, v); false above the horizon.
    bool GroundAt(double u, double v, double& X, double& Y) const;
    Vec3 Position() const { return position_; }
    double FocalPixels() const { return f_; }

    static constexpr double kNearDepth = 0.3;

private:
    Vec3 position_{}, right_{}, down_{}, forward_{};
    double f_ = 1, cx_ = 0, cy_ = 0;
};

}  // namespace road_render
