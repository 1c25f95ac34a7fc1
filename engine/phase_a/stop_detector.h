// Notices moving edges that have come to a halt and reports each new region of stopped
// vehicles once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/stop_detector_boxes.h"

// A labelled moving run that halted over a strong edge of its own travel direction.
struct StopCandidate {
    int32_t band;
    int32_t x0;
    int32_t x1;
    int32_t frames;   // calls counted in the current block of 50
    int32_t still;    // calls of the block in which it looked still
    int32_t label;    // 1 or 2
    int32_t seen;     // 1 only in the call that created it
    int32_t stopped;  // a block of 50 had enough still calls
};

enum StopRegionState : int32_t {
    kStopRegionNew = 0,     // supported by strong edges: reported in this call
    kStopRegionQuiet = 1,   // not reported
    kStopRegionAgeing = 2,  // no longer refreshed
};

struct StopRegion {
    int32_t x0;
    int32_t x1;
    int32_t firstBand;
    int32_t lastBand;
    int32_t state;
    int32_t refreshed;  // a candidate overlapped its columns in this call
    int32_t age;        // calls spent ageing
};

class C_StopDetector {
public:
    C_StopDetector() = default;
    C_StopDetector(const C_StopDetector&) = delete;
    C_StopDetector& operator=(const C_StopDetector&) = delete;
    virtual ~C_StopDetector();

    bool Init(int32_t width, int32_t height);
    void Free();

    // The labelled run lists of the current analysed frame, read by the next three calls.
    void SetInput(const LabelledRunLists& current) { m_current = current; }
    void UpdateCandidates();
    void UpdateRegions();
    // Hands out the stage's box list, valid until the next call.
    void GetStops(const StopBoxList** out);

    const std::vector<StopCandidate>& Candidates() const { return m_candidates; }
    const std::vector<StopRegion>& Regions() const { return m_regions; }

private:
    bool NearMovingAhead(int32_t band, int32_t x0, int32_t x1, int32_t label) const;
    bool NearMovingStill(int32_t band, int32_t x0, int32_t x1) const;
    bool StrongSameLabel(int32_t band, int32_t x0, int32_t x1, int32_t label) const;
    bool StrongSupport(int32_t band, int32_t x0, int32_t x1) const;
    bool NearMovingInBands(int32_t first, int32_t last, int32_t x0, int32_t x1) const;
    void CreateCandidates();
    void AgeCandidates();

    int32_t m_width = 0;
    int32_t m_height = 0;
    LabelledRunLists m_current = {};
    BandRunStorage m_previousMoving;
    // Room reserved in Init: candidates of one band and label never overlap, and a new region
    // never overlaps a live one, so neither list can outgrow what the grid's columns allow.
    std::vector<StopCandidate> m_candidates;
    std::vector<StopRegion> m_regions;
    StopBoxList m_boxes = {};
};
