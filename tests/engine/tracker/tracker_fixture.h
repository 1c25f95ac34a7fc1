// A tracker on hand-made input: every run list, band mask, lean table, magnitude image, light
// pair and stop box of a TrackerInput, owned here and empty until a test fills it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/phase_a/band_runs.h"
#include "engine/tracker/vehicle_tracker.h"

// Owns every buffer that input points at, and the tracker keeps a pointer to input, so a copy of
// the fixture would still read the original's buffers.
struct TrackerFixture {
    static constexpr int32_t kBands = 24;
    static constexpr int32_t kPlaneHeight = 192;

    // An initialised tracker for `lanes` lanes with the given directions and shares (all 0:
    // equal shares), its input ready and empty.
    explicit TrackerFixture(int32_t lanes = 2,
                            std::array<uint32_t, 6> directions = {1, 0, 1, 0, 1, 0},
                            std::array<int32_t, 6> shares = {})
        : gridWidth(lanes * 32), planeWidth(lanes * 64), directions(directions), shares(shares) {
        // All-zero shares become an even split of 100 in which the first 100 % lanes lanes take
        // one extra, so 3 lanes get 34, 33 and 33.
        if (shares == std::array<int32_t, 6>{}) {
            for (int32_t i = 0; i < lanes; ++i) {
                this->shares[i] = 100 / lanes + (i < 100 % lanes ? 1 : 0);
            }
        }
        // Each run store is sized to gridWidth columns before its List() is handed to input or
        // labelled below.
        for (BandRunStorage* storage :
             {&moving, &movingPrev, &posEdge, &negEdge, &motion, &strong, &strongPrev, &posEdgeWeak,
              &negEdgeWeak, &labelledMoving, &labelledMotion, &labelledStrong}) {
            storage->Allocate(gridWidth);
        }
        // Band masks and the lean table hold one value per column per band, band after band, so
        // column c of band b sits at b * gridWidth + c, as SetMask and SetLean index them.
        vertStrong.assign(size_t(gridWidth) * kBands, 0);
        vertWeak.assign(size_t(gridWidth) * kBands, 0);
        vertMoving.assign(size_t(gridWidth) * kBands, 0);
        lean.assign(size_t(gridWidth) * kBands, 0);
        // The magnitude planes are planeWidth by kPlaneHeight, twice the grid's column count.
        magCur.assign(size_t(planeWidth) * kPlaneHeight, 0);
        magPrev.assign(size_t(planeWidth) * kPlaneHeight, 0);
        labelled = {labelledMoving.List(), labelledMotion.List(), labelledStrong.List()};
        // The leading 1 is the ready flag; a test that clears input.ready makes Process skip its
        // steps.
        input = {1,
                 moving.List(),
                 movingPrev.List(),
                 posEdge.List(),
                 negEdge.List(),
                 motion.List(),
                 strong.List(),
                 strongPrev.List(),
                 vertStrong.data(),
                 vertWeak.data(),
                 magCur.data(),
                 magPrev.data(),
                 vertMoving.data(),
                 posEdgeWeak.List(),
                 negEdgeWeak.List(),
                 lean.data(),
                 &lights,
                 &labelled,
                 &stops};
        // Reads the members this->directions and this->shares rather than the constructor's
        // arguments, so the filled-in even shares are what Init receives.
        const TrackerParams params{
            gridWidth,          kBands, lanes, this->directions.data(), planeWidth, kPlaneHeight,
            this->shares.data()};
        // Init's result is kept rather than asserted, so each test checks initialised itself.
        initialised = tracker.Init(params);
        tracker.input = &input;
    }

    static void AddRun(const BandRunList& list, int32_t band, int32_t start, int32_t end,
                       int32_t label = 0) {
        list.Append(band, BandRun{start, end, label});
    }
    // Sets columns first through last, both included, of one band; they must lie in
    // 0..gridWidth-1, or the write lands in a neighbouring band's row.
    void SetMask(std::vector<int32_t>& mask, int32_t band, int32_t first, int32_t last) const {
        for (int32_t c = first; c <= last; ++c) {
            mask[size_t(band) * gridWidth + c] = 1;
        }
    }
    void SetLean(int32_t band, int32_t column, int32_t value) {
        lean[size_t(band) * gridWidth + column] = value;
    }

    // Appends a target over columns [left, right] and bands [top, bottom], with the lanes and
    // the segment its creation would give it; null when the pool is empty.
    VehicleTarget* AddTarget(int32_t direction, int32_t state, int32_t left, int32_t right,
                             int32_t top, int32_t bottom) {
        // The pool holds 40 nodes per list, so the append returns null once 40 targets are taken.
        VehicleTarget* t = tracker.targets.Append();
        if (t == nullptr) {
            return nullptr;
        }
        t->mode = 1;
        t->vehicleClass = 1;
        // The lane index comes from the span's centre column divided by laneColumns.
        t->centreLane = Centre(left, right) / tracker.laneColumns;
        t->shareLane = tracker.ShareLaneOver(left, right);
        t->state = state;
        t->direction = direction;
        t->confirmed = 1;
        t->segmentCount = 1;
        TargetSegment& s = t->segments[0];
        s.top = top;
        s.bottom = bottom;
        s.left = s.bottomLeft = s.topLeft = left;
        s.right = s.bottomRight = s.topRight = right;
        // Length counts both end bands, so bands 10..20 give 11, copied to lengthAtCreation and
        // lengthExact.
        s.length = s.lengthAtCreation = bottom - top + 1;
        s.lengthExact = s.length;
        return t;
    }

    int32_t gridWidth;
    int32_t planeWidth;
    std::array<uint32_t, 6> directions;
    std::array<int32_t, 6> shares;
    BandRunStorage moving, movingPrev, posEdge, negEdge, motion, strong, strongPrev, posEdgeWeak,
        negEdgeWeak, labelledMoving, labelledMotion, labelledStrong;
    std::vector<int32_t> vertStrong, vertWeak, vertMoving, lean;
    std::vector<int16_t> magCur, magPrev;
    LightPositions lights = {};
    StopBoxList stops = {};
    LabelledRunLists labelled = {};
    TrackerInput input = {};
    C_VehicleTracker tracker;
    bool initialised = false;
};
