// Faults once found in the state machines and in creation, shown on a road scripted call by call
// through the whole tracker: vehicles of a few bands moving a whole number of bands per call, and
// the events the tracker reports for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "placed_target.h"
#include "tracker_fixture.h"

namespace {

// Ready calls after which the tracker reports.
constexpr uint32_t kReportingReadyCalls = 8;

// A vehicle over the columns [x0, x1], `length` bands long, moving `bandsPerCall` bands per call
// in its direction. Its leading edge lies in band 0 (direction 1) or band 23 (direction 0) at call
// `enters`.
struct ScriptedVehicle {
    int32_t direction;
    int32_t enters;
    int32_t length;
    int32_t x0, x1;
    // Weak edges of the other polarity show over its body only once it lies wholly in the near
    // zone (a short vehicle's detail seen close up); otherwise never.
    bool detailInZone;
    int32_t bandsPerCall = 1;
};

struct ReportedEvent {
    int32_t call;
    int32_t lane;
    bool operator==(const ReportedEvent& o) const { return call == o.call && lane == o.lane; }
};

void PrintTo(const ReportedEvent& e, std::ostream* os) {
    *os << "{call " << e.call << ", lane " << e.lane << "}";
}

class ScriptedRoad {
public:
    explicit ScriptedRoad(std::vector<ScriptedVehicle> vehicles) : vehicles(std::move(vehicles)) {
        f.tracker.readyCalls = kReportingReadyCalls;
    }

    // Runs calls 0 .. calls - 1: the scene of each call, then the tracker.
    void Run(int32_t calls) {
        for (int32_t call = 0; call < calls; ++call) {
            Draw(call);
            f.tracker.Process(&f.input);
            VehicleEventList list{};
            f.tracker.GetEvents(list);
            for (int32_t i = 0; i < list.count; ++i) {
                events.push_back({call, list.entries[i].lane});
            }
            int32_t leaving = 0;
            for (const VehicleTarget& t : f.tracker.targets) {
                leaving += t.state == kLeaving ? 1 : 0;
            }
            leavingTargets.push_back(leaving);
            targetCount.push_back(f.tracker.targets.Count());
        }
    }

    // Lane 0 comes towards the camera, lane 1 (columns 32..63) goes away.
    TrackerFixture f{2, {1, 0}};
    std::vector<ScriptedVehicle> vehicles;
    std::vector<ReportedEvent> events;
    std::vector<int32_t> leavingTargets;  // per call, after it
    std::vector<int32_t> targetCount;

private:
    void Draw(int32_t call) {
        for (const BandRunList* list :
             {&f.input.moving, &f.input.movingPrev, &f.input.posEdge, &f.input.negEdge,
              &f.input.motion, &f.input.posEdgeWeak, &f.input.negEdgeWeak, &f.labelled.moving}) {
            list->ClearCounts();
        }
        for (const ScriptedVehicle& v : vehicles) {
            const bool towards = v.direction == 1;
            const int32_t moved = (call - v.enters) * v.bandsPerCall;
            const int32_t lead = towards ? moved : TrackerFixture::kBands - 1 - moved;
            const int32_t top = towards ? lead - v.length + 1 : lead;
            const int32_t bottom = top + v.length - 1;
            const int32_t back = towards ? -v.bandsPerCall : v.bandsPerCall;
            const bool detail = v.detailInZone && towards && top >= f.tracker.nearFirstBand;
            for (int32_t b = top; b <= bottom; ++b) {
                if (InGrid(b)) {
                    TrackerFixture::AddRun(f.input.moving, b, v.x0, v.x1, towards ? 1 : 2);
                    TrackerFixture::AddRun(f.labelled.moving, b, v.x0, v.x1, towards ? 1 : 2);
                    TrackerFixture::AddRun(f.input.motion, b, v.x0, v.x1);
                    if (detail && b != lead) {
                        TrackerFixture::AddRun(f.input.negEdgeWeak, b, v.x0, v.x1);
                    }
                }
                if (InGrid(b + back)) {
                    TrackerFixture::AddRun(f.input.movingPrev, b + back, v.x0, v.x1,
                                           towards ? 1 : 2);
                }
            }
            if (InGrid(lead)) {
                TrackerFixture::AddRun(towards ? f.input.posEdge : f.input.negEdge, lead, v.x0,
                                       v.x1);
            }
        }
        const int32_t direction = vehicles.empty() ? 1 : vehicles.front().direction;
        const int32_t speed = vehicles.empty() ? 1 : vehicles.front().bandsPerCall;
        MoveMagnitudeRows(f, speed * TrackerFixture::kPlaneHeight / TrackerFixture::kBands,
                          direction);
    }
    static bool InGrid(int32_t band) { return band >= 0 && band < TrackerFixture::kBands; }
};

class EmptyRoad : public ::testing::TestWithParam<int32_t> {
protected:
    // A 3-band vehicle in the lane of the parameter's direction.
    ScriptedVehicle Vehicle(int32_t enters) const {
        return GetParam() == 1 ? ScriptedVehicle{1, enters, 3, 10, 25, false, 2}
                               : ScriptedVehicle{0, enters, 3, 40, 55, false, 2};
    }
};

// The first vehicle leaves the zone on an empty road: its target must go within 5 calls of
// turning Leaving. A target kept there covers the lane's columns until the next vehicle's own
// motion pushes it out; at two bands a call that comes too late, and the next vehicle's leading
// edge finds the zone covered.
TEST_P(EmptyRoad, ALeavingTargetGoesWithinFiveCallsAndTheNextVehicleOfItsLaneIsReported) {
    constexpr int32_t kSpacing = 30;
    ScriptedRoad road({Vehicle(0), Vehicle(kSpacing)});
    road.Run(2 * kSpacing + 10);
    ASSERT_FALSE(road.events.empty());
    const ReportedEvent first = road.events.front();
    const int32_t lane = GetParam() == 1 ? 0 : 1;
    EXPECT_THAT(road.events, ::testing::ElementsAre(ReportedEvent{first.call, lane},
                                                    ReportedEvent{first.call + kSpacing, lane}));

    const auto leaving = std::find_if(road.leavingTargets.begin(), road.leavingTargets.end(),
                                      [](int32_t n) { return n > 0; });
    ASSERT_NE(leaving, road.leavingTargets.end());
    const auto leftAt = leaving - road.leavingTargets.begin();
    const auto goneAt = std::find(road.targetCount.begin() + leftAt, road.targetCount.end(), 0) -
                        road.targetCount.begin();
    EXPECT_LE(goneAt - leftAt, 5) << "Leaving from call " << leftAt;
    EXPECT_LT(goneAt, first.call + kSpacing - 5) << "gone before the next vehicle comes";
}

INSTANTIATE_TEST_SUITE_P(Directions, EmptyRoad, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "Near" : "Far"; });

// A 3-band vehicle without weak edges at creation starts Following for lack of evidence and is
// released to Entering at once; close up its detail shows. It is reported once, not again after
// a re-check.
TEST(ShortVehicle, WithoutEvidenceAtCreationIsReportedOnce) {
    ScriptedRoad road({ScriptedVehicle{1, 0, 3, 10, 25, true}});
    road.Run(40);
    EXPECT_THAT(road.events, ::testing::ElementsAre(::testing::Field(&ReportedEvent::lane, 0)));
}

}  // namespace
