// Pinhole camera at the mounting height above the road (the plane z = 0, in metres), aimed by
// the vanishing point of the road edges and a roll angle; projects picture points onto the road.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "matrix/general_matrix.h"
#include "wizard/r3_geometry.h"

struct CameraSensor {
    std::string name = "camera";
    int32_t pictureWidth = 0;   // pixels
    int32_t pictureHeight = 0;  // pixels
    double sensorWidth = 0.0;   // millimetres
    double sensorHeight = 0.0;  // millimetres
    int32_t modelType = 2;      // the only model: the formulas here are its own
    double focalLength = 0.0;   // pixels
};

struct CameraIntrinsics {
    double focalLength = 0.0;  // pixels
    double cx = 0.0;           // principal point, pixels
    double cy = 0.0;
    double aspectRatio = 1.0;
    std::array<double, 4> distortion{};  // kept with the sensor data; the model ignores them
    CameraSensor sensor;
};

struct PinholeCamera {
    CameraIntrinsics intrinsics;
    // Rotation from world axes to camera axes; origin: the world origin in camera coordinates.
    R3Frame pose;
    std::array<double, 9> groundToImage{};  // row order
    std::array<double, 9> imageToGround{};  // its pseudo-inverse
};

// K = [[a f, 0, cx], [0, f, cy], [0, 0, 1]].
void IntrinsicMatrix(const PinholeCamera& camera, MGeneralMatrix& k);
// Rotation Rz(alpha) Ry(beta) Rz(gamma).
void SetEulerRotation(R3Frame& frame, double alpha, double beta, double gamma);
// Places the camera at position, aimed by the angles a1, a2 and the roll; sets both matrices.
void SetCameraPose(PinholeCamera& camera, const R3Point& position, double a1, double a2,
                   double roll);
// Homography from the plane z = 0 of the world frame into the picture.
void GroundToImageHomography(const PinholeCamera& camera, MGeneralMatrix& h, const R3Frame& world);
void UpdateCameraHomography(PinholeCamera& camera);
// The ground point (X, Y, 1) seen at picture point (u, v). False, with result (0, 0, 0), for a
// point on the horizon, whose ground point is infinitely (or absurdly) far.
bool BackProjectPixel(const PinholeCamera& camera, R3Point& result, double u, double v);

// Ground point (metres) of picture point (x, y) for a camera of the given sensor (pixel counts,
// pixel sizes in millimetres), focal length (millimetres) and mounting height (metres), aimed
// at the vanishing point (vx, vy) and turned by roll (radians). False, with X = Y = 0, when the
// point has no ground point (on the horizon, or a camera whose values make no picture).
bool ProjectImagePointToGround(double x, double y, double vx, double vy, int32_t pictureWidth,
                               int32_t pictureHeight, double cameraHeight, double focalLength,
                               int32_t pixelsAcross, int32_t pixelsDown, double pixelWidth,
                               double pixelHeight, double roll, double* X, double* Y);
