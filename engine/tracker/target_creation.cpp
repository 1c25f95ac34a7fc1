// Creation of targets where a vehicle's leading edge enters an entry zone: a posEdge run in the
// near zone for a vehicle coming towards the camera, a negEdge run (or a moving run under a
// headlight pair) in the far zone for one going away, and the tests that decide whether the
// edge belongs to a new vehicle.
#include <algorithm>
#include <limits>

#include "engine/tracker/side_cuts.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// Motion runs beside a candidate move its end to their start or end when they reach less than
// this many columns beyond it; runs reaching further move it by kFarWidening only.
constexpr int32_t kNearWidening = 12;
constexpr int32_t kFarWidening = 8;

// A creating run within this many columns beside a target's other-polarity edges is covered.
constexpr int32_t kExtensionReach = 8;

// Label of a moving run that another run must carry for the target to count as confirmed.
constexpr int32_t kTowardsLabel = 1;
constexpr int32_t kAwayLabel = 2;

// True when any run of the band overlaps [x0, x1] and carries the label.
bool AnyRunLabelled(const BandRunList& list, int32_t band, int32_t x0, int32_t x1, int32_t label) {
    for (const BandRun& run : RunsOf(list, band)) {
        if (run.label == label && Overlap(run, x0, x1) > 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t C_VehicleTracker::LaneDirectionAt(int32_t x0, int32_t x1) const {
    return laneDirection[Centre(x0, x1) / laneColumns];
}

bool C_VehicleTracker::TakeCandidate(const BandRun& run, int32_t band, uint32_t direction,
                                     Candidate& c) const {
    const int32_t ownLabel = direction == 1 ? kTowardsLabel : kAwayLabel;
    const int32_t label = LabelOver(input->moving, band, run.start, run.end);
    if ((label != 0 && label != ownLabel) ||
        (label == 0 && LaneDirectionAt(run.start, run.end) != direction)) {
        return false;
    }
    if (run.end - run.start > laneColumns) {
        return false;
    }
    c = {run.start, run.end, label == ownLabel};
    WidenByMotion(c.x0, c.x1, band);
    return true;
}

void C_VehicleTracker::StartTargetsNear() {
    const BandRunList& edges = input->posEdge;
    for (int32_t b = nearLastBand; b >= nearFirstBand; --b) {
        for (int32_t i = 0; i < edges.count[b]; ++i) {
            Candidate c;
            if (TakeCandidate(edges.Row(b)[i], b, 1, c) && !CoveredNear(c.x0, c.x1)) {
                CreateTargetNear(c.x0, c.x1, b, c.labelled);
            }
        }
    }
}

// negEdge runs first, then moving runs, band by band; a moving run makes a target only under a
// headlight pair.
void C_VehicleTracker::StartTargetsFar() {
    for (int32_t b = farFirstBand; b <= farLastBand; ++b) {
        for (const bool fromMoving : {false, true}) {
            const BandRunList& candidates = fromMoving ? input->moving : input->negEdge;
            for (int32_t i = 0; i < candidates.count[b]; ++i) {
                Candidate c;
                if (TakeCandidate(candidates.Row(b)[i], b, 0, c) && !CoveredFar(c.x0, c.x1) &&
                    !EarlyCovers(c.x0, c.x1)) {
                    CreateTargetFar(c.x0, c.x1, b, c.labelled, fromMoving);
                }
            }
        }
    }
}

void C_VehicleTracker::DropNewestTarget() {
    targets.RemoveAt(targets.Count() - 1);
}

void C_VehicleTracker::CreateTargetNear(int32_t x0, int32_t x1, int32_t band, bool labelled) {
    VehicleTarget* node = targets.Append();
    if (node == nullptr) {
        return;
    }
    VehicleTarget& t = *node;
    InitTargetNear(t, input->moving, x0, x1, band);
    const TargetSegment& s = t.segments[0];
    t.confirmed = AnyRunLabelled(input->labelled->moving, band, x0, x1, kTowardsLabel) ? 1 : 0;
    const uint32_t laneWay = LaneDirectionAt(s.left, s.right);
    int32_t prevBand = 0;
    if (!labelled && (laneWay == 0 || !FindPrevMovingAbove(s.left, s.right, s.top, prevBand))) {
        DropNewestTarget();
        return;
    }
    if (BackwardMotionNear(s.left, s.right, s.bottom)) {
        DropNewestTarget();
        return;
    }
    TestTallNear(t);
    if (MeasureSpeedNear(t) == 0) {
        DropNewestTarget();
        return;
    }
    if (s.length <= shortMax) {
        t.subClass = ReleaseAndSubClassNear(t);
        // A target released from the Following it was given for lack of evidence is Entering
        // now: the re-check must not send it to Entering a second time once it has completed.
        if (t.state == kEntering) {
            t.recheck = 0;
        }
    }
    ExtendSpanNear(t);
    if (laneWay == 0 && ChainReachesLaneNear(t)) {
        t.state = kFollowing;
    }
    MarkOccludedNear(t);
    AddShadowNear(t);
}

bool C_VehicleTracker::LightPairOver(const VehicleTarget& t, int32_t firstBand,
                                     int32_t lastBand) const {
    const TargetSegment& s = t.segments[0];
    const int32_t count = std::min(input->lights->count, kMaxLightPositions);
    for (int32_t i = 0; i < count; ++i) {
        const LightPosition& light = input->lights->entries[i];
        const int32_t h = light.row / rowsPerBand;
        if (h >= firstBand && h <= lastBand && Overlap(h - 1, h, s.top, s.bottom) > 0 &&
            Overlap(light.x0 / columnScale, light.x1 / columnScale, s.left, s.right) > 0) {
            return true;
        }
    }
    return false;
}

void C_VehicleTracker::CreateTargetFar(int32_t x0, int32_t x1, int32_t band, bool labelled,
                                       bool fromMoving) {
    VehicleTarget* node = targets.Append();
    if (node == nullptr) {
        return;
    }
    VehicleTarget& t = *node;
    InitTargetFar(t, input->moving, x0, x1, band);
    const TargetSegment& s = t.segments[0];
    bool lit = false;
    if (fromMoving) {
        // A moving run makes a vehicle only under a headlight pair, and is complete at once.
        if (!LightPairOver(t, std::numeric_limits<int32_t>::min(),
                           std::numeric_limits<int32_t>::max())) {
            DropNewestTarget();
            return;
        }
        t.state = kComplete;
        lit = true;
    }
    t.confirmed = AnyRunLabelled(input->labelled->moving, band, x0, x1, kAwayLabel) ? 1 : 0;
    const uint32_t laneWay = LaneDirectionAt(s.left, s.right);
    int32_t prevBand = 0;
    if (!labelled && (laneWay != 0 || !FindPrevMovingBelow(s.left, s.right, s.bottom, prevBand))) {
        DropNewestTarget();
        return;
    }
    t.tall = s.bottom - s.top > 2 ? 1 : 0;
    if (MeasureSpeedFar(t) == 0) {
        DropNewestTarget();
        return;
    }
    if (s.length <= shortMax) {
        t.subClass = lit ? 2 : ReleaseAndSubClassFar(t);
    }
    ExtendSpanFar(t);
    if (laneWay != 0 && ChainReachesLaneFar(t)) {
        t.state = kFollowing;
    }
    MarkOccludedFar(t);
    AddShadowFar(t);
}

void C_VehicleTracker::WidenByMotion(int32_t& x0, int32_t& x1, int32_t band) const {
    int32_t first = 0;  // a start of 0 counts as none found yet
    int32_t last = 0;
    bool matched = false;
    for (const BandRun& m : RunsOf(input->motion, band)) {
        const int32_t o = Overlap(m, x0, x1);
        if (o > Half(m.start, m.end) || o > Half(x0, x1)) {
            if (first == 0) {
                first = m.start;
            }
            last = m.end;
            matched = true;
        }
    }
    if (!matched) {
        return;
    }
    const int32_t d = x0 - first;
    if (d > 0 && d < kNearWidening) {
        x0 = first;
    } else if (d >= kNearWidening) {
        x0 -= kFarWidening;
    }
    const int32_t e = last - x1;
    if (e > 0 && e < kNearWidening) {
        x1 = last;
    } else if (e >= kNearWidening) {
        x1 += kFarWidening;
    }
}

bool C_VehicleTracker::Covered(int32_t x0, int32_t x1, int32_t direction) const {
    for (const VehicleTarget& t : targets) {
        if (t.direction != direction) {
            continue;
        }
        const TargetSegment& s = t.segments[0];
        if (Overlap(x0, x1, s.left, s.right) >= 2) {
            return true;
        }
        if (t.splitLeft != kNoColumn) {
            const int32_t o = Overlap(x0, x1, t.splitLeft, t.splitRight);
            if (o >= HalfDiv(x0, x1) || o >= HalfDiv(t.splitLeft, t.splitRight)) {
                return true;
            }
        }
        if (t.extLeft != kNoColumn && Overlap(x0, x1, t.extLeft, s.left) >= Half(x0, x1) &&
            s.left - x1 < kExtensionReach) {
            return true;
        }
        if (t.extRight != kNoColumn && Overlap(x0, x1, s.right, t.extRight) >= Half(x0, x1) &&
            x0 - s.right < kExtensionReach) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::CoveredNear(int32_t x0, int32_t x1) const {
    return Covered(x0, x1, 1);
}

bool C_VehicleTracker::CoveredFar(int32_t x0, int32_t x1) const {
    return Covered(x0, x1, 0);
}

// Counts, over the previous-frame runs above the new target, the labels of the current runs
// they lead to; away-only motion means the edge belongs to a vehicle going the other way.
bool C_VehicleTracker::BackwardMotionNear(int32_t left, int32_t right, int32_t bottom) const {
    int32_t towards = 0;
    int32_t away = 0;
    bool found = false;
    // Band 0 holds no runs and has no band above it.
    for (int32_t i = bottom; i >= std::max(bottom - zoneBands, 1); --i) {
        for (const BandRun& p : RunsOf(input->movingPrev, i - 1)) {
            const int32_t o = Overlap(p, left, right);
            if (o >= Half(p.start, p.end) || o >= Half(left, right)) {
                found = true;
                const int32_t label = LabelOver(input->moving, i, p.start, p.end);
                towards += label == kTowardsLabel ? 1 : 0;
                away += label == kAwayLabel ? 1 : 0;
            } else if (found) {
                break;
            }
        }
    }
    return away > 0 && towards == 0;
}

bool C_VehicleTracker::LightPairOverNear(const VehicleTarget& t) const {
    return LightPairOver(t, bandCount / 2, nearFirstBand);
}

bool C_VehicleTracker::WeakEvidenceOver(const VehicleTarget& t) const {
    const TargetSegment& s = t.segments[0];
    for (int32_t b = std::min(s.bottom, bandCount - 1); b >= std::max(s.top, 0); --b) {
        if (AnyRunOver(RunsOf(input->negEdgeWeak, b), Span{s.left, s.right})) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::OppositeLabelInBand(const VehicleTarget& t, int32_t band,
                                           int32_t opposite) const {
    const TargetSegment& s = t.segments[0];
    for (const BandRun& run : RunsOf(input->moving, band)) {
        if (Overlap(run, s.left, s.right) > 4 &&
            LabelOver(input->moving, band, run.start, run.end) == opposite) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::OppositeLabelNear(const VehicleTarget& t) const {
    for (int32_t b = nearLastBand; b >= farFirstBand; --b) {
        if (OppositeLabelInBand(t, b, kAwayLabel)) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::OppositeLabelFar(const VehicleTarget& t) const {
    for (int32_t b = farFirstBand; b <= nearLastBand; ++b) {
        if (OppositeLabelInBand(t, b, kTowardsLabel)) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::LiesOnEarlyTarget(const VehicleTarget& early, int32_t x0, int32_t x1) {
    const int32_t o = Overlap(x0, x1, early.segments[0].left, early.segments[0].right);
    return o >= 2 || o == x1 - x0 + 1;
}

bool C_VehicleTracker::EarlyCovers(int32_t x0, int32_t x1) const {
    for (const VehicleTarget& t : earlyTargets) {
        if (LiesOnEarlyTarget(t, x0, x1)) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::ChainStep(Span& span, int32_t band) const {
    const Span before = span;
    bool touched = false;
    for (const BandRun& run : RunsOf(input->motion, band)) {
        if (Overlap(run, before.start, before.end) >= 0) {
            if (!touched) {
                span.start = run.start;
            }
            span.end = run.end;
            touched = true;
        }
    }
    return touched;
}

bool C_VehicleTracker::SpanReachesLane(Span span, uint32_t direction) const {
    for (int32_t i = 0; i < laneCount; ++i) {
        if (laneDirection[i] == direction &&
            Overlap(span.start, span.end, i * laneColumns, (i + 1) * laneColumns - 1) > 2) {
            return true;
        }
    }
    return false;
}

// Follows the motion runs touching the target band by band, first away from the camera, then
// towards it, and answers whether the chain reaches a lane of the given direction.
bool C_VehicleTracker::ChainReachesLane(const VehicleTarget& t, uint32_t direction) const {
    const TargetSegment& s = t.segments[0];
    if (s.top >= 2) {
        Span span{s.left, s.right};
        for (int32_t b = s.top - 1; b >= 1 && ChainStep(span, b); --b) {
            if (SpanReachesLane(span, direction)) {
                return true;
            }
        }
    }
    Span span{s.left, s.right};
    for (int32_t b = s.bottom + 1; b <= bandCount - 1; ++b) {
        if (!ChainStep(span, b)) {
            return false;
        }
        if (SpanReachesLane(span, direction)) {
            return true;
        }
    }
    return false;
}

bool C_VehicleTracker::ChainReachesLaneNear(const VehicleTarget& t) const {
    return ChainReachesLane(t, 1);
}

bool C_VehicleTracker::ChainReachesLaneFar(const VehicleTarget& t) const {
    return ChainReachesLane(t, 0);
}
