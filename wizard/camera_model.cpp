/*
 * Models a pinhole camera above the ground plane z = 0 and maps picture points onto that plane.
 * SetCameraPose sets the pose and then rebuilds both stored homographies. Those matrices go stale
 * after any later change to the intrinsics. ProjectImagePointToGround builds the intrinsics from
 * the sensor and picture sizes, aims the camera from the vanishing point, and back-projects one
 * pixel.
 */
#include "wizard/camera_model.h"

#include <cmath>
#include <numbers>

namespace {

// A ground point farther than this (metres) is taken as on the horizon: no road scene reaches
// so far, and callers convert ground points to integer centimetres.
constexpr double kFarthestGroundPoint = 1e6;

}  // namespace

// The aspect ratio scales only the x focal length. resize fills every entry that is not set here
// with 0.0.
void IntrinsicMatrix(const PinholeCamera& camera, MGeneralMatrix& k) {
    const CameraIntrinsics& in = camera.intrinsics;
    k.resize(3, 3, 0.0);
    k.element(0, 0) = in.aspectRatio * in.focalLength;
    k.element(0, 2) = in.cx;
    k.element(1, 1) = in.focalLength;
    k.element(1, 2) = in.cy;
    k.element(2, 2) = 1.0;
}

void SetEulerRotation(R3Frame& frame, double alpha, double beta, double gamma) {
    const double ca = std::cos(alpha);
    const double sa = std::sin(alpha);
    const double cb = std::cos(beta);
    const double sb = std::sin(beta);
    const double cg = std::cos(gamma);
    const double sg = std::sin(gamma);
    frame.rotation = MGeneralMatrix(cb * ca * cg - sg * sa, -cb * ca * sg - cg * sa, sb * ca,
                                    cb * sa * cg + sg * ca, cg * ca - cb * sa * sg, sb * sa,
                                    -cg * sb, sg * sb, cb);
}

void SetCameraPose(PinholeCamera& camera, const R3Point& position, double a1, double a2,
                   double roll) {
    R3Frame frame;
    // The Euler rotation takes camera axes to world axes, and its transpose is stored as
    // world-to-camera. The origin -R p then puts the camera's position at the camera origin.
    SetEulerRotation(frame, a2 + std::numbers::pi / 2, std::numbers::pi - a1,
                     roll - std::numbers::pi / 2);
    camera.pose.rotation.assign(frame.rotation.transpose());
    camera.pose.origin = -(camera.pose.rotation * position);
    UpdateCameraHomography(camera);
}

void GroundToImageHomography(const PinholeCamera& camera, MGeneralMatrix& h, const R3Frame& world) {
    // For a ground point (X, Y, 0) the third rotation column is multiplied by zero, so it is
    // replaced by the translation, giving the map from (X, Y, 1) into camera coordinates.
    MGeneralMatrix m = camera.pose.rotation.product(world.rotation);
    const R3Point t = camera.pose.rotation * world.origin + camera.pose.origin;
    m.element(0, 2) = t.x;
    m.element(1, 2) = t.y;
    m.element(2, 2) = t.z;
    MGeneralMatrix k;
    IntrinsicMatrix(camera, k);
    h.assign(k.product(m));
}

void UpdateCameraHomography(PinholeCamera& camera) {
    MGeneralMatrix h;
    GroundToImageHomography(camera, h, R3Frame());
    // A pseudo-inverse still gives a matrix when h is singular.
    const MGeneralMatrix inverse = h.pseudoInverse();
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c) {
            camera.groundToImage[r * 3 + c] = h.row(r)[c];
            camera.imageToGround[r * 3 + c] = inverse.row(r)[c];
        }
    }
}

bool BackProjectPixel(const PinholeCamera& camera, R3Point& result, double u, double v) {
    const std::array<double, 9>& hp = camera.imageToGround;
    const double x = hp[0] * u + hp[1] * v + hp[2];
    const double y = hp[3] * u + hp[4] * v + hp[5];
    const double w = hp[6] * u + hp[7] * v + hp[8];
    // Written so that W' = 0 and any NaN fail as well.
    const double reach = kFarthestGroundPoint * std::fabs(w);
    // Example: w = 1e-7 gives a reach of 0.1, so x = 0.5, a point 5e6 m away, fails.
    if (!(std::fabs(x) <= reach && std::fabs(y) <= reach && w != 0.0)) {
        result = R3Point(0.0, 0.0, 0.0);
        return false;
    }
    result = R3Point(x / w, y / w, 1.0);
    return true;
}

bool ProjectImagePointToGround(double x, double y, double vx, double vy, int32_t pictureWidth,
                               int32_t pictureHeight, double cameraHeight, double focalLength,
                               int32_t pixelsAcross, int32_t pixelsDown, double pixelWidth,
                               double pixelHeight, double roll, double* X, double* Y) {
    if (X == nullptr || Y == nullptr) {
        return false;
    }
    const double sensorWidth = pixelsAcross * pixelWidth;
    const double sensorHeight = pixelsDown * pixelHeight;
    // Millimetres per picture pixel down. Example: 1000 rows of 0.005 mm give a 5 mm sensor;
    // spread over 500 picture rows that is 0.01 mm, so an 8 mm lens gives f = 800 pixels.
    const double pixelHeightMm = sensorHeight / pictureHeight;
    const double f = focalLength / pixelHeightMm;

    PinholeCamera camera;
    camera.intrinsics.focalLength = f;
    // The principal point is the picture centre between pixel centres: a picture 640 pixels wide
    // gives 319.5.
    camera.intrinsics.cx = (pictureWidth - 1.0) * 0.5;
    camera.intrinsics.cy = (pictureHeight - 1.0) * 0.5;
    camera.intrinsics.aspectRatio = pixelHeightMm / (sensorWidth / pictureWidth);
    camera.intrinsics.sensor.pictureWidth = pictureWidth;
    camera.intrinsics.sensor.pictureHeight = pictureHeight;
    camera.intrinsics.sensor.sensorWidth = sensorWidth;
    camera.intrinsics.sensor.sensorHeight = sensorHeight;
    camera.intrinsics.sensor.focalLength = f;

    const CameraIntrinsics& in = camera.intrinsics;
    // A vanishing point exactly at the principal point gives tilt and pan of pi / 2, so a1 = pi /
    // 2 and a2 = 0.
    const double tilt = std::atan2(f, vy - in.cy);
    const double pan = std::atan2(in.aspectRatio * f, -std::sin(tilt) * (vx - in.cx));
    SetCameraPose(camera, R3Point(0.0, 0.0, cameraHeight), std::numbers::pi - tilt,
                  pan - std::numbers::pi / 2, roll);

    R3Point ground;
    const bool found = BackProjectPixel(camera, ground, x, y);
    *X = ground.x;
    *Y = ground.y;
    return found;
}
