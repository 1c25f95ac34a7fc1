// Shadow regions: every kept target lays a region behind it, along the lean of vertical objects,
// where a later vehicle of its direction would be hidden by it. A target created inside such a
// region is marked occluded and is never reported as driving the wrong way.
#include <algorithm>

#include "engine/tracker/vehicle_tracker.h"

namespace {

// Plane rows a region moves per call: half the per-call shift of the target that laid it, at
// least one row so that every region leaves the road.
int32_t RegionStep(float shift) {
    return std::max(static_cast<int32_t>(shift) / 2, 1);
}

// Column at band y of the edge from (x0, y0) to (x1, y1); y0 != y1.
int32_t EdgeColumn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t y) {
    return ((y1 - y0) * x0 + (x1 - x0) * (y - y0)) / (y1 - y0);
}

// Whether the region's span and the target's span at one band share at least half the target's
// width, the half truncated toward zero.
bool CoversHalf(int32_t sl, int32_t sr, int32_t tl, int32_t tr) {
    return Overlap(sl, sr, tl, tr) >= (tr - tl) / 2;
}

// The columns of a region: the target's span carried band by band from band `from` through band
// `to` (step -1 goes up the road, +1 towards the camera), each side moved by the lean of the
// band it enters, then joined with the target's own span. A side pushed off the road is held at
// its edge so that the next lookup stays inside the table.
Span ShadowSpan(const C_VehicleTracker& tracker, const TargetSegment& seg, int32_t from, int32_t to,
                int32_t step) {
    const int32_t lastColumn = tracker.gridWidth - 1;
    int32_t left = std::clamp(seg.left, 0, lastColumn);
    int32_t right = std::clamp(seg.right, 0, lastColumn);
    for (int32_t band = from; (to - band) * step >= 0; band += step) {
        left = std::clamp(left - step * tracker.Lean(band, left), 0, lastColumn);
        right = std::clamp(right - step * tracker.Lean(band, right), 0, lastColumn);
    }
    return {std::min(left, seg.left), std::max(right, seg.right)};
}

// A new region over bands top..bottom and the columns `span`, moving with the target that laid it.
void FillRegion(ShadowRegion& region, const VehicleTarget& t, int32_t top, int32_t bottom,
                Span span) {
    region.top = top;
    region.bottom = bottom;
    region.topPos = top;
    region.bottomPos = bottom;
    region.topLeft = region.bottomLeft = span.start;
    region.topRight = region.bottomRight = span.end;
    region.step = RegionStep(t.shift);
    region.direction = t.direction;
}

// Marks the target when a region of the direction covers enough of it.
void MarkOccluded(const C_VehicleTracker& tracker, VehicleTarget& t, int32_t direction) {
    for (const ShadowRegion& region : tracker.shadows) {
        if (region.direction == direction && tracker.ShadowHitsTarget(region, t)) {
            t.occluded = 1;
        }
    }
}

}  // namespace

void C_VehicleTracker::AddShadowNear(const VehicleTarget& t) {
    ShadowRegion* region = shadows.Append();
    if (region != nullptr) {
        const TargetSegment& seg = t.segments[0];
        FillRegion(*region, t, farFirstBand, seg.bottom,
                   ShadowSpan(*this, seg, seg.bottom - 1, farFirstBand, -1));
    }
}

void C_VehicleTracker::AddShadowFar(const VehicleTarget& t) {
    ShadowRegion* region = shadows.Append();
    if (region != nullptr) {
        const TargetSegment& seg = t.segments[0];
        FillRegion(*region, t, seg.top, nearLastBand,
                   ShadowSpan(*this, seg, seg.top + 1, nearLastBand, +1));
    }
}

void C_VehicleTracker::MarkOccludedNear(VehicleTarget& t) const {
    MarkOccluded(*this, t, 1);
}

void C_VehicleTracker::MarkOccludedFar(VehicleTarget& t) const {
    MarkOccluded(*this, t, 0);
}

bool C_VehicleTracker::ShadowHitsTarget(const ShadowRegion& s, const VehicleTarget& t) const {
    const TargetSegment& seg = t.segments[0];
    if (Overlap(s.top, s.bottom, seg.top, seg.bottom) < 0) {
        return false;
    }
    if (Overlap(std::min(s.topLeft, s.bottomLeft), std::max(s.bottomRight, s.topRight),
                std::min(seg.topLeft, seg.bottomLeft),
                std::max(seg.bottomRight, seg.topRight)) < 0) {
        return false;
    }
    if (s.top == s.bottom) {
        return false;
    }
    const auto regionLeft = [&](int32_t y) {
        return EdgeColumn(s.topLeft, s.top, s.bottomLeft, s.bottom, y);
    };
    const auto regionRight = [&](int32_t y) {
        return EdgeColumn(s.topRight, s.top, s.bottomRight, s.bottom, y);
    };
    if (seg.top == seg.bottom) {
        return CoversHalf(regionLeft(seg.top), regionRight(seg.top), seg.topLeft, seg.topRight);
    }
    for (int32_t y = seg.top; y <= seg.bottom; ++y) {
        const int32_t tl = EdgeColumn(seg.topLeft, seg.top, seg.bottomLeft, seg.bottom, y);
        const int32_t tr = EdgeColumn(seg.topRight, seg.top, seg.bottomRight, seg.bottom, y);
        if (CoversHalf(regionLeft(y), regionRight(y), tl, tr)) {
            return true;
        }
    }
    return false;
}

void C_VehicleTracker::MoveShadowsNear() {
    shadows.Pass([&](ShadowRegion& region) {
        if (region.direction != 1) {
            return false;
        }
        const double d = static_cast<double>(region.step) / rowsPerBand;
        region.bottomPos += d;
        region.bottom = static_cast<int32_t>(region.bottomPos);
        region.topPos += d;
        region.top = static_cast<int32_t>(region.topPos);
        return region.top > nearLastBand;
    });
}

void C_VehicleTracker::MoveShadowsFar() {
    shadows.Pass([&](ShadowRegion& region) {
        if (region.direction != 0) {
            return false;
        }
        const double d = static_cast<double>(region.step) / rowsPerBand;
        region.topPos -= d;
        region.top = static_cast<int32_t>(region.topPos);
        region.bottomPos -= d;
        region.bottom = static_cast<int32_t>(region.bottomPos);
        return region.bottom < farFirstBand;
    });
}
