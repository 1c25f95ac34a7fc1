// How far a target moved between the previous and the current analysed frame, in plane rows: an
// integer row shift by the smallest sum of absolute differences of the magnitude images over a
// box on the target, refined to a tenth of a row by matching spline-resampled row profiles.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/tracker/band_index.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

constexpr int32_t kSamplesPerRow = 10;
constexpr int32_t kTenthOffsets = 20;
// Profiles reach this many rows beyond the box on each side, so that the samples matched lie
// well inside their splines.
constexpr int32_t kCurrentMargin = 2;
constexpr int32_t kPreviousMargin = 3;

const uint16_t* Magnitudes(const int16_t* image) {
    return reinterpret_cast<const uint16_t*>(image);
}

int32_t SumOfDifferences(const uint16_t* cur, const uint16_t* prev, const ShiftBox& box,
                         int32_t rowLength, int32_t rowOffset) {
    int32_t sum = 0;
    for (int32_t r = box.firstRow; r <= box.lastRow; ++r) {
        const uint16_t* a = cur + int64_t{r} * rowLength;
        const uint16_t* b = prev + int64_t{r + rowOffset} * rowLength;
        for (int32_t x = box.firstColumn; x <= box.lastColumn; ++x) {
            sum += std::abs(int32_t{a[x]} - int32_t{b[x]});
        }
    }
    return sum;
}

}  // namespace

// The middle half of the target's span at its bottom band, in plane columns.
ShiftBox C_VehicleTracker::ShiftBoxColumns(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    const int32_t q = (s.bottomRight - s.bottomLeft) / 4;
    return ShiftBox{columnScale * (s.bottomLeft + q), 0, columnScale * (s.bottomRight - q), 0};
}

int32_t C_VehicleTracker::MeasureSpeedNear(VehicleTarget& t) {
    const TargetSegment& s = t.segments[0];
    int32_t band = 0;
    if (!FindPrevMovingAbove(s.left, s.right, s.bottom, band)) {
        return 0;
    }
    AssertBand(s.bottom);
    ShiftBox box = ShiftBoxColumns(t);
    box.firstRow = rowsPerBand * band;
    box.lastRow = rowsPerBand * (s.bottom + 1) - 1;
    return MeasureShift(t, box, 1);
}

int32_t C_VehicleTracker::MeasureSpeedFar(VehicleTarget& t) {
    const TargetSegment& s = t.segments[0];
    int32_t band = 0;
    if (!FindPrevMovingBelow(s.left, s.right, s.top, band)) {
        return 0;
    }
    AssertBand(s.top);
    ShiftBox box = ShiftBoxColumns(t);
    box.firstRow = rowsPerBand * s.top;
    box.lastRow = rowsPerBand * (band + 1) - 1;
    return MeasureShift(t, box, 0);
}

// The box's last row is found at row h - f of the previous frame: above it for a target of
// direction 1, which comes nearer, and below it for one of direction 0. The target keeps the
// shift in rows and its speed; the whole rows are answered.
int32_t C_VehicleTracker::MeasureShift(VehicleTarget& t, const ShiftBox& box, int32_t direction) {
    const uint16_t* cur = Magnitudes(input->magCur);
    const uint16_t* prev = Magnitudes(input->magPrev);
    const int32_t h = FindRowShiftSad(cur, prev, box, planeWidth, direction);
    const double f = EstimateSubRowShift(cur, prev, box, planeWidth, planeHeight, h);
    const double matched = double(h) - f;
    const double v = direction == 1 ? double(box.lastRow) - matched : matched - double(box.lastRow);
    t.shift = static_cast<float>(v);
    t.speed = v * 0.5;
    return direction == 1 ? box.lastRow - h : h - box.lastRow;
}

int32_t C_VehicleTracker::CoarseShiftFar(const VehicleTarget& t) const {
    const int32_t bottom = t.segments[0].bottom;
    AssertBand(bottom);
    ShiftBox box = ShiftBoxColumns(t);
    box.firstRow = std::max(rowsPerBand * (bottom - zoneBands), 0);
    box.lastRow = rowsPerBand * (bottom + 1) - 1;
    const int32_t h =
        FindRowShiftSad(Magnitudes(input->magCur), Magnitudes(input->magPrev), box, planeWidth, 0);
    const int32_t k = h - box.lastRow;
    return k > 2 ? k - 2 : k;
}

bool C_VehicleTracker::FindPrevMovingAbove(int32_t left, int32_t right, int32_t band0,
                                           int32_t& band) const {
    for (int32_t b = band0 - 1; b >= std::max(band0 - zoneBands, 0); --b) {
        if (PrevMovingMatches(left, right, b)) {
            band = b;
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::FindPrevMovingBelow(int32_t left, int32_t right, int32_t band0,
                                           int32_t& band) const {
    for (int32_t b = band0 + 1; b <= std::min(band0 + zoneBands, bandCount - 1); ++b) {
        if (PrevMovingMatches(left, right, b)) {
            band = b;
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::PrevMovingMatches(int32_t left, int32_t right, int32_t band) const {
    for (const BandRun& r : RunsInBand(input->movingPrev, band)) {
        const int32_t ov = Overlap(r, left, right);
        if (ov >= Half(r.start, r.end) || ov >= Half(left, right)) {
            return true;
        }
    }
    return false;
}

// Rows of the current box against rows of the previous frame displaced by k, for every k the
// plane allows; the first of equal sums wins, so the smallest displacement is preferred.
int32_t C_VehicleTracker::FindRowShiftSad(const uint16_t* cur, const uint16_t* prev,
                                          const ShiftBox& box, int32_t rowLength,
                                          int32_t direction) const {
    int32_t bestK = 0;
    int32_t bestSum = 0;
    bool found = false;
    const auto consider = [&](int32_t k, int32_t rowOffset) {
        const int32_t sum = SumOfDifferences(cur, prev, box, rowLength, rowOffset);
        if (!found || sum < bestSum) {
            bestK = k;
            bestSum = sum;
            found = true;
        }
    };
    if (direction == 1) {
        const int32_t kMax = std::min(box.firstRow, box.lastRow - box.firstRow);
        for (int32_t k = 0; k <= kMax; ++k) {
            consider(k, -k);
        }
        return box.lastRow - bestK;
    }
    const int32_t n = box.lastRow - box.firstRow;
    for (int32_t k = 0; k <= n && box.lastRow + k < planeHeight; ++k) {
        consider(k, k);
    }
    return box.lastRow + bestK;
}

double C_VehicleTracker::EstimateSubRowShift(const uint16_t* cur, const uint16_t* prev,
                                             const ShiftBox& box, int32_t rowLength, int32_t height,
                                             int32_t matchRow) {
    const int32_t r = box.lastRow - box.firstRow;
    const ShiftBox curBox{box.firstColumn, box.firstRow - kCurrentMargin, box.lastColumn,
                          box.lastRow + kCurrentMargin};
    if (curBox.firstRow < 0 || curBox.lastRow > height - 1) {
        return 0.0;
    }
    C_ShiftEstimator& e = estimator;
    RowProfiles(cur, e.profile, curBox, rowLength);
    e.splineCur.Fit(e.knotRows, e.profile);
    Resample(e.splineCur, e.resampledCur, r + 2 * kCurrentMargin);

    const ShiftBox prevBox{box.firstColumn, matchRow - r - kPreviousMargin, box.lastColumn,
                           matchRow + kPreviousMargin};
    if (prevBox.lastRow > height - 1 || prevBox.firstRow < 0) {
        return 0.0;
    }
    RowProfiles(prev, e.profile, prevBox, rowLength);
    e.splinePrev.Fit(e.knotRows, e.profile);
    Resample(e.splinePrev, e.resampledPrev, r + 2 * kPreviousMargin);

    const int32_t skip = kCurrentMargin * kSamplesPerRow;
    return BestTenthShift(e.resampledCur + skip, e.resampledPrev + skip, kSamplesPerRow * (r + 1));
}

// Ten samples per row from knot 0 to a tenth beyond knot `span` + 1; the positions are running
// sums of 0.1, as the matching offsets assume. Never more samples than the buffer holds.
void C_VehicleTracker::Resample(const CubicSpline& spline, double* out, int32_t span) const {
    const double end = double(span) + 1.1;
    const int32_t capacity = kSamplesPerRow * planeHeight;
    int32_t j = 0;
    for (double t = 0.0; t < end && j < capacity; t += 0.1) {
        out[j++] = spline.Evaluate(t);
    }
}

double C_VehicleTracker::BestTenthShift(const double* a, const double* b, int32_t count) const {
    int32_t bestC = 0;
    double bestSum = 0.0;
    for (int32_t c = 0; c < kTenthOffsets; ++c) {
        double sum = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            sum += std::fabs(a[i] - b[i + c]);
        }
        if (c == 0 || sum < bestSum) {
            bestC = c;
            bestSum = sum;
        }
    }
    return double(kSamplesPerRow - bestC) / 10.0;
}

void C_VehicleTracker::RowProfiles(const uint16_t* image, double* out, const ShiftBox& box,
                                   int32_t rowLength) const {
    for (int32_t r = box.firstRow; r <= box.lastRow; ++r) {
        const uint16_t* row = image + int64_t{r} * rowLength;
        double sum = 0.0;
        for (int32_t x = box.firstColumn; x <= box.lastColumn; ++x) {
            sum += row[x];
        }
        out[r - box.firstRow] = sum;
    }
}
