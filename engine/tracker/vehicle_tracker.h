// The vehicle tracker, the analysis stage of phase B: it creates a target where a vehicle's
// leading edge enters an entry zone, steps every target through its state machine, classifies
// the targets that complete, and publishes the vehicles of the call, a presence flag per lane and
// the stop presence per lane.
//
// Its state and steps are public: the steps work on shared lists and tables in a fixed order,
// and the tests drive them one by one on hand-made input.
#pragma once

#include <cstdint>

#include "engine/tracker/node_list.h"
#include "engine/tracker/shift_estimator.h"
#include "engine/tracker/tracker_geometry.h"
#include "engine/tracker/tracker_records.h"

class C_VehicleTracker {
public:
    C_VehicleTracker() = default;
    ~C_VehicleTracker() { Free(); }
    C_VehicleTracker(const C_VehicleTracker&) = delete;
    C_VehicleTracker& operator=(const C_VehicleTracker&) = delete;

    // ---- Life and the per-call driver (vehicle_tracker.cpp) ----
    bool Init(const TrackerParams& params);
    void Free();
    void Process(const TrackerInput* input);
    // Phase B counts each call made with the input ready; saturates.
    void CountReadyCall();
    // Test hook: what nodes taken from the three pools hold before their creator sets them.
    void SetTakenNodeFill(TakenNodeFill fill);

    // ---- Events, presence and stop presence (target_events.cpp) ----
    void GetEvents(VehicleEventList& list) const;
    void GetStopPresence(LanePresence out[]);
    void UpdatePresence();
    bool IsWrongWay(const VehicleTarget& t) const;
    bool IsNearLaneCentre(const VehicleTarget& t) const;
    VehicleEvent MakeEvent(const VehicleTarget& t) const;
    // The lane of the share table sharing most columns with [start, end]; 0 when none does.
    int32_t ShareLaneOver(int32_t start, int32_t end) const;

    // ---- Classification (classification.cpp) ----
    void ClassifyNear();
    void ClassifyFar();
    void TestTallNear(VehicleTarget& t) const;
    int32_t ReleaseAndSubClassNear(VehicleTarget& t) const;
    int32_t ReleaseAndSubClassFar(VehicleTarget& t) const;
    int32_t SubClassNear(const VehicleTarget& t) const;
    int32_t SubClassFar(const VehicleTarget& t) const;
    void ClassifyShort(VehicleTarget& t) const;
    void ReleaseShortTarget(VehicleTarget& t) const;
    template <typename Counts>
    int32_t SubClassOf(int32_t first, int32_t last, Counts counts) const;

    // ---- Target creation (target_creation.cpp) ----
    void StartTargetsNear();
    void StartTargetsFar();
    void CreateTargetNear(int32_t x0, int32_t x1, int32_t band, bool labelled);
    void CreateTargetFar(int32_t x0, int32_t x1, int32_t band, bool labelled, bool fromMoving);
    // Widens a candidate run [x0, x1] of band b by the motion runs over it.
    void WidenByMotion(int32_t& x0, int32_t& x1, int32_t band) const;
    bool CoveredNear(int32_t x0, int32_t x1) const;
    bool CoveredFar(int32_t x0, int32_t x1) const;
    bool BackwardMotionNear(int32_t left, int32_t right, int32_t bottom) const;
    bool LightPairOverNear(const VehicleTarget& t) const;
    bool WeakEvidenceOver(const VehicleTarget& t) const;
    bool OppositeLabelNear(const VehicleTarget& t) const;
    bool OppositeLabelFar(const VehicleTarget& t) const;
    bool EarlyCovers(int32_t x0, int32_t x1) const;
    bool ChainReachesLaneNear(const VehicleTarget& t) const;
    bool ChainReachesLaneFar(const VehicleTarget& t) const;

private:
    // An edge run that may start a target of a direction, widened by the motion runs over it.
    struct Candidate {
        int32_t x0;
        int32_t x1;
        bool labelled;  // a moving run over it is voted for the direction
    };
    // False for a run voted against the direction, an unvoted one outside a lane of the
    // direction, or one wider than a lane.
    bool TakeCandidate(const BandRun& run, int32_t band, uint32_t direction, Candidate& c) const;
    // Direction of the lane (by equal widths) in which the centre of [x0, x1] lies.
    uint32_t LaneDirectionAt(int32_t x0, int32_t x1) const;
    // Gives the node just appended back to the pool: a candidate that failed a test.
    void DropNewestTarget();
    bool LightPairOver(const VehicleTarget& t, int32_t firstBand, int32_t lastBand) const;
    bool Covered(int32_t x0, int32_t x1, int32_t direction) const;
    bool OppositeLabelInBand(const VehicleTarget& t, int32_t band, int32_t opposite) const;
    // One band of a motion-run chain: the span of the runs touching `span`; false when none.
    bool ChainStep(Span& span, int32_t band) const;
    bool SpanReachesLane(Span span, uint32_t direction) const;
    bool ChainReachesLane(const VehicleTarget& t, uint32_t direction) const;
    // Whether [x0, x1] lies on an early target: shares two columns with it, or is a one-column
    // run inside it.
    static bool LiesOnEarlyTarget(const VehicleTarget& early, int32_t x0, int32_t x1);

public:
    // ---- Initial target box (initial_target_box.cpp) ----
    void InitTargetNear(VehicleTarget& t, const BandRunList& moving, int32_t start, int32_t end,
                        int32_t band);
    void InitTargetFar(VehicleTarget& t, const BandRunList& moving, int32_t start, int32_t end,
                       int32_t band);

private:
    // Every field of a new target blank, then those that do not depend on its box.
    void InitTargetFields(VehicleTarget& t, int32_t direction, int32_t start, int32_t end) const;

public:
    // ---- State machines (state_machine_near.cpp, state_machine_far.cpp) ----
    void StepTargetsNear();
    void StepTargetsFar();
    // The shift check of a direction-0 target that completes, against its coarse shift.
    void AdoptCoarseShiftFar(VehicleTarget& t, int32_t coarse) const;
    // A followed target over the length limit leaves from its moving end.
    void LeaveWhenOverLength(VehicleTarget& t, int32_t movingEnd) const;

private:
    static constexpr int32_t kWaitingCalls = 6;  // a Waiting target completes at the sixth call
    static constexpr int32_t kFollowingLeaveBand = 2;  // leave offset of a lost Following target

    // One step of a target's state; true when the target is to be removed.
    bool StepTargetNear(VehicleTarget& t);
    bool StepTargetFar(VehicleTarget& t);
    void ApplyLabelRule(VehicleTarget& t) const;
    bool WaitTestNear(const VehicleTarget& t) const;
    bool OverLengthLimit(const VehicleTarget& t) const;
    void SpawnRemainder(VehicleTarget& t, int32_t top, int32_t bottom);
    // A moving run over the columns in some band 6..22.
    bool MovingRunOverSpan(int32_t x0, int32_t x1) const;

public:
    // ---- Early targets and suppression (early_targets.cpp) ----
    void UpdateEarlyTargets();
    void StartEarlyTargets();
    void CreateEarlyTarget(int32_t x0, int32_t x1, int32_t band);
    bool FollowEarlyTarget(VehicleTarget& t) const;
    bool EarlyCoverAndWiden(int32_t x0, int32_t x1);
    void SuppressNarrowTargets();

    // ---- Shadow regions (shadow_regions.cpp) ----
    void AddShadowNear(const VehicleTarget& t);
    void AddShadowFar(const VehicleTarget& t);
    void MarkOccludedNear(VehicleTarget& t) const;
    void MarkOccludedFar(VehicleTarget& t) const;
    bool ShadowHitsTarget(const ShadowRegion& s, const VehicleTarget& t) const;
    void MoveShadowsNear();
    void MoveShadowsFar();

    // ---- Advance steps (advance_steps.cpp) ----
    int32_t FirstBandBelow(const BandRunList& list, int32_t x0, int32_t x1, int32_t b0) const;
    int32_t FirstBandAbove(const BandRunList& list, int32_t x0, int32_t x1, int32_t b0) const;
    bool IsStanding(int32_t x0, int32_t x1, int32_t b0, int32_t b1) const;
    bool AdvanceFrontNear(VehicleTarget& t);
    bool AdvanceFrontFar(VehicleTarget& t);
    bool AdvanceRearNear(VehicleTarget& t);
    bool AdvanceRearFar(VehicleTarget& t);
    bool MeasureGapNear(VehicleTarget& t) const;
    bool MeasureGapFar(VehicleTarget& t) const;
    bool LeaveStepNear(VehicleTarget& t) const;
    bool LeaveStepFar(VehicleTarget& t) const;
    // Helpers of the advance steps: whole bands per call, the standing test of a step that found
    // no run ahead (counting the calls), the sideways update of a front, a gap band.
    enum class Standing { kNo, kYes, kTooLong };
    int32_t BandsPerCall(const VehicleTarget& t) const;
    Standing TestStanding(VehicleTarget& t, Span s) const;
    bool SideUpdateNear(VehicleTarget& t, int32_t f, int32_t lim);
    bool SideUpdateFar(VehicleTarget& t, int32_t f, int32_t lim);
    bool GapBandHolds(const TargetSegment& seg, int32_t band) const;

    // ---- Segments, closing, splitting and labels (target_segments.cpp) ----
    void FindSplitSpanNear(VehicleTarget& t) const;
    void FindSplitSpanFar(VehicleTarget& t) const;
    void RecordLabelsNear(VehicleTarget& t) const;
    void FindSegmentsNear(VehicleTarget& t) const;
    void FindSegmentsFar(VehicleTarget& t) const;
    void FindNextSegmentNear(VehicleTarget& t) const;
    void FindNextSegmentFar(VehicleTarget& t) const;
    bool CloseOrMergeNear(VehicleTarget& t) const;
    bool CloseOrMergeFar(VehicleTarget& t) const;
    void TrimSpanByMovingRuns(int32_t& x0, int32_t& x1, int32_t b0, int32_t b1) const;
    bool WeakEdgesInAllBands(int32_t x0, int32_t x1, int32_t b0, int32_t b1) const;
    bool TestWaitFar(const VehicleTarget& t) const;
    void ExtendSpanNear(VehicleTarget& t) const;
    void ExtendSpanFar(VehicleTarget& t) const;
    // Helpers of the segment steps. otherDirection 0 looks for lanes of direction 0, 1 for lanes
    // of direction 1.
    void FindSplitSpan(VehicleTarget& t, uint32_t otherDirection, int32_t minOverlap) const;
    bool SegmentBandNear(const VehicleTarget& t, Span s, int32_t band) const;
    bool SegmentBandFar(const VehicleTarget& t, Span over, int32_t band) const;
    void SearchSegmentsNear(VehicleTarget& t, bool firstOnly) const;
    void SearchSegmentsFar(VehicleTarget& t, Span over, bool firstOnly) const;
    void RefineSegmentNear(VehicleTarget& t) const;
    void RefineSegmentFar(VehicleTarget& t) const;
    bool Bridged(int32_t band, Span walked, const TargetSegment& seg1) const;
    bool AnyEdge(const int32_t* mask, int32_t band, int32_t c0, int32_t c1) const;
    void ExtendSpan(VehicleTarget& t, const BandRunList& edges, int32_t first, int32_t last,
                    int32_t step) const;

    // ---- Speed estimation (speed_estimation.cpp) ----
    int32_t MeasureSpeedNear(VehicleTarget& t);
    int32_t MeasureSpeedFar(VehicleTarget& t);
    int32_t MeasureShift(VehicleTarget& t, const ShiftBox& box, int32_t direction);
    int32_t CoarseShiftFar(const VehicleTarget& t) const;
    bool FindPrevMovingAbove(int32_t left, int32_t right, int32_t band0, int32_t& band) const;
    bool FindPrevMovingBelow(int32_t left, int32_t right, int32_t band0, int32_t& band) const;
    int32_t FindRowShiftSad(const uint16_t* cur, const uint16_t* prev, const ShiftBox& box,
                            int32_t rowLength, int32_t direction) const;
    double EstimateSubRowShift(const uint16_t* cur, const uint16_t* prev, const ShiftBox& box,
                               int32_t rowLength, int32_t planeHeight, int32_t matchRow);
    double BestTenthShift(const double* a, const double* b, int32_t count) const;
    void RowProfiles(const uint16_t* image, double* out, const ShiftBox& box,
                     int32_t rowLength) const;
    // Helpers of the measurements: the box columns over a target, a previous-frame run of a band
    // matching a span, and the spline samples of a profile.
    ShiftBox ShiftBoxColumns(const VehicleTarget& t) const;
    bool PrevMovingMatches(int32_t left, int32_t right, int32_t band) const;
    void Resample(const CubicSpline& spline, double* out, int32_t span) const;

    // The lean table entry of a column in a band, and a lean walk over the current input's table.
    int32_t Lean(int32_t band, int32_t column) const {
        return input->leanTable[int64_t{band} * gridWidth + column];
    }
    LeanWalk Walk(Span span) const { return LeanWalk(input->leanTable, gridWidth, span); }

    // ---- State ----
    C_ShiftEstimator estimator;

    // Limits, set by Init.
    int32_t gridWidth = 0;
    int32_t bandCount = 0;
    int32_t planeWidth = 0;
    int32_t planeHeight = 0;
    int32_t columnScale = 0;
    int32_t rowsPerBand = 0;
    int32_t nearFirstBand = 0;
    int32_t nearLastBand = 0;
    int32_t zoneBands = 0;
    int32_t farFirstBand = 0;
    int32_t farLastBand = 0;
    int32_t quarterBand = 0;
    int32_t laneCount = 0;
    int32_t laneColumns = 0;
    int32_t narrowWidth = 0;
    int32_t smallClassMax = 0;
    int32_t growthLimit = 0;
    int32_t tallClassMin = 0;
    int32_t longClassMax = 0;
    int32_t shortMax = 0;
    int32_t shortMinCount = 0;
    int32_t midClassLimit = 0;
    int32_t vanClassLimit = 0;

    // Lane tables and per-call state.
    uint32_t laneDirection[kMaxLanes] = {};
    int32_t laneLeft[kMaxLanes] = {};  // the lane table by shares, half-grid columns
    int32_t laneRight[kMaxLanes] = {};
    uint32_t readyCalls = 0;
    int32_t presence[kMaxLanes] = {};
    LanePresence lanePresence[kMaxLanes] = {};
    TargetList targets;
    TargetList earlyTargets;
    ShadowList shadows;
    const TrackerInput* input = nullptr;

    TakenNodeFill takenNodeFill = TakenNodeFill::kBlank;
};
