#include "testing/render/road_geometry.h"

#include <cmath>

namespace road_render {
namespace {

struct PictureLine {
    double x1, y1, x2, y2;  // two points of the line, not on one row
};

struct Point {
    double x, y;
};

// The picture line of the road edge at world x, from two ground points well in front.
PictureLine EdgeLine(const PinholeCamera& camera, double x) {
    PictureLine line{};
    camera.Project({x, 200, 0}, line.x1, line.y1);
    camera.Project({x, 400, 0}, line.x2, line.y2);
    return line;
}

double InverseSlope(const PictureLine& l) {
    return (l.x2 - l.x1) / (l.y2 - l.y1);
}

// Where the left edge leaves the picture: through the bottom row, or else a side border.
Point LeftFoot(const PictureLine& l, int w, int h) {
    const double s = InverseSlope(l);
    const double r = (h - 1 - l.y1) * s + l.x1;
    if (r < 0) {
        return {0, l.y1 - l.x1 / s};
    }
    if (r > w - 1) {
        return {double(w - 1), (w - 1 - l.x1) / s + l.y1};
    }
    return {r, double(h - 1)};
}

// Where the right edge leaves the picture through the bottom row or the right border.
Point RightFoot(const PictureLine& l, int w, int h) {
    const double s = InverseSlope(l);
    Point p{(h - 1 - l.y1) * s + l.x1, double(h - 1)};
    if (p.x > w - 1) {
        p = {double(w - 1), (w - 1 - l.x1) / s + l.y1};
    }
    return p;
}

// Where the lower end of the right edge is marked: the bottom row, or the border it leaves by.
Point RightLowerEnd(const PictureLine& l, int w, int h) {
    const Point p = RightFoot(l, w, h);
    if (p.x < 0) {
        const double s = InverseSlope(l);
        return {0, l.y1 - l.x1 / s};
    }
    return p;
}

// The world y at which the engine's zone starts for these edge lines.
bool ZoneStart(const PinholeCamera& camera, const PictureLine& left, const PictureLine& right,
               double roadRight, int w, int h, double& start) {
    const Point foot = LeftFoot(left, w, h);
    double x, y;
    if (!camera.GroundAt(foot.x, foot.y, x, start)) {
        return false;
    }
    double u, v;
    if (!camera.Project({roadRight, start, 0}, u, v) || u > w - 1 || v > h - 1) {
        const Point rightFoot = RightFoot(right, w, h);
        if (!camera.GroundAt(rightFoot.x, rightFoot.y, x, y)) {
            return false;
        }
        start = y;
    }
    return true;
}

bool Inside(Point p, int w, int h) {
    return p.x >= 0 && p.y >= 0 && p.x <= w - 1 && p.y <= h - 1;
}

AffixmentPoint Pixel(Point p) {
    return {static_cast<int16_t>(std::lround(p.x)), static_cast<int16_t>(std::lround(p.y))};
}

PinholeCamera MakeCamera(const SceneConfig& c, double focalMm) {
    return PinholeCamera({c.cameraHeight, c.cameraLateral, focalMm / c.sensorWidthMm * c.width,
                          c.tiltDegrees, c.panDegrees, c.width, c.height});
}

// A lens shows the scene well when both road edges leave the picture through its bottom row
// and the far end of the monitored stretch is well inside the picture.
bool ShowsZone(const SceneConfig& c, const PinholeCamera& camera, double left, double right) {
    const PictureLine l = EdgeLine(camera, left), r = EdgeLine(camera, right);
    const Point lf = LeftFoot(l, c.width, c.height), rf = RightFoot(r, c.width, c.height);
    double start, u, v;
    if (lf.y < c.height - 1 || rf.y < c.height - 1 || rf.x < 0 ||
        !ZoneStart(camera, l, r, right, c.width, c.height, start)) {
        return false;
    }
    return camera.Project({left, start + kZoneLength + 4, 0}, u, v) && v > 0.1 * c.height;
}

double ChooseFocalMm(const SceneConfig& c, double left, double right) {
    double focal = 12;
    while (focal > 2 && !ShowsZone(c, MakeCamera(c, focal), left, right)) {
        focal -= 0.25;
    }
    return focal;
}

}  // namespace

std::string BuildRoadGeometry(const SceneConfig& c, RoadGeometry& out) {
    out.lanes = c.lanes;
    out.laneWidth = c.laneWidth;
    out.left = -0.5 * c.lanes * c.laneWidth;
    out.right = -out.left;
    const double focalMm = c.focalMm > 0 ? c.focalMm : ChooseFocalMm(c, out.left, out.right);
    out.camera = MakeCamera(c, focalMm);
    const int w = c.width, h = c.height;

    const PictureLine left = EdgeLine(out.camera, out.left);
    const PictureLine right = EdgeLine(out.camera, out.right);
    double start;
    if (!ZoneStart(out.camera, left, right, out.right, w, h, start)) {
        return "the road does not reach the bottom of the picture";
    }
    // The edges are marked from where they leave the picture to a little beyond the zone.
    const double farY = start + kZoneLength + 4;
    Point ends[4];  // left lower, left upper, right lower, right upper
    ends[0] = LeftFoot(left, w, h);
    ends[2] = RightLowerEnd(right, w, h);
    if (!out.camera.Project({out.left, farY, 0}, ends[1].x, ends[1].y) ||
        !out.camera.Project({out.right, farY, 0}, ends[3].x, ends[3].y)) {
        return "the far end of the monitored stretch lies behind the camera";
    }
    for (const Point& p : ends) {
        if (!Inside(p, w, h)) {
            return "the monitored stretch does not fit the picture: use a shorter focal length, "
                   "a steeper tilt or a higher camera";
        }
    }

    AffixmentScene& s = out.scene;
    s = AffixmentScene{};
    s.lanes = static_cast<uint32_t>(c.lanes);
    for (int lane = 0; lane < 6; ++lane) {
        s.direction[lane] = lane < c.lanes ? static_cast<uint32_t>(c.Direction(lane)) : 0;
    }
    for (int i = 0; i < 4; ++i) {
        s.image[i] = Pixel(ends[i]);
        double x, y;
        if (!out.camera.GroundAt(s.image[i].x, s.image[i].y, x, y) || std::fabs(x) > 327 ||
            std::fabs(y) > 327) {
            return "a reference point lies off the ground or beyond 327 m";
        }
        s.earth[i] = {static_cast<int16_t>(std::lround(100 * x)),
                      static_cast<int16_t>(std::lround(100 * y))};
    }
    s.leftRoadEdge[0] = s.image[0];
    s.leftRoadEdge[1] = s.image[1];
    s.rightRoadEdge[0] = s.image[2];
    s.rightRoadEdge[1] = s.image[3];
    if (s.image[0].y == s.image[1].y || s.image[2].y == s.image[3].y) {
        return "a road edge runs along a picture row";
    }

    // The zone as the engine finds it from the marked (whole-pixel) edges.
    const auto marked = [](AffixmentPoint a, AffixmentPoint b) {
        return PictureLine{double(a.x), double(a.y), double(b.x), double(b.y)};
    };
    if (!ZoneStart(out.camera, marked(s.image[0], s.image[1]), marked(s.image[2], s.image[3]),
                   out.right, w, h, out.zoneStart)) {
        return "the road does not reach the bottom of the picture";
    }
    out.zoneEnd = out.zoneStart + kZoneLength;

    out.cameraRecord.effectivePixelsWidth = static_cast<uint32_t>(w);
    out.cameraRecord.effectivePixelsHeight = static_cast<uint32_t>(h);
    out.cameraRecord.cellWidth = c.sensorWidthMm * 1000 / w;
    out.cameraRecord.cellHeight = out.cameraRecord.cellWidth;
    out.cameraRecord.focus = focalMm;
    out.cameraRecord.cameraHeight = c.cameraHeight;
    return {};
}

}  // namespace road_render
