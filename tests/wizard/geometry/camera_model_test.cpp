/*
 * Tests the camera geometry. One check projects a picture point onto the road for a camera given
 * by its vanishing point, picture and sensor size, height, lens and roll. Another builds a
 * rotation from three Euler angles. A third gives a pinhole camera whose ground-to-picture matrix
 * and back-projection must undo each other. Reference cases use one camera 10 m above the road and
 * check positions to 5 mm, straight-line properties and zeroed outputs on failure.
 */
#include "wizard/camera_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

// A 640 x 480 picture from a sensor of 640 x 480 pixels of 0.01 mm, 8 mm lens (800 pixels),
// mounted 10 m above the road.
struct Camera {
    // vx and vy place the road's vanishing point in picture pixels; 319.5 is the centre of 640
    // columns.
    double vx = 319.5;
    double vy = 100.0;
    double roll = 0.0;
};

struct Ground {
    bool found;
    double x;
    double y;
};

// g starts zeroed, so found, x and y hold exactly what the call wrote.
Ground Project(const Camera& camera, double x, double y) {
    Ground g{};
    g.found = ProjectImagePointToGround(x, y, camera.vx, camera.vy, 640, 480, 10.0, 8.0, 640, 480,
                                        0.01, 0.01, camera.roll, &g.x, &g.y);
    return g;
}

// How the result page stores a ground point: centimetres, +0.5 and truncation, as int16.
int16_t StoredCentimetres(double metres) {
    // Example: 25.73 m gives 2573.5, stored as 2573; -7.43 m gives -742.5, which truncates toward
    // zero to -742.
    return static_cast<int16_t>(static_cast<int>(metres * 100 + 0.5));
}

struct GroundCase {
    const char* name;
    Camera camera;
    double x, y;
    double groundX, groundY;
};

TEST(ProjectImagePointToGround, MatchesTheReferenceCameras) {
    // The principal point sits at row 239.5, so vy 100 tilts the camera down. Roll turns about the
    // optical axis, so the last three cases keep 57.35 m.
    const GroundCase cases[] = {
        {"straight down the road", {319.5, 100, 0}, 319.5, 400, 0.00, 25.73},
        {"left of the axis", {319.5, 100, 0}, 100, 400, -7.43, 25.73},
        {"camera looking level", {319.5, 239.5, 0}, 319.5, 400, 0.00, 49.84},
        {"rolled", {319.5, 100, 0.1}, 319.5, 400, -0.54, 25.81},
        {"principal point", {319.5, 100, 0}, 319.5, 239.5, 0.00, 57.35},
        {"principal point, rolled", {319.5, 100, 0.1}, 319.5, 239.5, 0.00, 57.35},
        {"principal point, rolled back", {319.5, 100, -0.2}, 319.5, 239.5, 0.00, 57.35},
    };
    for (const GroundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Ground g = Project(c.camera, c.x, c.y);
        EXPECT_TRUE(g.found);
        EXPECT_NEAR(g.x, c.groundX, 0.005);
        EXPECT_NEAR(g.y, c.groundY, 0.005);
    }
}

TEST(ProjectImagePointToGround, PointsOfOneRowLieOnOneGroundLineAtRollZero) {
    const Camera camera;
    const Ground left = Project(camera, 0, 300);
    const Ground right = Project(camera, 639, 300);
    // With no roll a row maps to a line across the road; columns 0 and 639, symmetric about 319.5,
    // land symmetric about X = 0.
    EXPECT_NEAR(left.y, right.y, 1e-9);
    EXPECT_NEAR(left.x, -right.x, 1e-9);
}

// Aimed off the picture's centre, the camera still sees the road's direction vanish at the
// given point: picture points on one line through it lie on one ground line along the road.
TEST(ProjectImagePointToGround, LinesThroughTheVanishingPointRunAlongTheRoad) {
    for (const Camera camera : {Camera{450, 80, 0}, Camera{150, 120, 0}}) {
        SCOPED_TRACE(camera.vx);
        for (const double towardsX : {0.0, 320.0, 639.0}) {
            const Ground nearer = Project(camera, towardsX, 479);
            // The midpoint between the vanishing point and a bottom-row point lies on the same
            // picture line, so it must reach the same ground X, farther along.
            const Ground farther =
                Project(camera, (camera.vx + towardsX) / 2, (camera.vy + 479) / 2);
            EXPECT_NEAR(nearer.x, farther.x, 1e-9);
            EXPECT_GT(farther.y, nearer.y);
        }
    }
}

TEST(ProjectImagePointToGround, HorizonGivesNoGroundPointAndZeros) {
    // Level camera: the horizon is the middle row of the picture.
    const Camera level{319.5, 239.5, 0.0};
    for (double x : {0.0, 319.5, 639.0}) {
        SCOPED_TRACE(x);
        const Ground g = Project(level, x, 239.5);
        // Horizon rays never meet the ground, so the call fails and writes zeros, which store as 0
        // cm.
        EXPECT_FALSE(g.found);
        EXPECT_EQ(g.x, 0.0);
        EXPECT_EQ(g.y, 0.0);
        EXPECT_EQ(StoredCentimetres(g.x), 0);
        EXPECT_EQ(StoredCentimetres(g.y), 0);
    }
    // Just below it the road is far away but still there.
    const Ground far = Project(level, 319.5, 240.5);
    EXPECT_TRUE(far.found);
    // The lens is 800 pixels, so one row below the horizon the ray drops 1 in 800 and meets the
    // road 10 m × 800 = 8000 m away.
    EXPECT_NEAR(far.y, 8000.0, 1.0);
}

TEST(ProjectImagePointToGround, CameraValuesThatMakeNoPictureGiveNoGroundPoint) {
    double x = 1.0;
    double y = 1.0;
    // Zero cell sizes give no pixel scale, so the call fails and still zeroes both outputs; a null
    // output pointer also fails.
    EXPECT_FALSE(ProjectImagePointToGround(319.5, 400, 319.5, 100, 640, 480, 10.0, 8.0, 640, 480,
                                           0.0, 0.0, 0.0, &x, &y));
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_FALSE(ProjectImagePointToGround(319.5, 400, 319.5, 100, 640, 480, 10.0, 8.0, 640, 480,
                                           0.01, 0.01, 0.0, nullptr, &y));
}

TEST(SetEulerRotation, ComposesTheThreeTurns) {
    R3Frame frame;
    const double alpha = 0.3;
    const double beta = -1.1;
    const double gamma = 2.0;
    SetEulerRotation(frame, alpha, beta, gamma);
    const MGeneralMatrix rzA(std::cos(alpha), -std::sin(alpha), 0, std::sin(alpha), std::cos(alpha),
                             0, 0, 0, 1);
    const MGeneralMatrix ryB(std::cos(beta), 0, std::sin(beta), 0, 1, 0, -std::sin(beta), 0,
                             std::cos(beta));
    const MGeneralMatrix rzG(std::cos(gamma), -std::sin(gamma), 0, std::sin(gamma), std::cos(gamma),
                             0, 0, 0, 1);
    // The expected matrix is Rz(alpha)·Ry(beta)·Rz(gamma), matched to 1e-15 per element.
    const MGeneralMatrix expected = rzA.product(ryB).product(rzG);
    for (size_t r = 0; r < 3; ++r) {
        for (size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(frame.rotation.element(r, c), expected.element(r, c), 1e-15);
        }
    }
}

TEST(PinholeCamera, BothMatricesAreInverseAndMapGroundToPicture) {
    PinholeCamera camera;
    camera.intrinsics.focalLength = 800;
    camera.intrinsics.cx = 319.5;
    camera.intrinsics.cy = 239.5;
    // atan2(800, -139.5) is about 1.744 rad for the ray to row 100, so the pose receives pi minus
    // that, about 1.398 rad.
    const double tilt = std::atan2(800, 100 - 239.5);
    SetCameraPose(camera, R3Point(0, 0, 10), std::numbers::pi - tilt, 0.0, 0.0);

    // The camera stands at (0, 0, 10): the world origin lies 10 m below it.
    const R3Point cameraCentre = camera.pose.rotation.transpose() * (-camera.pose.origin);
    EXPECT_NEAR(cameraCentre.x, 0.0, 1e-12);
    EXPECT_NEAR(cameraCentre.y, 0.0, 1e-12);
    EXPECT_NEAR(cameraCentre.z, 10.0, 1e-12);

    const MGeneralMatrix h(
        camera.groundToImage[0], camera.groundToImage[1], camera.groundToImage[2],
        camera.groundToImage[3], camera.groundToImage[4], camera.groundToImage[5],
        camera.groundToImage[6], camera.groundToImage[7], camera.groundToImage[8]);
    // groundToImage takes the homogeneous ground point (3, 20, 1) to the picture. Dividing by z
    // gives the pixel, and back-projection must return (3, 20) with z exactly 1.
    const R3Point pixel = h * R3Point(3.0, 20.0, 1.0);
    R3Point ground;
    ASSERT_TRUE(BackProjectPixel(camera, ground, pixel.x / pixel.z, pixel.y / pixel.z));
    EXPECT_NEAR(ground.x, 3.0, 1e-9);
    EXPECT_NEAR(ground.y, 20.0, 1e-9);
    EXPECT_EQ(ground.z, 1.0);
}

}  // namespace
