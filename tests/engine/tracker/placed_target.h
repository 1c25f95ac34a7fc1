// Puts a target into a fixture's main list with the box and state a test needs; every other
// field is that of a freshly initialised target.
#pragma once

#include <gtest/gtest.h>

#include "tracker_fixture.h"

struct TargetBox {
    int32_t direction;
    int32_t state;
    int32_t left, right;
    int32_t top, bottom;
};

inline VehicleTarget& PlaceTarget(TrackerFixture& f, const TargetBox& box) {
    VehicleTarget* t = f.tracker.targets.Append();
    t->mode = 1;
    t->vehicleClass = 1;
    t->segmentCount = 1;
    t->direction = box.direction;
    t->state = box.state;
    TargetSegment& s = t->segments[0];
    s.left = s.bottomLeft = s.topLeft = box.left;
    s.right = s.bottomRight = s.topRight = box.right;
    s.top = box.top;
    s.bottom = box.bottom;
    s.length = s.lengthAtCreation = box.bottom - box.top + 1;
    s.lengthExact = s.length;
    return *t;
}

// Every field but the list links, each segment in full.
inline void ExpectSameFields(const VehicleTarget& a, const VehicleTarget& b) {
    EXPECT_EQ(a.extLeft, b.extLeft);
    EXPECT_EQ(a.extRight, b.extRight);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.vehicleClass, b.vehicleClass);
    EXPECT_EQ(a.centreLane, b.centreLane);
    EXPECT_EQ(a.shareLane, b.shareLane);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.direction, b.direction);
    EXPECT_EQ(a.shift, b.shift);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_EQ(a.segmentCount, b.segmentCount);
    EXPECT_EQ(a.leftOnLean, b.leftOnLean);
    EXPECT_EQ(a.rightOnLean, b.rightOnLean);
    EXPECT_EQ(a.tall, b.tall);
    EXPECT_EQ(a.subClass, b.subClass);
    EXPECT_EQ(a.leaveBand, b.leaveBand);
    EXPECT_EQ(a.missCount, b.missCount);
    EXPECT_EQ(a.waitCount, b.waitCount);
    EXPECT_EQ(a.leavingCalls, b.leavingCalls);
    EXPECT_EQ(a.frontMissCount, b.frontMissCount);
    EXPECT_EQ(a.occluded, b.occluded);
    EXPECT_EQ(a.confirmed, b.confirmed);
    for (int32_t i = 0; i < kMaxSegments; ++i) {
        SCOPED_TRACE(::testing::Message() << "segment " << i);
        const TargetSegment& s = a.segments[i];
        const TargetSegment& u = b.segments[i];
        EXPECT_EQ(s.top, u.top);
        EXPECT_EQ(s.bottom, u.bottom);
        EXPECT_EQ(s.left, u.left);
        EXPECT_EQ(s.right, u.right);
        EXPECT_EQ(s.bottomLeft, u.bottomLeft);
        EXPECT_EQ(s.bottomRight, u.bottomRight);
        EXPECT_EQ(s.topLeft, u.topLeft);
        EXPECT_EQ(s.topRight, u.topRight);
        EXPECT_EQ(s.length, u.length);
        EXPECT_EQ(s.lengthAtCreation, u.lengthAtCreation);
        EXPECT_EQ(s.edgeEvidence, u.edgeEvidence);
        EXPECT_EQ(s.lengthExact, u.lengthExact);
    }
    EXPECT_EQ(a.splitLeft, b.splitLeft);
    EXPECT_EQ(a.splitRight, b.splitRight);
    EXPECT_EQ(a.label1Seen, b.label1Seen);
    EXPECT_EQ(a.label2Seen, b.label2Seen);
    EXPECT_EQ(a.recheck, b.recheck);
}

// Magnitude images whose row pattern moved `rows` plane rows between the two analysed frames,
// towards larger rows for direction 1 and smaller rows for direction 0.
inline void MoveMagnitudeRows(TrackerFixture& f, int32_t rows, int32_t direction) {
    const auto pattern = [](int32_t r) { return int16_t((r * 37 % 101) * 10); };
    const int32_t sense = direction == 1 ? 1 : -1;
    for (int32_t r = 0; r < TrackerFixture::kPlaneHeight; ++r) {
        for (int32_t x = 0; x < f.planeWidth; ++x) {
            f.magPrev[size_t(r) * f.planeWidth + x] = pattern(r);
            f.magCur[size_t(r) * f.planeWidth + x] = pattern(r - sense * rows);
        }
    }
}

// A vehicle's leading edge at [x0, x1] in band 20 coming towards the camera: a posEdge run over a
// moving run labelled 1, both in the current and the labelled lists, the same vehicle two bands
// further in the previous frame, and its rows moved by 5.
inline void NearLeadingEdge(TrackerFixture& f, int32_t x0, int32_t x1, int32_t label = 1) {
    TrackerFixture::AddRun(f.input.posEdge, 20, x0, x1);
    TrackerFixture::AddRun(f.input.moving, 20, x0, x1, label);
    TrackerFixture::AddRun(f.labelled.moving, 20, x0, x1, label);
    TrackerFixture::AddRun(f.input.movingPrev, 18, x0, x1, label);
    MoveMagnitudeRows(f, 5, 1);
}
