/*
 * Renders the still background once, as grey bytes. Each pixel averages four sub-samples. Each
 * sub-sample is traced through the camera to a ground point, or gets a sky grey when its ray
 * misses the ground. A ground point is shaded as a marking, road surface, shoulder or grass, each
 * with value-noise texture, and is then blended toward the sky grey with distance. Night scales
 * every grey down.
 */
#include "testing/render/road_background.h"

#include <algorithm>
#include <cmath>

#include "testing/render/random.h"

namespace road_render {
namespace {

// Widths are in metres. Lane lines are dashed 3 m on in every 12 m.
constexpr double kEdgeLineWidth = 0.15;
constexpr double kLaneLineWidth = 0.12;
constexpr double kDashLength = 3, kDashCycle = 12;

// Smoothstep maps 0, 0.5 and 1 to themselves, with zero slope at both ends, so noise cells join
// without creases.
double Smooth(double t) {
    return t * t * (3 - 2 * t);
}

// Value noise in -1..1 with cells of the given size (metres).
double ValueNoise(double x, double y, double cell, uint32_t salt) {
    const double fx = x / cell, fy = y / cell;
    const double ix = std::floor(fx), iy = std::floor(fy);
    const double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    const auto corner = [&](int dx, int dy) {
        // The low 16 bits of the corner hash are scaled to -1..1: 0 gives -1 and 65535 gives 1.
        return (HashCell(static_cast<int32_t>(ix) + dx, static_cast<int32_t>(iy) + dy, salt) &
                0xFFFF) /
                   32767.5 -
               1;
    };
    // A bilinear blend of the four cell corners, using the smoothed fractions as weights.
    const double top = corner(0, 0) + tx * (corner(1, 0) - corner(0, 0));
    const double bottom = corner(0, 1) + tx * (corner(1, 1) - corner(0, 1));
    return top + ty * (bottom - top);
}

// Fine texture fades out where one pixel covers more ground than its cells.
double Texture(double x, double y, double footprint, uint32_t salt) {
    double value = 0;
    const double cells[3] = {3.0, 0.8, 0.2};
    const double amplitudes[3] = {0.5, 0.35, 0.3};
    for (int i = 0; i < 3; ++i) {
        // fade = 1.5 - 2 * footprint / cell, clamped to 0..1. For example, a 0.1 m footprint gives
        // 0.5 for the 0.2 m cells and 1 for the larger ones; an octave vanishes once the footprint
        // reaches 0.75 of its cell.
        const double fade = std::clamp(1.5 - footprint / cells[i] * 2, 0.0, 1.0);
        value += fade * amplitudes[i] * ValueNoise(x, y, cells[i], salt + i);
    }
    return value;
}

bool OnMarking(const SceneConfig& c, const RoadGeometry& road, double x, double y) {
    // The edge lines begin 0.1 m inside each road edge and are 0.15 m wide.
    if ((x >= road.left + 0.1 && x < road.left + 0.1 + kEdgeLineWidth) ||
        (x <= road.right - 0.1 && x > road.right - 0.1 - kEdgeLineWidth)) {
        return true;
    }
    for (int lane = 1; lane < c.lanes; ++lane) {
        const double centre = road.left + lane * road.laneWidth;
        if (std::fabs(x - centre) > 0.5 * kLaneLineWidth) {
            continue;
        }
        // Lanes of opposite direction are parted by a solid line; lanes of the same direction by a
        // dashed one.
        if (c.Direction(lane) != c.Direction(lane - 1)) {
            return true;  // solid line between the two directions
        }
        // The double fmod folds negative y into 0..12, so y = -1 maps to 11, which lies in a gap.
        return std::fmod(std::fmod(y, kDashCycle) + kDashCycle, kDashCycle) < kDashLength;
    }
    return false;
}

double GroundGrey(const SceneConfig& c, const RoadGeometry& road, double x, double y,
                  double footprint) {
    const double light = c.night ? 0.22 : 1;
    if (x >= road.left && x <= road.right) {
        if (OnMarking(c, road, x, y)) {
            return light * (205 + 10 * Texture(x, y, footprint, 7));
        }
        return light * (100 + 14 * Texture(x, y, footprint, 1));
    }
    const double out = std::min(std::fabs(x - road.left), std::fabs(x - road.right));
    // Ground within 1.5 m of the nearer road edge is shoulder; anything farther out is grass.
    const double base = out < 1.5 ? 125 : 78;  // a light shoulder, then grass
    return light * (base + 22 * Texture(x, y, footprint, out < 1.5 ? 3 : 5));
}

double Grey(const SceneConfig& c, const RoadGeometry& road, double u, double v) {
    double x, y;
    // A ray that misses the ground gets sky. By day the sky runs from 200 at the top row toward
    // 170 at the bottom.
    if (!road.camera.GroundAt(u, v, x, y)) {
        return c.night ? 8 : 200 - 30 * v / c.height;
    }
    // The three-argument hypot gives the straight-line distance from the camera to the ground
    // point.
    const double distance = std::hypot(x - road.camera.Position().x, y, road.camera.Position().z);
    // This approximates the ground metres covered by one pixel, which Texture uses to fade fine
    // detail.
    const double footprint = distance / road.camera.FocalPixels();
    // At 600 m only e^-1 (about 37%) of the ground grey remains; the rest is sky.
    const double haze = std::exp(-distance / 600);
    const double sky = c.night ? 8 : 185;
    return haze * GroundGrey(c, road, x, y, footprint) + (1 - haze) * sky;
}

}  // namespace

std::vector<uint8_t> RenderBackground(const SceneConfig& c, const RoadGeometry& road) {
    std::vector<uint8_t> picture(static_cast<size_t>(c.width) * c.height);
    // Sub-samples sit at quarter-pixel offsets, forming a 2x2 pattern; their mean is rounded and
    // clamped to a byte.
    const double offsets[2] = {-0.25, 0.25};
    for (int row = 0; row < c.height; ++row) {
        for (int col = 0; col < c.width; ++col) {
            double sum = 0;
            for (double dv : offsets) {
                for (double du : offsets) {
                    sum += Grey(c, road, col + du, row + dv);
                }
            }
            picture[static_cast<size_t>(row) * c.width + col] =
                static_cast<uint8_t>(std::clamp(sum / 4 + 0.5, 0.0, 255.0));
        }
    }
    return picture;
}

}  // namespace road_render
