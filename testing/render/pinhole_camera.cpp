/*
 * Builds the camera's three axes from its pan and tilt and maps world points into camera
 * coordinates and the picture. It also casts a picture position back onto the road plane z = 0.
 */
#include "testing/render/pinhole_camera.h"

#include <cmath>
#include <numbers>

namespace road_render {

PinholeCamera::PinholeCamera(const CameraPose& pose)
    : position_{pose.lateral, 0, pose.height},
      f_(pose.focalPixels),
      cx_((pose.width - 1) * 0.5),
      cy_((pose.height_px - 1) * 0.5) {
    const double tilt = pose.tiltDegrees * std::numbers::pi / 180;
    const double pan = pose.panDegrees * std::numbers::pi / 180;
    // At zero pan and tilt, forward is (0, 1, 0), looking along the road; positive tilt gives it a
    // downward z.
    forward_ = {std::sin(pan) * std::cos(tilt), std::cos(pan) * std::cos(tilt), -std::sin(tilt)};
    right_ = {std::cos(pan), -std::sin(pan), 0};
    // down is forward cross right. At zero pan and tilt this gives (0, 0, -1), completing the axes
    // x right, y down, z forward.
    down_ = {forward_.y * right_.z - forward_.z * right_.y,
             forward_.z * right_.x - forward_.x * right_.z,
             forward_.x * right_.y - forward_.y * right_.x};
}

Vec3 PinholeCamera::ToCamera(Vec3 world) const {
    const Vec3 d = world - position_;
    return {Dot(right_, d), Dot(down_, d), Dot(forward_, d)};
}

bool PinholeCamera::Project(Vec3 world, double& u, double& v) const {
    const Vec3 c = ToCamera(world);
    if (c.z < kNearDepth) {
        return false;
    }
    ProjectCamera(c, u, v);
    return true;
}

bool PinholeCamera::GroundAt(double u, double v, double& X, double& Y) const {
    const double a = (u - cx_) / f_, b = (v - cy_) / f_;
    const Vec3 ray = forward_ + a * right_ + b * down_;
    // Rays that point upward or are nearly level never meet the road.
    if (ray.z > -1e-9) {
        return false;
    }
    // t stretches the ray down to z = 0; for example, a height of 6 with ray.z -0.5 gives t 12.
    const double t = -position_.z / ray.z;
    X = position_.x + t * ray.x;
    Y = position_.y + t * ray.y;
    return true;
}

}  // namespace road_render
