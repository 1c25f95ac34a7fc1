#include "wizard/plane_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kWidth = 800, kHeight = 600;

// A pinhole camera above a straight road along +Y (ground metres, Z up), turned by yaw and
// tilted down by pitch. Picture x grows to the right and y downwards.
struct Camera {
    double x, height, yaw, pitch, focal, cx, cy;

    struct Axes {
        double forward[3], right[3], down[3];
    };
    Axes Directions() const {
        Axes a;
        const double d[3] = {std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch),
                             -std::sin(pitch)};
        const double r[3] = {std::cos(yaw), -std::sin(yaw), 0};
        std::memcpy(a.forward, d, sizeof d);
        std::memcpy(a.right, r, sizeof r);
        a.down[0] = d[1] * r[2] - d[2] * r[1];
        a.down[1] = d[2] * r[0] - d[0] * r[2];
        a.down[2] = d[0] * r[1] - d[1] * r[0];
        return a;
    }
    void Project(double gx, double gy, double& px, double& py) const {
        const Axes a = Directions();
        const double p[3] = {gx - x, gy, -height};
        const double depth = Dot(p, a.forward);
        px = cx + focal * Dot(p, a.right) / depth;
        py = cy + focal * Dot(p, a.down) / depth;
    }
    // The ground point seen at picture point (px, py).
    void BackProject(double px, double py, double& gx, double& gy) const {
        const Axes a = Directions();
        double ray[3];
        for (int k = 0; k < 3; ++k) {
            ray[k] = a.forward[k] + (px - cx) / focal * a.right[k] + (py - cy) / focal * a.down[k];
        }
        const double t = height / -ray[2];
        gx = x + t * ray[0];
        gy = t * ray[1];
    }
    // The Y of the point on the ground line X = lineX whose picture x (alongX) or y equals v.
    double AlongLineWhere(double lineX, bool alongX, double v) const {
        const Axes a = Directions();
        const double* axis = alongX ? a.right : a.down;
        const double c = alongX ? cx : cy;
        const double k0 = (lineX - x) * a.forward[0] - height * a.forward[2];
        const double m0 = (lineX - x) * axis[0] - height * axis[2];
        return (focal * m0 - (v - c) * k0) / ((v - c) * a.forward[1] - focal * axis[1]);
    }
    static double Dot(const double u[3], const double v[3]) {
        return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    }
};

// The road's edges run along X = 0 and X = roadWidth; the reference points are its corners
// at Y = 12 m and 40 m; the edges are marked between Y = 10 m and 45 m.
struct Scene {
    double image[8], ground[8], left[4], right[4];
};

Scene SceneOf(const Camera& camera, double roadWidth) {
    Scene s;
    const double corners[8] = {0, 12, roadWidth, 12, roadWidth, 40, 0, 40};
    for (int k = 0; k < 4; ++k) {
        s.ground[2 * k] = corners[2 * k];
        s.ground[2 * k + 1] = corners[2 * k + 1];
        camera.Project(corners[2 * k], corners[2 * k + 1], s.image[2 * k], s.image[2 * k + 1]);
    }
    camera.Project(0, 10, s.left[0], s.left[1]);
    camera.Project(0, 45, s.left[2], s.left[3]);
    camera.Project(roadWidth, 10, s.right[0], s.right[1]);
    camera.Project(roadWidth, 45, s.right[2], s.right[3]);
    return s;
}

enum class ZoneStart { BottomRow, LeftBorder, RightEdge };

// The zone start, found on the camera alone: where the left edge leaves the picture through
// the bottom row or its left border, moved to where the right edge leaves it when the right
// edge's point across from it lies right of or below the picture.
double ZoneStartY(const Camera& camera, double roadWidth, ZoneStart& kind) {
    double startY = camera.AlongLineWhere(0, false, kHeight - 1);
    double px, py;
    camera.Project(0, startY, px, py);
    kind = ZoneStart::BottomRow;
    if (px < 0) {
        startY = camera.AlongLineWhere(0, true, 0);
        kind = ZoneStart::LeftBorder;
    }
    camera.Project(roadWidth, startY, px, py);
    if (px > kWidth - 1 || py > kHeight - 1) {
        startY = camera.AlongLineWhere(roadWidth, false, kHeight - 1);
        camera.Project(roadWidth, startY, px, py);
        if (px > kWidth - 1) {
            startY = camera.AlongLineWhere(roadWidth, true, kWidth - 1);
        }
        kind = ZoneStart::RightEdge;
    }
    return startY;
}

// Every plane pixel (j, i) shows the ground point j / U metres across from the left edge and
// (287 - i) / 12 metres along the road from the zone start.
TEST(BuildProjectionTransform, EveryPlanePixelShowsItsGroundPoint) {
    const struct {
        const char* name;
        Camera camera;
        ZoneStart expected;
    } cases[] = {
        {"camera above the road", {5.25, 8, 0.02, 0.30, 900, 400, 300}, ZoneStart::BottomRow},
        {"camera right of the road", {14, 7, -0.05, 0.35, 1000, 400, 300}, ZoneStart::LeftBorder},
        {"camera left of the road", {-3, 9, 0.25, 0.3, 700, 410, 290}, ZoneStart::RightEdge},
    };
    const double roadWidth = 10.5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Scene s = SceneOf(c.camera, roadWidth);
        ZoneStart kind;
        const double startY = ZoneStartY(c.camera, roadWidth, kind);
        ASSERT_EQ(kind, c.expected);

        double A[9], B[9], metresPerColumn, metresPerRow;
        ASSERT_TRUE(BuildProjectionTransform(s.image, s.ground, s.left, s.right, kWidth, kHeight, 3,
                                             A, B, &metresPerColumn, &metresPerRow));
        EXPECT_NEAR(metresPerColumn, 0.035, 1e-12);
        EXPECT_DOUBLE_EQ(metresPerRow, 1.0 / 12);

        double worst = 0;
        for (int i = 0; i < 288; ++i) {
            for (int j = 0; j <= 300; ++j) {
                double px, py, gx, gy;
                ASSERT_TRUE(MapThroughMatrix(B, j, i, px, py));
                c.camera.BackProject(px, py, gx, gy);
                worst = std::max(
                    worst, std::hypot(gx - j * metresPerColumn, gy - (startY + (287 - i) / 12.0)));
            }
        }
        EXPECT_LT(worst, 1e-6);

        // The zone start is on a picture border or the bottom row, and A takes it to row 287.
        double px, py, column, row;
        c.camera.Project(kind == ZoneStart::RightEdge ? roadWidth : 0, startY, px, py);
        ASSERT_TRUE(MapThroughMatrix(A, px, py, column, row));
        EXPECT_NEAR(row, 287, 1e-7);
        EXPECT_NEAR(column, kind == ZoneStart::RightEdge ? 300 : 0, 1e-7);
        EXPECT_TRUE(std::fabs(py - (kHeight - 1)) < 1e-6 || std::fabs(px) < 1e-6 ||
                    std::fabs(px - (kWidth - 1)) < 1e-6);
    }
}

// A left edge that crosses the bottom row anywhere from column 0 on starts the zone at that
// crossing; only one crossing left of column 0 leaves through the left border instead.
TEST(BuildProjectionTransform, LeftEdgeCrossingTheBottomRowNearColumnZero) {
    const double roadWidth = 10.5;
    const struct {
        double column;  // where the left edge's line meets the bottom row
        ZoneStart expected;
    } cases[] = {
        {-0.5, ZoneStart::LeftBorder},
        {0.5, ZoneStart::BottomRow},
        {1 - 1e-6, ZoneStart::BottomRow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // The camera above the road, its picture shifted sideways to put the crossing there.
        Camera camera{5.25, 8, 0.02, 0.30, 900, 400, 300};
        double px, py;
        camera.Project(0, camera.AlongLineWhere(0, false, kHeight - 1), px, py);
        camera.cx += c.column - px;
        const Scene s = SceneOf(camera, roadWidth);
        ZoneStart kind;
        const double startY = ZoneStartY(camera, roadWidth, kind);
        ASSERT_EQ(kind, c.expected);

        double A[9], B[9], metresPerColumn, metresPerRow;
        ASSERT_TRUE(BuildProjectionTransform(s.image, s.ground, s.left, s.right, kWidth, kHeight, 3,
                                             A, B, &metresPerColumn, &metresPerRow));
        double column, row;
        camera.Project(0, startY, px, py);
        ASSERT_TRUE(MapThroughMatrix(A, px, py, column, row));
        EXPECT_NEAR(column, 0, 1e-7);
        EXPECT_NEAR(row, 287, 1e-7);
    }
}

// Rejected scenes write nothing: no NaN or infinite matrix is ever reported as a result.
TEST(BuildProjectionTransform, DegenerateScenesFailWritingNothing) {
    const Camera camera{5.25, 8, 0.02, 0.30, 900, 400, 300};
    const Scene good = SceneOf(camera, 10.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    // A homography of exact binary fractions whose horizon is the row y = -1.
    Scene onHorizon{{0, 0, 1, 0, 0, 1, 1, 1},
                    {0, 0, 1, 0, 0, 0.5, 0.5, 0.5},
                    {10, 90, 10, -1},
                    {60, 90, 40, 10}};

    const struct {
        const char* name;
        Scene scene;
    } cases[] = {
        {"horizontal right edge",
         [&] {
             Scene s = good;
             s.right[3] = s.right[1];
             return s;
         }()},
        {"road width 0",
         [&] {
             Scene s = good;
             std::memcpy(s.right, s.left, sizeof s.left);
             return s;
         }()},
        {"three reference points in a line",
         [&] {
             Scene s = good;
             s.image[4] = (s.image[2] + s.image[0]) / 2;
             s.image[5] = (s.image[3] + s.image[1]) / 2;
             return s;
         }()},
        {"vertical left edge left of the picture",
         [&] {
             Scene s = good;
             s.left[0] = s.left[2] = -5;
             return s;
         }()},
        {"not a number in an edge",
         [&] {
             Scene s = good;
             s.right[0] = nan;
             return s;
         }()},
        {"not a number in a ground point",
         [&] {
             Scene s = good;
             s.ground[3] = nan;
             return s;
         }()},
        {"left edge end on the horizon", onHorizon},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double A[9], B[9], metresPerColumn = -1, metresPerRow = -1;
        std::fill(A, A + 9, 42.0);
        std::fill(B, B + 9, 42.0);
        const Scene& s = c.scene;
        EXPECT_FALSE(BuildProjectionTransform(s.image, s.ground, s.left, s.right, kWidth, kHeight,
                                              3, A, B, &metresPerColumn, &metresPerRow));
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(A[k], 42.0);
            EXPECT_EQ(B[k], 42.0);
        }
        EXPECT_EQ(metresPerColumn, -1);
        EXPECT_EQ(metresPerRow, -1);
    }
}

TEST(Multiply3x3, ProductMayOverwriteEitherFactor) {
    const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
    const double b[9] = {-1, 0, 2, 3, 1, -2, 0.5, 4, 1};
    double expected[9];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            expected[3 * r + c] =
                a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c] + a[3 * r + 2] * b[6 + c];
        }
    }
    double left[9], right[9];
    std::memcpy(left, a, sizeof a);
    std::memcpy(right, b, sizeof b);
    Multiply3x3(left, b, left);
    Multiply3x3(a, right, right);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(left[k], expected[k]);
        EXPECT_EQ(right[k], expected[k]);
    }
}

TEST(FindVanishingPoint, CrossingOfTheEdgeLines) {
    const struct {
        const char* name;
        int32_t edges[2][4];
        double x, y;
    } cases[] = {
        {"converging edges", {{100, 400, 200, 100}, {500, 400, 400, 100}}, 300, -200},
        {"ends in either order", {{200, 100, 100, 400}, {500, 400, 400, 100}}, 300, -200},
        {"one vertical edge", {{100, 500, 100, 0}, {300, 500, 200, 300}}, 100, 100},
        // Differences and products of these coordinates overflow 32-bit integers.
        {"far-apart coordinates",
         {{-2000000000, 2000000000, 2000000000, -2000000000},
          {-2000000000, -2000000000, 2000000000, 2000000000}},
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double vx = 0, vy = 0;
        ASSERT_TRUE(FindVanishingPoint(c.edges, 2, &vx, &vy));
        EXPECT_NEAR(vx, c.x, 1e-6);
        EXPECT_NEAR(vy, c.y, 1e-6);
    }
}

TEST(FindVanishingPoint, NoCrossingWritesNothing) {
    const struct {
        const char* name;
        int32_t edges[2][4];
        int32_t height;
    } cases[] = {
        {"parallel edges", {{100, 400, 200, 100}, {500, 400, 600, 100}}, 600},
        {"one horizontal edge", {{100, 400, 200, 100}, {500, 400, 400, 400}}, 600},
        {"two horizontal edges", {{100, 400, 200, 400}, {500, 100, 400, 100}}, 600},
        {"one point as an edge", {{100, 400, 100, 400}, {500, 400, 400, 100}}, 600},
        {"picture height 1", {{100, 400, 200, 100}, {500, 400, 400, 100}}, 1},
        {"negative picture height", {{100, 400, 200, 100}, {500, 400, 400, 100}}, -600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double vx = 7, vy = 8;
        EXPECT_FALSE(FindVanishingPoint(c.edges, c.height, &vx, &vy));
        EXPECT_EQ(vx, 7);
        EXPECT_EQ(vy, 8);
    }
}

}  // namespace
