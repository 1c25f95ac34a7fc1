// Scores what the engine reported on a rendered clip against the clip's ground truth: reports
// are matched one to one to truth vehicles of their lane, and counts, speeds and lengths are
// compared per lane and in total. The reference host and the end-to-end tests share it.
#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

namespace truth_score {

// One row of the renderer's ground truth.
struct TruthVehicle {
    int id = 0;
    int lane = 0;
    int direction = 0;       // travel direction: 1 towards the camera, 0 away
    double middleTime = -1;  // seconds at which its centre passes the middle of the stretch;
                             // negative when that does not happen within the clip
    double speedKmh = 0;     // there
    double lengthM = 0;
};

// A vehicle the engine reported.
struct ReportedVehicle {
    double time = 0;  // seconds: the analysed frame that the reporting call describes
    int lane = 0;
    int speedKmh = 0;  // negative for a vehicle against the lane's direction
    int lengthM = 0;
};

// The first frame, counting from 0, whose vehicles the engine can report. It analyses every
// second frame (0, 2, 4, ...) and reports each with the call after it; it learns the background
// over its first 128 analysed frames (0 to 254), follows vehicles from the last of them on, and
// reports none for 7 analysed frames (254 to 266).
constexpr int kFirstReportedFrame = 268;

struct ScoreWindow {
    double matchSeconds = 3;  // a report matches a truth vehicle whose middle time is this close
    double firstReport = 0;   // seconds: truth vehicles passing the middle earlier are left out
    double clipEnd = 0;       // seconds: those passing within matchSeconds of the end are left out
};

struct LaneScore {
    int truth = 0;
    int reported = 0;
    int matched = 0;
    double speedErrorSum = 0;   // km/h, absolute
    double lengthErrorSum = 0;  // metres, reported minus truth
    double lengthAbsErrorSum = 0;

    double Recall() const { return truth > 0 ? 100.0 * matched / truth : 0; }
    double Precision() const { return reported > 0 ? 100.0 * matched / reported : 0; }
    double SpeedMae() const { return matched > 0 ? speedErrorSum / matched : 0; }
    double LengthBias() const { return matched > 0 ? lengthErrorSum / matched : 0; }
    double LengthMae() const { return matched > 0 ? lengthAbsErrorSum / matched : 0; }
};

struct Match {
    int truth;   // index into the truth vehicles
    int report;  // index into the reports
};

struct Score {
    std::vector<LaneScore> lanes;
    LaneScore all;
    std::vector<Match> matches;  // of the vehicles that are scored
    std::vector<int> missed;     // truth vehicles scored but not matched
    std::vector<int> unmatched;  // reports scored but not matched
};

// Reads the renderer's truth CSV (id, lane, direction, middle_time_s, speed_kmh, length_m
// columns found by name). Error text, empty on success.
std::string ParseTruthCsv(std::istream& in, std::vector<TruthVehicle>& out);
std::string ReadTruthCsv(const std::string& path, std::vector<TruthVehicle>& out);

// Matches each lane's reports one to one to its truth vehicles whose middle time lies within the
// window: as many pairs as possible, and among those the nearest in time; a vehicle driving with
// its lane matches only a positive speed, one against it only a negative one. Truth vehicles
// outside the window's time range are left out, with the reports matched to them.
// laneDirections: the direction of each lane.
Score ScoreReports(const std::vector<TruthVehicle>& truth,
                   const std::vector<ReportedVehicle>& reports,
                   const std::vector<int>& laneDirections, const ScoreWindow& window);

// One line per scored truth vehicle with the report matched to it, then the unmatched reports.
void PrintMatches(std::FILE* out, const Score& score, const std::vector<TruthVehicle>& truth,
                  const std::vector<ReportedVehicle>& reports);

// The per-lane table and its total row.
void PrintScore(std::FILE* out, const Score& score, const std::vector<int>& laneDirections,
                const ScoreWindow& window);

}  // namespace truth_score
