/*
 * Matches the engine's reports to ground-truth vehicles and turns the pairs into per-lane counts
 * and error sums. ParseTruthCsv or ReadTruthCsv fills the truth list. ScoreReports then runs
 * MatchNearest once per lane over every truth vehicle that has a middle time, and applies the
 * ScoreWindow only afterwards, so a report paired with a vehicle outside the window drops out with
 * it. PrintMatches and PrintScore format a finished Score, and PrintScore needs a laneDirections
 * entry for each of its lanes.
 */
#include "testing/score/truth_score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace truth_score {
namespace {

// Splits at every comma with no quoting. Getline drops an empty field after a trailing comma, and
// an empty line gives no fields at all.
std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

bool Scored(const TruthVehicle& v, const ScoreWindow& w) {
    return v.middleTime >= w.firstReport && v.middleTime <= w.clipEnd - w.matchSeconds;
}

void AddMatch(LaneScore& lane, const TruthVehicle& v, const ReportedVehicle& r) {
    ++lane.matched;
    // The reported speed's sign only encodes direction, so its magnitude is compared. The length
    // error is kept both signed, for the bias, and absolute.
    lane.speedErrorSum += std::fabs(std::abs(r.speedKmh) - v.speedKmh);
    lane.lengthErrorSum += r.lengthM - v.lengthM;
    lane.lengthAbsErrorSum += std::fabs(r.lengthM - v.lengthM);
}

// Only counts and sums are added, so the total row's ratios weight each lane by its own counts
// instead of averaging the lane ratios.
void Add(LaneScore& total, const LaneScore& lane) {
    total.truth += lane.truth;
    total.reported += lane.reported;
    total.matched += lane.matched;
    total.speedErrorSum += lane.speedErrorSum;
    total.lengthErrorSum += lane.lengthErrorSum;
    total.lengthAbsErrorSum += lane.lengthAbsErrorSum;
}

// A ratio whose denominator is zero prints as a dash instead of the 0 that the LaneScore accessors
// return.
void PrintRow(std::FILE* out, const char* lane, const char* direction, const LaneScore& s) {
    std::fprintf(out, "%4s %9s %5d %8d %7d", lane, direction, s.truth, s.reported, s.matched);
    if (s.truth > 0) {
        std::fprintf(out, " %7.1f", s.Recall());
    } else {
        std::fprintf(out, " %7s", "-");
    }
    if (s.reported > 0) {
        std::fprintf(out, " %10.1f", s.Precision());
    } else {
        std::fprintf(out, " %10s", "-");
    }
    if (s.matched > 0) {
        std::fprintf(out, " %13.1f %+13.1f %12.1f\n", s.SpeedMae(), s.LengthBias(), s.LengthMae());
    } else {
        std::fprintf(out, " %13s %13s %12s\n", "-", "-", "-");
    }
}

// Assigns reports to truth vehicles one to one: as many pairs as possible, and among those the
// smallest sum of time distances. distance(t, r) is negative for a pair that may not match. A
// nearest-first choice can take a report that a later vehicle needed and leave both unmatched.
// Returns, per truth vehicle, its report or -1.
template <typename Distance>
std::vector<int> MatchNearest(const std::vector<int>& truth, const std::vector<int>& reports,
                              Distance distance, double window) {
    // Minimum-cost assignment of truth vehicles and reports, each with a stand-in partner that
    // leaves it unmatched. An unmatched one costs more than all matches together, so that the
    // assignment makes as many pairs as it can before it looks at their distances.
    const int n = static_cast<int>(truth.size()), m = static_cast<int>(reports.size());
    const int size = n + m;
    const double unmatched = (size + 1) * window + 1, impossible = 1e9;
    // Rows: truth vehicles, then one stand-in per report; columns: reports, then one stand-in per
    // truth vehicle. Two stand-ins pair at no cost.
    std::vector<std::vector<double>> cost(size, std::vector<double>(size, impossible));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            const double d = distance(truth[i], reports[j]);
            cost[i][j] = d >= 0 ? d : impossible;
        }
        cost[i][m + i] = unmatched;
    }
    for (int j = 0; j < m; ++j) {
        cost[n + j][j] = unmatched;
        for (int i = 0; i < n; ++i) {
            cost[n + j][m + i] = 0;
        }
    }
    // Hungarian algorithm with potentials, rows and columns counted from 1.
    std::vector<double> u(size + 1, 0), v(size + 1, 0);
    // rowOf[j] is the row, counted from 1, that holds column j, with 0 meaning free; column 0 is a
    // virtual start column. way[j] is the column before j on the current augmenting path.
    std::vector<int> rowOf(size + 1, 0), way(size + 1, 0);
    // Adds one row at a time and augments along a shortest path in reduced costs. It keeps u[i] +
    // v[j] at most the cell's cost everywhere and equal to it on assigned cells, so after all size
    // rows the assignment is complete and of least cost.
    for (int i = 1; i <= size; ++i) {
        rowOf[0] = i;
        int j0 = 0;
        // least[j] is the smallest reduced cost found so far for reaching column j in this search.
        // 1e18 lies above impossible, so the first scan sets every column.
        std::vector<double> least(size + 1, 1e18);
        std::vector<bool> used(size + 1, false);
        do {
            used[j0] = true;
            const int i0 = rowOf[j0];
            double delta = 1e18;
            int j1 = 0;
            for (int j = 1; j <= size; ++j) {
                if (used[j]) {
                    continue;
                }
                const double c = cost[i0 - 1][j - 1] - u[i0] - v[j];
                if (c < least[j]) {
                    least[j] = c;
                    way[j] = j0;
                }
                if (least[j] < delta) {
                    delta = least[j];
                    j1 = j;
                }
            }
            // Shifts the potentials by delta so that the nearest column's reduced cost becomes
            // zero while the visited cells stay tight.
            for (int j = 0; j <= size; ++j) {
                if (used[j]) {
                    u[rowOf[j]] += delta;
                    v[j] -= delta;
                } else {
                    least[j] -= delta;
                }
            }
            j0 = j1;
        } while (rowOf[j0] != 0);
        // Walks way back to column 0, moving each column's row along the path. This augmentation
        // is what adds row i.
        do {
            const int j1 = way[j0];
            rowOf[j0] = rowOf[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> result(n, -1);
    for (int j = 1; j <= m; ++j) {
        const int i = rowOf[j] - 1;
        // i < n keeps truth rows only, and the cost check skips forbidden cells. The value stored
        // is the caller's report index, not its position in reports.
        if (i < n && cost[i][j - 1] < impossible) {
            result[i] = reports[j - 1];
        }
    }
    return result;
}

}  // namespace

// The header must name all six columns, in any order. column returns header.size() for a missing
// name, which the last check catches; a name given twice uses its first column.
std::string ParseTruthCsv(std::istream& in, std::vector<TruthVehicle>& out) {
    std::string line;
    if (!std::getline(in, line)) {
        return "the ground truth is empty";
    }
    const std::vector<std::string> header = SplitCsv(line);
    const auto column = [&](const char* name) {
        return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const size_t id = column("id"), lane = column("lane"), direction = column("direction"),
                 time = column("middle_time_s"), speed = column("speed_kmh"),
                 length = column("length_m");
    const size_t last = std::max({id, lane, direction, time, speed, length});
    if (last >= header.size()) {
        return "not a ground truth (id, lane, direction, middle_time_s, speed_kmh, length_m)";
    }
    // out is cleared only after the header passes, so on a header error it keeps what it held.
    out.clear();
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitCsv(line);
        // Rows with too few fields, blank rows included, are skipped without an error. Non-numeric
        // text reads as 0.
        if (f.size() <= last) {
            continue;
        }
        TruthVehicle v;
        v.id = std::atoi(f[id].c_str());
        v.lane = std::atoi(f[lane].c_str());
        v.direction = std::atoi(f[direction].c_str());
        // An empty middle time becomes -1, a vehicle that never passes the middle; ScoreReports
        // keeps such vehicles out of matching.
        v.middleTime = f[time].empty() ? -1 : std::atof(f[time].c_str());
        v.speedKmh = std::atof(f[speed].c_str());
        v.lengthM = std::atof(f[length].c_str());
        out.push_back(v);
    }
    return {};
}

std::string ReadTruthCsv(const std::string& path, std::vector<TruthVehicle>& out) {
    std::ifstream in(path);
    if (!in) {
        return "cannot read the ground truth " + path;
    }
    const std::string error = ParseTruthCsv(in, out);
    // Parse errors get the path in front, and success stays empty.
    return error.empty() ? error : path + ": " + error;
}

Score ScoreReports(const std::vector<TruthVehicle>& truth,
                   const std::vector<ReportedVehicle>& reports,
                   const std::vector<int>& laneDirections, const ScoreWindow& window) {
    const int lanes = static_cast<int>(laneDirections.size());
    const auto inLane = [&](int lane) { return lane >= 0 && lane < lanes; };

    // Global indices into truth and reports, with -1 where unpaired, filled lane by lane. Matches
    // from different lanes cannot collide because each item has one lane.
    std::vector<int> reportOf(truth.size(), -1), truthOf(reports.size(), -1);
    for (int lane = 0; lane < lanes; ++lane) {
        std::vector<int> laneTruth, laneReports;
        for (int t = 0; t < static_cast<int>(truth.size()); ++t) {
            // Matching ignores the score window; vehicles outside it are dropped only when
            // counting.
            if (truth[t].lane == lane && truth[t].middleTime >= 0) {
                laneTruth.push_back(t);
            }
        }
        for (int r = 0; r < static_cast<int>(reports.size()); ++r) {
            if (reports[r].lane == lane) {
                laneReports.push_back(r);
            }
        }
        // A vehicle driving with its lane matches a positive speed, one against it a negative.
        const auto distance = [&](int t, int r) {
            const TruthVehicle& v = truth[t];
            // Example: in a lane whose direction is 1, a truth vehicle with direction 0 drives
            // against it, so only a report with a negative speed can match. Speed 0 matches
            // neither way.
            const bool against = v.direction != laneDirections[lane];
            const double d = std::fabs(reports[r].time - v.middleTime);
            const bool sign = against ? reports[r].speedKmh < 0 : reports[r].speedKmh > 0;
            // Distances up to matchSeconds, inclusive, are allowed, and MatchNearest reads -1 as a
            // forbidden pair.
            return d <= window.matchSeconds && sign ? d : -1.0;
        };
        const std::vector<int> matched =
            MatchNearest(laneTruth, laneReports, distance, window.matchSeconds);
        for (size_t i = 0; i < laneTruth.size(); ++i) {
            if (matched[i] >= 0) {
                reportOf[laneTruth[i]] = matched[i];
                truthOf[matched[i]] = laneTruth[i];
            }
        }
    }

    Score score;
    score.lanes.assign(lanes, LaneScore{});
    for (int t = 0; t < static_cast<int>(truth.size()); ++t) {
        const TruthVehicle& v = truth[t];
        // Truth vehicles in a lane beyond laneDirections are never matched or counted.
        if (!inLane(v.lane) || !Scored(v, window)) {
            continue;
        }
        LaneScore& lane = score.lanes[v.lane];
        ++lane.truth;
        if (reportOf[t] >= 0) {
            AddMatch(lane, v, reports[reportOf[t]]);
            score.matches.push_back({t, reportOf[t]});
        } else {
            score.missed.push_back(t);
        }
    }
    for (int r = 0; r < static_cast<int>(reports.size()); ++r) {
        const int t = truthOf[r];
        // A report is counted unless its lane is unknown or its match is a truth vehicle outside
        // the window. An unmatched report counts as false whatever its time.
        if (!inLane(reports[r].lane) || (t >= 0 && !Scored(truth[t], window))) {
            continue;
        }
        ++score.lanes[reports[r].lane].reported;
        if (t < 0) {
            score.unmatched.push_back(r);
        }
    }
    for (const LaneScore& lane : score.lanes) {
        Add(score.all, lane);
    }
    return score;
}

void PrintMatches(std::FILE* out, const Score& score, const std::vector<TruthVehicle>& truth,
                  const std::vector<ReportedVehicle>& reports) {
    std::fprintf(out, "truth_id lane middle_s truth_kmh truth_m | report_s kmh m\n");
    // Rebuilt from the matches so that each scored truth vehicle finds its report directly.
    std::vector<int> reportOf(truth.size(), -1);
    for (const Match& m : score.matches) {
        reportOf[m.truth] = m.report;
    }
    std::vector<int> scored = score.missed;
    for (const Match& m : score.matches) {
        scored.push_back(m.truth);
    }
    // Sorted by truth index, so lines follow the truth rows' order with misses in place.
    std::sort(scored.begin(), scored.end());
    for (int t : scored) {
        const TruthVehicle& v = truth[t];
        std::fprintf(out, "%8d %4d %8.2f %9.1f %7.2f |", v.id, v.lane, v.middleTime, v.speedKmh,
                     v.lengthM);
        if (reportOf[t] >= 0) {
            const ReportedVehicle& r = reports[reportOf[t]];
            std::fprintf(out, " %8.2f %3d %2d\n", r.time, r.speedKmh, r.lengthM);
        } else {
            std::fprintf(out, " missed\n");
        }
    }
    // Unmatched reports follow in report order, marked false in the id column.
    for (int r : score.unmatched) {
        std::fprintf(out, "   false %4d                            | %8.2f %3d %2d\n",
                     reports[r].lane, reports[r].time, reports[r].speedKmh, reports[r].lengthM);
    }
}

void PrintScore(std::FILE* out, const Score& score, const std::vector<int>& laneDirections,
                const ScoreWindow& window) {
    std::fprintf(out,
                 "matched within %.1f s of the truth's middle time; truth vehicles passing the "
                 "middle from %.2f s to %.2f s\n",
                 window.matchSeconds, window.firstReport, window.clipEnd - window.matchSeconds);
    std::fprintf(out,
                 "lane direction truth reported matched recall%% precision%% speed_mae_kmh "
                 "length_bias_m length_mae_m\n");
    for (size_t i = 0; i < score.lanes.size(); ++i) {
        // Only direction 1 reads as towards; any other value prints as away.
        PrintRow(out, std::to_string(i).c_str(), laneDirections[i] == 1 ? "towards" : "away",
                 score.lanes[i]);
    }
    PrintRow(out, "all", "", score.all);
}

}  // namespace truth_score
