/*
 * Gives each stage of the engine one 64-bit hash per analysed frame, built from the values that
 * stage's state holds after the call that produces it. A small mixing Hasher takes 64-bit words.
 * Typed Add overloads widen integers and take floats by their bit pattern, and helper functions
 * walk each list or image only up to its count or size. HashPhaseA reads the stages left by the
 * analysing call, so it has to run before the reporting call. HashPhaseB reads the tracker after
 * the reporting call and hashes the records of both calls. Chain folds each frame's hash into a
 * running per-stage value.
 */
#include "stage_hashes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace golden {
namespace {

// A 64-bit hash of a sequence of values, eight bytes at a time.
class Hasher {
public:
    // The word is XORed in, then multiplied by an odd constant modulo 2^64, then the high bits are
    // folded down by a 29-bit shift. This way each word reaches the whole state, and the same
    // words given in another order give another state.
    void Add(uint64_t word) {
        m_state = (m_state ^ word) * 0x9e3779b97f4a7c15ull;
        m_state ^= m_state >> 29;
    }
    // Going through uint32_t first zero-extends the value, so -1 enters as 0x00000000ffffffff and
    // not as sixty-four one bits.
    void Add(int32_t v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(uint32_t v) { Add(static_cast<uint64_t>(v)); }
    // Floats and doubles are hashed by their bit pattern, so 0.0 and -0.0 differ, and so does any
    // change in the last bit.
    void Add(float v) { Add(std::bit_cast<uint32_t>(v)); }
    void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
    // Packed pixels or values with no padding between them.
    void AddBytes(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        // The length goes in first. Without it, 3 bytes 01 00 00 and 1 byte 01 would leave the
        // same zero-padded tail word.
        Add(static_cast<uint64_t>(bytes));
        for (; bytes >= 8; bytes -= 8, p += 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Add(word);
        }
        // The last 0 to 7 bytes are copied into a zeroed word, which is added even when no bytes
        // remain.
        uint64_t tail = 0;
        std::memcpy(&tail, p, bytes);
        Add(tail);
    }
    // Applies the finaliser to a copy, so the running state is left as it was.
    uint64_t Value() const {
        uint64_t h = m_state;  // the finaliser of MurmurHash3
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    }

private:
    uint64_t m_state = 0x6a09e667f3bcc908ull;
};

void AddRuns(Hasher& h, const BandRunList& list) {
    // Every band row is visited and its count hashed, so moving a run between rows, or leaving a
    // row empty, changes the hash.
    for (int32_t band = 0; band < kBandRowCount; ++band) {
        const int32_t count = list.count[band];
        h.Add(count);
        const BandRun* row = list.Row(band);
        for (int32_t i = 0; i < count; ++i) {
            h.Add(row[i].start);
            h.Add(row[i].end);
            h.Add(row[i].label);
        }
    }
}

void AddSegment(Hasher& h, const TargetSegment& s) {
    for (int32_t v : {s.top, s.bottom, s.left, s.right, s.bottomLeft, s.bottomRight, s.topLeft,
                      s.topRight, s.length, s.lengthAtCreation, s.edgeEvidence}) {
        h.Add(v);
    }
    h.Add(s.lengthExact);
}

void AddTarget(Hasher& h, const VehicleTarget& t) {
    for (int32_t v : {t.extLeft, t.extRight, t.mode, t.vehicleClass, t.centreLane, t.shareLane,
                      t.state, t.direction}) {
        h.Add(v);
    }
    h.Add(t.shift);
    h.Add(t.speed);
    for (int32_t v : {t.segmentCount, t.leftOnLean, t.rightOnLean, t.tall, t.subClass, t.leaveBand,
                      t.missCount, t.waitCount, t.leavingCalls, t.frontMissCount, t.occluded,
                      t.confirmed, t.splitLeft, t.splitRight}) {
        h.Add(v);
    }
    for (uint32_t v : {t.label1Seen, t.label2Seen, t.recheck}) {
        h.Add(v);
    }
    // Clamping to [0, kMaxSegments] limits the reads to the segments array; only that many
    // segments are hashed.
    const int32_t segments = std::clamp(t.segmentCount, 0, kMaxSegments);
    for (int32_t i = 0; i < segments; ++i) {
        AddSegment(h, t.segments[i]);
    }
}

void AddShadow(Hasher& h, const ShadowRegion& s) {
    for (int32_t v : {s.top, s.bottom, s.topLeft, s.topRight, s.bottomLeft, s.bottomRight, s.step,
                      s.direction}) {
        h.Add(v);
    }
    h.Add(s.topPos);
    h.Add(s.bottomPos);
}

// Hashes the count, then each node in iteration order, so the same nodes in another order give
// another hash.
template <typename List, typename AddNode>
void AddList(Hasher& h, const List& list, AddNode addNode) {
    h.Add(list.Count());
    for (const auto& node : list) {
        addNode(h, node);
    }
}

// All six records are hashed whatever the lane count, so records past the configured lanes count
// as well.
void AddRecords(Hasher& h, const ORVEX_LaneResult records[6]) {
    for (int i = 0; i < 6; ++i) {
        const ORVEX_LaneResult& r = records[i];
        for (int32_t v : {r.speed, r.length, r.headway, r.x, r.y, r.vehicleClass, r.presence}) {
            h.Add(v);
        }
    }
}

uint64_t HashPlanes(const C_Engine& engine) {
    const C_SceneGeometry& g = engine.SceneGeometry();
    // The half-grid images hold a quarter of the plane's entries. For example, a 320 x 240 plane
    // gives 76,800 entries and each half image 19,200. prj and bg8 take one byte per entry, the
    // other images an int16_t.
    const size_t plane = static_cast<size_t>(g.planeWidth) * g.planeHeight;
    const size_t half = plane / 4;
    const PrjImageSet& images = engine.PrjImages();
    Hasher h;
    h.AddBytes(images.prj, plane);
    h.AddBytes(images.mag, plane * sizeof(int16_t));
    h.AddBytes(images.halfB, half * sizeof(int16_t));
    h.AddBytes(images.halfC, half * sizeof(int16_t));
    h.AddBytes(images.bg8, plane);
    return h.Value();
}

uint64_t HashLights(const C_Engine& engine) {
    const LightPositions& lights = engine.Lights();
    Hasher h;
    h.Add(lights.count);
    for (int32_t i = 0; i < lights.count; ++i) {
        const LightPosition& p = lights.entries[i];
        h.Add(p.x0);
        h.Add(p.x1);
        h.Add(p.row);
        h.Add(p.speed);
    }
    return h.Value();
}

uint64_t HashEdgeRuns(const C_Engine& engine) {
    const EdgeRunLists& lists = engine.EdgeRuns();
    Hasher h;
    for (const BandRunList* list : {&lists.moving, &lists.motion, &lists.strong, &lists.posEdge,
                                    &lists.negEdge, &lists.posEdgeWeak, &lists.negEdgeWeak}) {
        AddRuns(h, *list);
    }
    return h.Value();
}

uint64_t HashLabelledRuns(const C_Engine& engine) {
    const LabelledRunLists& lists = engine.LabelledRuns();
    Hasher h;
    for (const BandRunList* list : {&lists.moving, &lists.motion, &lists.strong}) {
        AddRuns(h, *list);
    }
    return h.Value();
}

uint64_t HashVerticalMasks(const C_Engine& engine) {
    const C_SceneGeometry& g = engine.SceneGeometry();
    // Each mask has planeWidth / 2 columns (rounded down) by kBandRowCount rows of int32_t.
    const size_t cells = static_cast<size_t>(g.planeWidth / 2) * kBandRowCount;
    Hasher h;
    for (const int32_t* mask : {engine.VertStrong(), engine.VertWeak(), engine.VertMoving()}) {
        h.AddBytes(mask, cells * sizeof(int32_t));
    }
    return h.Value();
}

uint64_t HashStops(const C_Engine& engine) {
    const StopBoxList& stops = *engine.Stops();
    Hasher h;
    h.Add(stops.count);
    for (int32_t i = 0; i < stops.count; ++i) {
        const StopBox& b = stops.boxes[i];
        for (int32_t v : {b.top, b.bottom, b.left, b.right}) {
            h.Add(v);
        }
    }
    return h.Value();
}

uint64_t HashTracker(const C_Engine& engine) {
    const C_VehicleTracker& tracker = engine.Tracker();
    Hasher h;
    AddList(h, tracker.targets, AddTarget);
    AddList(h, tracker.earlyTargets, AddTarget);
    AddList(h, tracker.shadows, AddShadow);
    h.Add(tracker.readyCalls);
    // Per lane: the presence value and the stop flag, plus the stop box only while the flag is up.
    for (int32_t lane = 0; lane < tracker.laneCount; ++lane) {
        h.Add(tracker.presence[lane]);
        const LanePresence& stop = tracker.lanePresence[lane];
        h.Add(stop.flag);
        if (stop.flag != 0) {  // the box is stale while the flag is down
            for (int32_t v : {stop.topRow, stop.bottomRow, stop.left, stop.right}) {
                h.Add(v);
            }
        }
    }
    // The event list comes from the engine, not the tracker, but it is hashed under the tracker
    // stage.
    const VehicleEventList& events = engine.Events();
    h.Add(events.count);
    for (int32_t i = 0; i < events.count; ++i) {
        const VehicleEvent& e = events.entries[i];
        for (int32_t v : {e.left, e.right, e.topRow, e.bottomRow}) {
            h.Add(v);
        }
        h.Add(e.speed);
        for (int32_t v : {e.length, e.lengthAtCreation, e.vehicleClass, e.lane}) {
            h.Add(v);
        }
    }
    return h.Value();
}

}  // namespace

// Both values go into a fresh Hasher, so Chain(Chain(c, a), b) differs from Chain(Chain(c, b), a).
// The frame order is part of the result.
uint64_t Chain(uint64_t chain, uint64_t frameHash) {
    Hasher h;
    h.Add(chain);
    h.Add(frameHash);
    return h.Value();
}

// Reads state left by the analysing call. In the golden test it runs between that call and the
// reporting call of the same frame.
void HashPhaseA(const C_Engine& engine, StageHashes& out) {
    out[kFramePreparation] = HashPlanes(engine);
    out[kHeadlights] = HashLights(engine);
    out[kEdgeRuns] = HashEdgeRuns(engine);
    out[kMotionVoting] = HashLabelledRuns(engine);
    out[kVerticalEdges] = HashVerticalMasks(engine);
    out[kStopDetector] = HashStops(engine);
}

void HashPhaseB(const C_Engine& engine, const ORVEX_LaneResult analysing[6],
                const ORVEX_LaneResult reporting[6], StageHashes& out) {
    out[kVehicleTracker] = HashTracker(engine);
    // The analysing records go in before the reporting ones, so swapping the two arrays changes
    // the hash.
    Hasher h;
    AddRecords(h, analysing);
    AddRecords(h, reporting);
    out[kLaneRecords] = h.Value();
}

}  // namespace golden
