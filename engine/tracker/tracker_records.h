// The records the vehicle tracker works on and hands on: its parameters and per-call input, the
// tracked vehicles with their segments, the shadow regions, and the three results of a call.
#pragma once

#include <cstdint>

#include "engine/phase_a/band_runs.h"
#include "engine/phase_a/headlight_positions.h"
#include "engine/phase_a/stop_detector_boxes.h"

inline constexpr int32_t kMaxLanes = 6;

struct TrackerParams {
    int32_t gridWidth;           // half-grid columns, lanes * 32
    int32_t bandCount;           // 24
    int32_t laneCount;           // 1..6
    const uint32_t* directions;  // six lane directions: 1 towards the camera, 0 away
    int32_t planeWidth;          // lanes * 64
    int32_t planeHeight;         // 192
    const int32_t* shares;       // six lane shares in percent, the configured ones sum to 100
};

// What phase A left for one phase B call; nothing in it belongs to the tracker.
struct TrackerInput {
    int32_t ready;       // 1 once the background of the frame preparation exists; then stays 1
    BandRunList moving;  // labelled in place by the motion voting
    BandRunList movingPrev;
    BandRunList posEdge;
    BandRunList negEdge;
    BandRunList motion;
    BandRunList strong;
    BandRunList strongPrev;
    const int32_t* vertStrong;  // band masks: gridWidth values per band, band after band
    const int32_t* vertWeak;
    const int16_t* magCur;   // gradient magnitude of the plane, planeWidth pixels per row; never
    const int16_t* magPrev;  // negative, read as unsigned 16-bit
    const int32_t* vertMoving;
    BandRunList posEdgeWeak;
    BandRunList negEdgeWeak;
    const int32_t* leanTable;  // gridWidth x bandCount, band after band
    const LightPositions* lights;
    const LabelledRunLists* labelled;
    const StopBoxList* stops;
};

// One part of a target over a range of bands; segment 0 is the whole target.
struct TargetSegment {
    int32_t top;     // first band (smallest index)
    int32_t bottom;  // last band
    int32_t left;    // whole span over all bands, inclusive
    int32_t right;
    int32_t bottomLeft;  // span at the bottom band
    int32_t bottomRight;
    int32_t topLeft;  // span at the top band
    int32_t topRight;
    int32_t length;            // bands
    int32_t lengthAtCreation;  // bands, reported with the event
    int32_t edgeEvidence;      // weak edge runs of the opposite polarity found over the target
    double lengthExact;        // bands with fractions
};

enum TargetState : int32_t {
    kEntering = 0,
    kGrowing = 1,
    kWaiting = 2,
    kComplete = 3,  // lasts one call: the call in which the target is reported
    kFollowing = 4,
    kLeaving = 5,
    kRemainder = 6,  // the rest of a split target
};

inline constexpr int32_t kMaxSegments = 12;
inline constexpr int32_t kNoColumn = -1;  // extLeft, extRight, splitLeft: none

// One tracked vehicle, a node of a target list.
struct VehicleTarget {
    VehicleTarget* next;
    VehicleTarget* prev;
    int32_t extLeft;   // leftmost column reached sideways by other-polarity edges, or -1
    int32_t extRight;  // rightmost likewise, or -1
    int32_t mode;      // 1 created from an edge run, 3 remainder of a split
    int32_t vehicleClass;
    int32_t centreLane;  // lane by equal width of the creating run
    int32_t shareLane;   // lane of the share table overlapping the creating run most
    int32_t state;       // TargetState
    int32_t direction;   // 1 towards increasing bands, 0 towards decreasing bands
    float shift;         // plane rows between two analysed frames
    double speed;        // plane rows per video frame
    int32_t segmentCount;
    int32_t leftOnLean;   // the left side follows the lean of vertical objects
    int32_t rightOnLean;  // the right side follows the lean
    int32_t tall;
    int32_t subClass;
    int32_t leaveBand;
    int32_t missCount;       // early list only
    int32_t waitCount;       // calls spent Waiting
    int32_t leavingCalls;    // calls spent Leaving
    int32_t frontMissCount;  // calls in a row found standing instead of advancing
    int32_t occluded;        // lies in a shadow region
    int32_t confirmed;       // a moving run labelled with its direction overlapped the creating run
    TargetSegment segments[kMaxSegments];
    int32_t splitLeft;  // part over a lane of the other direction, or -1
    int32_t splitRight;
    uint8_t label1Seen;
    uint8_t label2Seen;
    uint8_t recheck;  // put into Following for lack of evidence; may return to Entering
};

// The region behind a new target where a vehicle of the same direction would be hidden by it.
struct ShadowRegion {
    ShadowRegion* next;
    ShadowRegion* prev;
    int32_t top;
    int32_t bottom;
    int32_t topLeft;
    int32_t topRight;
    int32_t bottomLeft;
    int32_t bottomRight;
    int32_t step;  // plane rows per video frame of the target that laid it, at least 1
    int32_t direction;
    double topPos;
    double bottomPos;
};

// A vehicle that completed in this call, in plane units.
struct VehicleEvent {
    int32_t left;  // plane columns
    int32_t right;
    int32_t topRow;  // plane rows
    int32_t bottomRow;
    float speed;               // plane rows per video frame, negative for a wrong-way vehicle
    int32_t length;            // plane rows
    int32_t lengthAtCreation;  // bands
    int32_t vehicleClass;      // 1..5
    int32_t lane;              // 0 .. laneCount - 1
};

inline constexpr int32_t kMaxEvents = 20;

struct VehicleEventList {
    int32_t count;
    VehicleEvent entries[kMaxEvents];
};

// Stop presence of one lane: a stop box lies in it.
struct LanePresence {
    int32_t flag;
    int32_t topRow;  // the box, plane rows and columns; stale while flag is 0
    int32_t bottomRow;
    int32_t left;
    int32_t right;
};
