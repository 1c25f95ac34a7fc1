#include "testing/render/vehicle_painter.h"

#include <algorithm>
#include <cmath>

#include "testing/render/random.h"

namespace road_render {
namespace {

// Direction towards the sun: high, from the left and a little behind the camera.
const Vec3 kSun = [] {
    const Vec3 s{-0.45, -0.35, 0.82};
    return (1 / std::sqrt(Dot(s, s))) * s;
}();

constexpr int kMaxCorners = 12;

struct Box {
    double x0, x1, y0, y1, height;  // y0 the near end
    int direction;
};

// Clips a world polygon to the space in front of the camera and projects it.
int ProjectPolygon(const PinholeCamera& camera, const Vec3* world, int count, PicturePoint* out) {
    Vec3 cam[kMaxCorners];
    for (int i = 0; i < count; ++i) {
        cam[i] = camera.ToCamera(world[i]);
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const Vec3 a = cam[i], b = cam[(i + 1) % count];
        const bool aIn = a.z >= PinholeCamera::kNearDepth, bIn = b.z >= PinholeCamera::kNearDepth;
        if (aIn) {
            camera.ProjectCamera(a, out[n].x, out[n].y);
            ++n;
        }
        if (aIn != bIn) {
            const double t = (PinholeCamera::kNearDepth - a.z) / (b.z - a.z);
            camera.ProjectCamera(a + t * (b - a), out[n].x, out[n].y);
            ++n;
        }
    }
    return n;
}

template <class Op>
void FillWorldPolygon(GreyImage image, const PinholeCamera& camera, const Vec3* world, int count,
                      Op op) {
    PicturePoint points[kMaxCorners];
    const int n = ProjectPolygon(camera, world, count, points);
    FillConvexPolygon(image, points, n, op);
}

// A rectangle o + s*a + t*b, s in [s0, s1], t in [t0, t1].
void FillPatch(GreyImage image, const PinholeCamera& camera, Vec3 o, Vec3 a, Vec3 b, double s0,
               double s1, double t0, double t1, uint8_t grey) {
    const Vec3 corners[4] = {o + s0 * a + t0 * b, o + s1 * a + t0 * b, o + s1 * a + t1 * b,
                             o + s0 * a + t1 * b};
    FillWorldPolygon(image, camera, corners, 4, [grey](uint8_t& p) { p = grey; });
}

Box BoxOf(const Vehicle& v, const RoadGeometry& road, int frame) {
    Box box{};
    const double centre = road.LaneCentre(v.lane) + v.lateralOffset;
    box.x0 = centre - 0.5 * v.width;
    box.x1 = centre + 0.5 * v.width;
    v.Extent(frame, box.y0, box.y1);
    box.height = v.height;
    box.direction = v.direction;
    return box;
}

// Windows as fractions of a face: along its horizontal axis (from the vehicle's front on the
// sides) and up its height.
struct WindowLayout {
    double sideFrom, sideTo, low, high;
    bool rear;
};

WindowLayout WindowsOf(VehicleType type) {
    switch (type) {
        case VehicleType::Van:
            return {0.04, 0.25, 0.55, 0.9, false};
        case VehicleType::Truck:
            return {0.02, 0.14, 0.6, 0.85, false};
        case VehicleType::Car:
            break;
    }
    return {0.3, 0.8, 0.58, 0.92, true};
}

// Real bodies show edges all along them (panel joints, roof rails, bumpers, bonnet and boot
// lines); flat faces would show only their outline. Darker lines across each face stand for them,
// at irregular spacings of their own for each vehicle: a regular pattern would match itself
// shifted by its pitch.
constexpr double kPanelGapMin = 0.3;  // metres between lines
constexpr double kPanelGapMax = 0.9;
constexpr double kPanelLine = 0.25;  // metres of line
constexpr double kPanelShade = 0.7;  // line grey over face grey

void PaintPanelLines(GreyImage image, const PinholeCamera& camera, Vec3 origin, Vec3 across,
                     Vec3 along, uint8_t grey, uint64_t seed) {
    Random spacing(seed);
    const double length = std::sqrt(Dot(along, along));
    const auto shade = static_cast<uint8_t>(grey * kPanelShade);
    for (double at = spacing.Uniform(kPanelGapMin, kPanelGapMax); at + kPanelLine < length;
         at += kPanelLine + spacing.Uniform(kPanelGapMin, kPanelGapMax)) {
        FillPatch(image, camera, origin, across, along, 0, 1, at / length,
                  (at + kPanelLine) / length, shade);
    }
}

// Below the body, between the wheels, lies the dark underside: a vehicle's faces start that far
// above the road.
constexpr double kGroundClearance = 0.3;  // metres
constexpr uint8_t kUnderside = 12;

void PaintShadow(GreyImage image, const PinholeCamera& camera, const Box& b) {
    // The roof's outline dropped along the sun's rays, joined to the footprint.
    const double dx = -b.height * kSun.x / kSun.z, dy = -b.height * kSun.y / kSun.z;
    const PicturePoint ground[8] = {{b.x0, b.y0},           {b.x1, b.y0},
                                    {b.x1, b.y1},           {b.x0, b.y1},
                                    {b.x0 + dx, b.y0 + dy}, {b.x1 + dx, b.y0 + dy},
                                    {b.x1 + dx, b.y1 + dy}, {b.x0 + dx, b.y1 + dy}};
    // Convex hull (monotone chain) of the eight ground points.
    PicturePoint sorted[8];
    std::copy(ground, ground + 8, sorted);
    std::sort(sorted, sorted + 8, [](PicturePoint p, PicturePoint q) {
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    const auto cross = [](PicturePoint o, PicturePoint a, PicturePoint c) {
        return (a.x - o.x) * (c.y - o.y) - (a.y - o.y) * (c.x - o.x);
    };
    PicturePoint hull[16];
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    for (int i = 6, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0)
            --k;
        hull[k++] = sorted[i];
    }
    Vec3 world[kMaxCorners];
    const int n = std::min(k - 1, kMaxCorners);
    for (int i = 0; i < n; ++i) {
        world[i] = {hull[i].x, hull[i].y, 0};
    }
    FillWorldPolygon(image, camera, world, n,
                     [](uint8_t& p) { p = static_cast<uint8_t>(p * 0.5); });
}

// The road lit ahead of a vehicle at night, brighter close to it.
void PaintLightPool(GreyImage image, const PinholeCamera& camera, const Box& b) {
    const double front = b.direction == 1 ? b.y0 : b.y1;
    const double sense = b.direction == 1 ? -1 : 1;
    for (double reach : {14.0, 7.0}) {
        const double spread = 0.1 * reach;
        const Vec3 pool[4] = {{b.x0 + 0.2, front, 0},
                              {b.x1 - 0.2, front, 0},
                              {b.x1 + spread, front + sense * reach, 0},
                              {b.x0 - spread, front + sense * reach, 0}};
        FillWorldPolygon(image, camera, pool, 4,
                         [](uint8_t& p) { p = static_cast<uint8_t>(std::min(255, p + 14)); });
    }
}

void PaintLamps(GreyImage image, const PinholeCamera& camera, const Box& b) {
    // The face towards the camera carries headlights (front) or tail lights (rear).
    const bool headlights = b.direction == 1;
    const double z = headlights ? 0.65 : 0.9;
    const double size = headlights ? 0.13 : 0.09;
    const uint8_t core = headlights ? 255 : 175;
    const double inset = headlights ? 0.35 : 0.25;
    for (double x : {b.x0 + inset, b.x1 - inset}) {
        double u, v;
        const Vec3 c = camera.ToCamera({x, b.y0 - 0.02, z});
        if (c.z < PinholeCamera::kNearDepth) {
            continue;
        }
        camera.ProjectCamera(c, u, v);
        const double radius = std::max(1.2, camera.FocalPixels() * size / c.z);
        FillDisc(image, u, v, 3 * radius, [core](uint8_t& p, double w) {
            const double glow = w > 0.67 ? core : core * 0.6 * w * w;
            p = static_cast<uint8_t>(std::max<double>(p, glow));
        });
    }
}

void PaintBox(GreyImage image, const PinholeCamera& camera, const Box& b, const Vehicle& v,
              bool night, bool bodyDetail) {
    const Vec3 eye = camera.Position();
    const double x0 = b.x0, x1 = b.x1, y0 = b.y0, y1 = b.y1, h = b.height;
    const WindowLayout windows = WindowsOf(v.type);
    const uint8_t glass = night ? 6 : 32;
    const auto grey = [&](Vec3 normal) {
        const double light = night ? 0.1 : 0.35 + 0.65 * std::max(0.0, Dot(normal, kSun));
        return static_cast<uint8_t>(std::clamp(255 * v.albedo * light + 4, 0.0, 255.0));
    };
    struct Face {
        Vec3 origin, across, up, normal;
        bool front, rear, side;
        bool sideFromFront;  // the side's horizontal axis runs from the vehicle's front
    };
    const bool frontNear = b.direction == 1;
    const Face faces[5] = {
        {{x0, y0, h}, {x1 - x0, 0, 0}, {0, y1 - y0, 0}, {0, 0, 1}, false, false, false, false},
        {{x0, y0, 0}, {x1 - x0, 0, 0}, {0, 0, h}, {0, -1, 0}, frontNear, !frontNear, false, false},
        {{x0, y1, 0}, {x1 - x0, 0, 0}, {0, 0, h}, {0, 1, 0}, !frontNear, frontNear, false, false},
        {{x0, y0, 0}, {0, y1 - y0, 0}, {0, 0, h}, {-1, 0, 0}, false, false, true, frontNear},
        {{x1, y0, 0}, {0, y1 - y0, 0}, {0, 0, h}, {1, 0, 0}, false, false, true, frontNear},
    };
    for (const Face& f : faces) {
        const Vec3 centre = f.origin + 0.5 * f.across + 0.5 * f.up;
        if (Dot(f.normal, eye - centre) <= 0) {
            continue;
        }
        FillPatch(image, camera, f.origin, f.across, f.up, 0, 1, 0, 1, grey(f.normal));
        if (bodyDetail) {
            PaintPanelLines(image, camera, f.origin, f.across, f.up, grey(f.normal),
                            static_cast<uint64_t>(v.id) * 8 + static_cast<uint64_t>(&f - faces));
            if (f.normal.z == 0) {
                FillPatch(image, camera, f.origin, f.across, f.up, 0, 1, 0, kGroundClearance / h,
                          kUnderside);
            }
        }
        if (f.front || (f.rear && windows.rear)) {
            FillPatch(image, camera, f.origin, f.across, f.up, 0.08, 0.92, windows.low,
                      windows.high, glass);
        } else if (f.side) {
            const double from = f.sideFromFront ? windows.sideFrom : 1 - windows.sideTo;
            const double to = f.sideFromFront ? windows.sideTo : 1 - windows.sideFrom;
            FillPatch(image, camera, f.origin, f.across, f.up, from, to, windows.low, windows.high,
                      glass);
        }
    }
    if (night) {
        PaintLamps(image, camera, b);
    }
}

}  // namespace

void PaintVehicles(GreyImage image, const RoadGeometry& road, bool night, bool bodyDetail,
                   const std::vector<Vehicle>& vehicles, int frame) {
    struct Visible {
        Box box;
        const Vehicle* vehicle;
        double distance;
    };
    std::vector<Visible> visible;
    const Vec3 eye = road.camera.Position();
    for (const Vehicle& v : vehicles) {
        if (!v.InFrame(frame)) {
            continue;
        }
        const Box b = BoxOf(v, road, frame);
        const Vec3 centre{0.5 * (b.x0 + b.x1), 0.5 * (b.y0 + b.y1), 0.5 * b.height};
        visible.push_back({b, &v, std::sqrt(Dot(centre - eye, centre - eye))});
    }
    for (const Visible& v : visible) {
        if (night) {
            PaintLightPool(image, road.camera, v.box);
        } else {
            PaintShadow(image, road.camera, v.box);
        }
    }
    std::sort(visible.begin(), visible.end(),
              [](const Visible& a, const Visible& b) { return a.distance > b.distance; });
    for (const Visible& v : visible) {
        PaintBox(image, road.camera, v.box, *v.vehicle, night, bodyDetail);
    }
}

}  // namespace road_render
