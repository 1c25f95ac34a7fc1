// The scorer that judges reported vehicles against a rendered clip's ground truth.
#include "testing/score/truth_score.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using truth_score::ReportedVehicle;
using truth_score::ScoreWindow;
using truth_score::TruthVehicle;

// A report pairs with a truth vehicle at most matchSeconds (3 s) from its middle time; the table
// prints this as "within 3.0 s". firstReport and clipEnd bound which vehicles are scored.
ScoreWindow Window() {
    ScoreWindow w;
    w.matchSeconds = 3;
    w.firstReport = 10;
    w.clipEnd = 60;
    return w;
}

TEST(TruthScore, MatchesOneToOneNearestInTimeWithinTheLane) {
    // Truth is {id, lane, direction, middle time, km/h, metres}, and a report is {time, lane,
    // km/h, metres}. Vehicle 3 drives away from the camera, in lane 1.
    const std::vector<TruthVehicle> truth = {
        {1, 0, 1, 20.0, 60, 4.4}, {2, 0, 1, 21.0, 90, 4.6}, {3, 1, 0, 30.0, 50, 12.0}};
    const std::vector<ReportedVehicle> reports = {
        {21.6, 0, 88, 6},   // vehicle 2
        {20.4, 0, 55, 5},   // vehicle 1
        {25.0, 0, 70, 5},   // 4 s after the last vehicle: a false report
        {30.5, 0, 50, 13},  // wrong lane for vehicle 3
    };
    // Lane 0 drives towards the camera (1) and lane 1 away (0). A report pairs only within its own
    // lane, so the lane-0 report near vehicle 3 stays unmatched.
    const auto score = truth_score::ScoreReports(truth, reports, {1, 0}, Window());
    ASSERT_EQ(score.matches.size(), 2u);
    EXPECT_EQ(score.lanes[0].truth, 2);
    EXPECT_EQ(score.lanes[0].reported, 4);
    EXPECT_EQ(score.lanes[0].matched, 2);
    // |88 - 90| = 2 and |55 - 60| = 5 average to 3.5 km/h.
    EXPECT_DOUBLE_EQ(score.lanes[0].SpeedMae(), (2 + 5) / 2.0);
    // The bias is signed, report minus truth: +1.4 and +0.6 average to +1.0 m.
    EXPECT_NEAR(score.lanes[0].LengthBias(), ((6 - 4.6) + (5 - 4.4)) / 2, 1e-9);
    EXPECT_EQ(score.lanes[1].truth, 1);
    EXPECT_EQ(score.lanes[1].matched, 0);
    EXPECT_EQ(score.all.truth, 3);
    EXPECT_EQ(score.all.reported, 4);
    // Ratios are percentages: 2 of 3 vehicles were found, and 2 of 4 reports were right.
    EXPECT_NEAR(score.all.Recall(), 200.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(score.all.Precision(), 50);
    // missed holds truth indices (vehicle 3 is index 2), and unmatched holds report indices.
    EXPECT_EQ(score.missed, std::vector<int>{2});
    EXPECT_EQ(score.unmatched, (std::vector<int>{2, 3}));
}

// Reports come after the vehicles' middle times. Taking the nearest pair first would give the
// first report to the second vehicle (0.81 s against 0.84 s) and leave the first vehicle and the
// last report unmatched.
TEST(TruthScore, MatchesAsManyAsPossibleBeforeTheNearest) {
    const std::vector<TruthVehicle> truth = {
        {1, 0, 1, 47.00, 64, 5.3}, {2, 0, 1, 48.65, 69, 11.2}, {3, 0, 1, 50.13, 76, 4.6}};
    const std::vector<ReportedVehicle> reports = {
        {47.84, 0, 62, 10}, {49.76, 0, 73, 19}, {50.64, 0, 78, 7}};
    const auto score = truth_score::ScoreReports(truth, reports, {1}, Window());
    // Pairing all three gives gaps of 0.84, 1.11 and 0.51 s, each inside 3 s.
    EXPECT_EQ(score.all.matched, 3);
    EXPECT_TRUE(score.unmatched.empty());
}

TEST(TruthScore, AVehicleAgainstItsLaneMatchesOnlyANegativeSpeed) {
    // This vehicle has direction 0 in a lane whose direction is 1, so it drives against its lane.
    // It pairs only with a negative speed, and a negative speed in turn misses a vehicle going the
    // lane's way.
    const std::vector<TruthVehicle> against = {{1, 0, 0, 20.0, 60, 4.4}};
    const std::vector<int> towards = {1};
    EXPECT_EQ(truth_score::ScoreReports(against, {{21, 0, 60, 5}}, towards, Window()).all.matched,
              0);
    EXPECT_EQ(truth_score::ScoreReports(against, {{21, 0, -60, 5}}, towards, Window()).all.matched,
              1);
    const std::vector<TruthVehicle> with = {{1, 0, 1, 20.0, 60, 4.4}};
    EXPECT_EQ(truth_score::ScoreReports(with, {{21, 0, -60, 5}}, towards, Window()).all.matched, 0);
}

TEST(TruthScore, LeavesOutVehiclesBeforeReportingStartsOrNearTheEndWithTheirReports) {
    const std::vector<TruthVehicle> truth = {
        {1, 0, 1, 9.5, 60, 4.4}, {2, 0, 1, 58.0, 60, 4.4}, {3, 0, 1, -1, 0, 4.4}};
    const std::vector<ReportedVehicle> reports = {{10.2, 0, 60, 5}, {59, 0, 60, 5}};
    const auto score = truth_score::ScoreReports(truth, reports, {1}, Window());
    EXPECT_EQ(score.all.truth, 0);
    EXPECT_EQ(score.all.reported, 0);
}

TEST(TruthScore, ReadsTheRenderersTruthAndPrintsTheTable) {
    std::istringstream csv(
        "id,lane,direction,type,middle_time_s,speed_kmh,length_m,stops\n"
        "1,0,1,car,20.000,60.0,4.40,\n"
        "2,0,1,van,,0.0,5.40,\n");
    std::vector<TruthVehicle> truth;
    // An empty returned string means success; any other string explains why the input was refused.
    ASSERT_EQ(truth_score::ParseTruthCsv(csv, truth), "");
    ASSERT_EQ(truth.size(), 2u);
    EXPECT_DOUBLE_EQ(truth[0].middleTime, 20);
    EXPECT_LT(truth[1].middleTime, 0);
    std::istringstream notTruth("frame,time_s\n1,2\n");
    EXPECT_NE(truth_score::ParseTruthCsv(notTruth, truth), "");

    const std::vector<int> directions = {1, 0};
    const auto score = truth_score::ScoreReports({{1, 0, 1, 20.0, 60, 4.4}}, {{21, 0, 62, 6}},
                                                 directions, Window());
    char* text = nullptr;
    size_t size = 0;
    // With POSIX open_memstream, text and size hold the output only after fclose, and the buffer
    // it allocates is released with free.
    std::FILE* out = open_memstream(&text, &size);
    truth_score::PrintScore(out, score, directions, Window());
    std::fclose(out);
    const std::string table(text, size);
    std::free(text);
    // Lane 0 shows |62 - 60| = 2.0 km/h and 6 - 4.4 = +1.6 m. Lane 1 has neither truth nor
    // reports, so its ratios and errors print as dashes.
    EXPECT_NE(table.find("lane direction truth reported matched recall% precision% "
                         "speed_mae_kmh length_bias_m length_mae_m\n"
                         "   0   towards     1        1       1   100.0      100.0           "
                         "2.0          +1.6          1.6\n"
                         "   1      away     0        0       0       -          -             "
                         "-             -            -\n"
                         " all               1        1       1   100.0      100.0           "
                         "2.0          +1.6          1.6\n"),
              std::string::npos)
        << table;
    EXPECT_NE(table.find("within 3.0 s"), std::string::npos) << table;
}

}  // namespace
