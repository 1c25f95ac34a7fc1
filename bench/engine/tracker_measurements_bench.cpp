// The tracker's measurements. Per call: the speed measurement of a new target over boxes of 2 and
// 6 bands, one lane and three lanes wide, and the coarse shift of a far target. Per analysed
// frame, for 1, 3 and 6 lanes on run lists of vehicles in every lane and on run lists as dense as
// their rows allow: the segment and advance steps of a full pool of 40 targets, half of each
// direction, each taken through its front path (front step, segments, labels, close or wait test)
// and its rear path (rear, gap and leave steps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/frame/lean_table.h"
#include "engine/phase_a/band_runs.h"
#include "engine/tracker/node_list.h"
#include "engine/tracker/vehicle_tracker.h"

namespace {

// The grid is kBands rows of gridWidth cells; the masks and the lean table have that size.
constexpr int32_t kBands = 24;
// The magnitude planes are planeWidth by 192.
constexpr int32_t kPlaneHeight = 192;
// Targets builds this many targets, 20 of each direction.
constexpr int32_t kTargets = 40;

// An initialised tracker over an input of its own.
class TrackerScene {
public:
    // The plane is twice as wide as the grid, so 3 lanes give a grid 96 wide and a plane 192 wide.
    explicit TrackerScene(int32_t lanes)
        : m_lanes(lanes), m_gridWidth(lanes * 32), m_planeWidth(lanes * 64) {
        // Every list gets room for the grid width and starts empty, so the Fill methods only ever
        // append.
        for (BandRunStorage* s : {&m_moving, &m_movingPrev, &m_posEdge, &m_negEdge, &m_motion,
                                  &m_strong, &m_strongPrev, &m_posEdgeWeak, &m_negEdgeWeak}) {
            s->Allocate(m_gridWidth);
            s->List().ClearCounts();
        }
        m_vertStrong.assign(size_t(m_gridWidth) * kBands, 0);
        m_vertWeak.assign(size_t(m_gridWidth) * kBands, 0);
        m_vertMoving.assign(size_t(m_gridWidth) * kBands, 0);
        m_lean.assign(size_t(m_gridWidth) * kBands, 0);
        C_SceneGeometry geometry;
        geometry.planeWidth = m_planeWidth;
        geometry.planeHeight = kPlaneHeight;
        geometry.vanishColumn = m_planeWidth / 2;
        // The vanishing column is the plane's centre. Row 400 lies below the plane's 192 rows.
        geometry.vanishRow = 400;
        FillLeanTable(geometry, m_lean.data(), m_gridWidth, kBands);
        // This must run before m_input is built, because m_input stores the magnitudes' data()
        // pointers. Later calls resize to the same size, which leaves those pointers valid.
        MakeMagnitudes(1);
        // ready comes first and is 1. The other entries refer to this object's members, so the
        // copy of a TrackerScene would still point at the original's storage; the last three
        // entries are null.
        m_input = {1,
                   m_moving.List(),
                   m_movingPrev.List(),
                   m_posEdge.List(),
                   m_negEdge.List(),
                   m_motion.List(),
                   m_strong.List(),
                   m_strongPrev.List(),
                   m_vertStrong.data(),
                   m_vertWeak.data(),
                   m_magCur.data(),
                   m_magPrev.data(),
                   m_vertMoving.data(),
                   m_posEdgeWeak.List(),
                   m_negEdgeWeak.List(),
                   m_lean.data(),
                   nullptr,
                   nullptr,
                   nullptr};
        // The directions alternate by lane. All 6 are passed whatever the lane count, and params
        // gives the count.
        const uint32_t directions[6] = {1, 0, 1, 0, 1, 0};
        int32_t shares[6] = {};
        for (int32_t i = 0; i < lanes; ++i) {
            // Splits 100 as evenly as possible: 3 lanes give 34, 33, 33 and 6 lanes give 17, 17,
            // 17, 17, 16, 16. Entries past the lane count stay 0.
            shares[i] = 100 / lanes + (i < 100 % lanes ? 1 : 0);
        }
        const TrackerParams params{m_gridWidth,  kBands,       lanes, directions,
                                   m_planeWidth, kPlaneHeight, shares};
        // Ready reports this result. Of the benchmarks, BM_SegmentAndAdvanceSteps checks it.
        m_ready = tracker.Init(params);
        // The tracker reads its input through this pointer, so scene changes made later are seen
        // by later calls.
        tracker.input = &m_input;
    }

    bool Ready() const { return m_ready; }
    const TrackerInput& Input() const { return m_input; }

    // In every lane a vehicle's runs over most bands, with edges, labels and band masks.
    void FillVehicles() {
        // Appends to whatever the lists already hold, so a second call would add a second set of
        // runs.
        for (int32_t lane = 0; lane < m_lanes; ++lane) {
            const int32_t x = lane * 32;
            for (int32_t b = 1; b < kBands - 1; ++b) {
                // Bands 3, 10 and 17 are skipped.
                if (b % 7 == 3) {
                    continue;  // gaps between parts of vehicles
                }
                // Labels land only on bands that are multiples of 4: band 4 gets 1 or 2, band 5
                // gets 0.
                const int32_t label = lane % 2 == 0 ? 1 : 2;
                // The start shifts by b%3, 0 to 2 columns depending on the band.
                Add(m_moving, b, x + 4 + b % 3, x + 26, b % 4 == 0 ? label : 0);
                Add(m_movingPrev, b, x + 4, x + 25);
                Add(m_motion, b, x + 3, x + 27);
                Add(m_strong, b, x + 6, x + 20);
                Add(m_strongPrev, b, x + 6, x + 20);
                Add(m_posEdge, b, x + 10, x + 18);
                Add(m_negEdge, b, x + 4, x + 12);
                Add(m_posEdgeWeak, b, x + 12, x + 20);
                Add(m_negEdgeWeak, b, x + 6, x + 14);
                // Marks columns x+5, x+10, up to x+25. The three masks are offset by 0, 1 and 2,
                // so they never share a cell.
                for (int32_t c = x + 5; c < x + 27; c += 5) {
                    Set(m_vertStrong, b, c);
                    Set(m_vertWeak, b, c + 1);
                    Set(m_vertMoving, b, c + 2);
                }
            }
        }
    }

    // Every row of every list as full as its room allows, every band mask set in half its cells.
    void FillDense() {
        for (int32_t b = 1; b < kBands - 1; ++b) {
            // gridWidth/8 runs per band, each 7 columns wide with a 1-column gap. For 3 lanes that
            // is 12 runs per band in each list.
            for (int32_t i = 0; i < m_gridWidth / 8; ++i) {
                const int32_t x = 8 * i;
                for (BandRunStorage* s :
                     {&m_moving, &m_movingPrev, &m_posEdge, &m_negEdge, &m_motion, &m_strong,
                      &m_strongPrev, &m_posEdgeWeak, &m_negEdgeWeak}) {
                    // Only moving gets labels, cycling through 0, 1 and 2. The last run's end of
                    // gridWidth-2 is clamped by Add to gridWidth-3.
                    Add(*s, b, x, x + 6, s == &m_moving ? i % 3 : 0);
                }
            }
            // Every even column is marked, which sets half the cells.
            for (int32_t c = 0; c < m_gridWidth; c += 2) {
                Set(m_vertStrong, b, c);
                Set(m_vertWeak, b, c);
                Set(m_vertMoving, b, c);
            }
        }
    }

    // Targets of both directions spread over the lanes and the zone.
    std::vector<VehicleTarget> Targets() const {
        // Returned by value, so the benchmark can copy the targets afresh each iteration.
        std::vector<VehicleTarget> targets(kTargets);
        for (int32_t i = 0; i < kTargets; ++i) {
            VehicleTarget& t = targets[i];
            MakeBlank(t);
            // Each pair of targets shares a lane: i = 0 and 1 use lane 0, i = 2 and 3 use lane 1,
            // wrapping at m_lanes.
            const int32_t lane = (i / 2) % m_lanes;
            // Even i gives direction 1. For example i = 5 with 3 lanes gives lane 2, direction 0,
            // rows 6 to 8, length 3, shift 11, and rightOnLean set.
            const int32_t near = i % 2 == 0;
            t.direction = near;
            t.mode = 1;
            t.segmentCount = 1;
            t.shift = 6.0f + float(i % 9);
            t.leftOnLean = i % 3 == 0;
            t.rightOnLean = i % 5 == 0;
            TargetSegment& s = t.segments[0];
            s.top = near ? 12 + i % 7 : 6;
            s.bottom = near ? 22 : 8 + i % 5;
            // Every target spans columns lane*32+4 to lane*32+26 on each side pair of its segment.
            s.left = s.topLeft = s.bottomLeft = lane * 32 + 4;
            s.right = s.topRight = s.bottomRight = lane * 32 + 26;
            s.length = s.bottom - s.top + 1;
            s.lengthExact = s.length;
        }
        return targets;
    }

    // Textured magnitudes whose content moved 7.3 rows towards increasing rows (direction 1) or
    // towards decreasing rows (direction 0) since the previous frame.
    void MakeMagnitudes(int32_t direction) {
        // Resizing to the size already held keeps data() unchanged, which m_input relies on.
        m_magCur.resize(size_t(m_planeWidth) * kPlaneHeight);
        m_magPrev.resize(m_magCur.size());
        // The sum lies between 160 and 718, so it fits in int16_t.
        const auto value = [](double r, int32_t x) {
            return static_cast<int16_t>(400 + 150 * std::sin(r / 3.1 + x * 0.05) +
                                        90 * std::sin(r / 7.7) + 13 * (x % 7));
        };
        for (int32_t r = 0; r < kPlaneHeight; ++r) {
            for (int32_t x = 0; x < m_planeWidth; ++x) {
                // With direction 1, row r of the current plane takes the texture the previous
                // plane has at r-7.3. A feature at previous row 10 therefore appears near current
                // row 17.
                m_magCur[size_t(r) * m_planeWidth + x] =
                    value(direction == 1 ? r - 7.3 : r + 7.3, x);
                m_magPrev[size_t(r) * m_planeWidth + x] = value(r, x);
            }
        }
    }

    C_VehicleTracker tracker;

private:
    void Add(BandRunStorage& storage, int32_t band, int32_t start, int32_t end, int32_t label = 0) {
        // Clamps the end to gridWidth-3. With 1 lane, for example, an end of 30 becomes 29.
        storage.List().Append(band, BandRun{start, std::min(end, m_gridWidth - 3), label});
    }
    void Set(std::vector<int32_t>& mask, int32_t band, int32_t column) const {
        // Columns past the grid are dropped. Marked cells become -1 and all others stay 0.
        if (column < m_gridWidth) {
            mask[size_t(band) * m_gridWidth + column] = -1;
        }
    }

    int32_t m_lanes;
    int32_t m_gridWidth;
    int32_t m_planeWidth;
    BandRunStorage m_moving, m_movingPrev, m_posEdge, m_negEdge, m_motion, m_strong, m_strongPrev,
        m_posEdgeWeak, m_negEdgeWeak;
    std::vector<int32_t> m_vertStrong, m_vertWeak, m_vertMoving, m_lean;
    std::vector<int16_t> m_magCur, m_magPrev;
    // Empty until the constructor fills it after the magnitudes exist.
    TrackerInput m_input = {};
    bool m_ready = false;
};

// range(0): box height in bands, range(1): target width in lanes.
VehicleTarget SpeedTarget(TrackerScene& scene, int32_t direction, int32_t bands, int32_t lanes) {
    VehicleTarget t;
    MakeBlank(t);
    t.direction = direction;
    TargetSegment& s = t.segments[0];
    // Direction 1 gives box rows 16 to 20, direction 0 gives rows 6 to 10. The width is 32 columns
    // per lane.
    s.top = direction == 1 ? 16 : 6;
    s.bottom = direction == 1 ? 20 : 10;
    s.left = s.bottomLeft = s.topLeft = 0;
    s.right = s.bottomRight = s.topRight = 32 * lanes - 1;
    // Regenerates the magnitudes so that they move in the target's direction.
    scene.MakeMagnitudes(direction);
    const BandRunList& prev = scene.Input().movingPrev;
    prev.ClearCounts();
    // With direction 1, a 2-band box puts the run in band 19 and a 6-band box in band 15. With
    // direction 0 the bands are 7 and 11.
    const int32_t band = direction == 1 ? s.bottom - (bands - 1) : s.top + (bands - 1);
    // The run spans columns 2 to 32*lanes-3, which is 2 to 93 for 3 lanes.
    prev.Append(band, BandRun{2, 32 * lanes - 3, 0});
    return t;
}

void BM_MeasureSpeedNear(benchmark::State& state) {
    // A 3-lane scene has a grid 96 wide, so a target 3 lanes wide fits it.
    TrackerScene scene(3);
    VehicleTarget t = SpeedTarget(scene, 1, int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.tracker.MeasureSpeedNear(t));
    }
    // Records the target's shift as it stands after the timed calls.
    state.counters["shift"] = t.shift;
}
// Runs four cases: 2 or 6 bands, each 1 or 3 lanes wide.
BENCHMARK(BM_MeasureSpeedNear)->ArgsProduct({{2, 6}, {1, 3}});

void BM_MeasureSpeedFar(benchmark::State& state) {
    TrackerScene scene(3);
    VehicleTarget t = SpeedTarget(scene, 0, int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.tracker.MeasureSpeedFar(t));
    }
    state.counters["shift"] = t.shift;
}
BENCHMARK(BM_MeasureSpeedFar)->ArgsProduct({{2, 6}, {1, 3}});

void BM_CoarseShiftFar(benchmark::State& state) {
    TrackerScene scene(3);
    VehicleTarget t = SpeedTarget(scene, 0, 6, int32_t(state.range(0)));
    // The box bottom becomes 12, whereas SpeedTarget placed the previous run in band 11 for a box
    // ending at 10.
    t.segments[0].bottom = 12;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.tracker.CoarseShiftFar(t));
    }
}
BENCHMARK(BM_CoarseShiftFar)->Arg(1)->Arg(3);

// range(0): lanes, range(1): 1 for dense run lists.
void BM_SegmentAndAdvanceSteps(benchmark::State& state) {
    TrackerScene scene(int32_t(state.range(0)));
    if (!scene.Ready()) {
        state.SkipWithError("Init");
        return;
    }
    // range(1) picks dense lists when nonzero and vehicle lists otherwise.
    if (state.range(1) != 0) {
        scene.FillDense();
    } else {
        scene.FillVehicles();
    }
    const std::vector<VehicleTarget> targets = scene.Targets();
    C_VehicleTracker& tracker = scene.tracker;
    int32_t complete = 0;
    for (auto _ : state) {
        for (const VehicleTarget& from : targets) {
            // Both copies are taken afresh from targets in every iteration, so each iteration
            // starts from the same 40 targets and the front steps never touch the rear copy.
            VehicleTarget front = from;
            VehicleTarget rear = from;
            // A reference into front, so reads after the front steps see the advanced segment.
            const TargetSegment& s = front.segments[0];
            if (from.direction == 1) {
                tracker.FindSplitSpanNear(front);
                tracker.AdvanceFrontNear(front);
                tracker.FindSegmentsNear(front);
                tracker.RecordLabelsNear(front);
                // More than one segment goes to close or merge. A single segment instead goes to
                // the trim and the weak-edge test.
                if (front.segmentCount > 1) {
                    complete += tracker.CloseOrMergeNear(front);
                } else {
                    // Copies of the bounds are passed, so whatever the trim does to them stays out
                    // of the target.
                    int32_t x0 = s.left;
                    int32_t x1 = s.right;
                    tracker.TrimSpanByMovingRuns(x0, x1, 6, s.top - 1);
                    complete += tracker.WeakEdgesInAllBands(x0, x1, 6, s.top - 1);
                }
                // Resets to one segment so the next-segment search starts the same way whatever
                // FindSegmentsNear found.
                front.segmentCount = 1;
                tracker.FindNextSegmentNear(front);
                tracker.AdvanceRearNear(rear);
                tracker.MeasureGapNear(rear);
                tracker.LeaveStepNear(rear);
            } else {
                // The far path has no label step and uses the wait test in place of the trim.
                tracker.FindSplitSpanFar(front);
                tracker.AdvanceFrontFar(front);
                tracker.FindSegmentsFar(front);
                if (front.segmentCount > 1) {
                    complete += tracker.CloseOrMergeFar(front);
                } else {
                    complete += tracker.TestWaitFar(front);
                }
                front.segmentCount = 1;
                tracker.FindNextSegmentFar(front);
                tracker.AdvanceRearFar(rear);
                tracker.MeasureGapFar(rear);
                tracker.LeaveStepFar(rear);
            }
            benchmark::DoNotOptimize(front);
            benchmark::DoNotOptimize(rear);
        }
    }
    // Keeps the summed results live so the calls that produce them are not removed.
    benchmark::DoNotOptimize(complete);
}
// Runs six cases: 1, 3 and 6 lanes, each with vehicle lists and with dense lists.
BENCHMARK(BM_SegmentAndAdvanceSteps)->ArgsProduct({{1, 3, 6}, {0, 1}});

}  // namespace
