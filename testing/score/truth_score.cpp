#include "testing/score/truth_score.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace truth_score {
namespace {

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
    lane.speedErrorSum += std::fabs(std::abs(r.speedKmh) - v.speedKmh);
    lane.lengthErrorSum += r.lengthM - v.lengthM;
    lane.lengthAbsErrorSum += std::fabs(r.lengthM - v.lengthM);
}

void Add(LaneScore& total, const LaneScore& lane) {
    total.truth += lane.truth;
    total.reported += lane.reported;
    total.matched += lane.matched;
    total.speedErrorSum += lane.speedErrorSum;
    total.lengthErrorSum += lane.lengthErrorSum;
    total.lengthAbsErrorSum += lane.lengthAbsErrorSum;
}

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

}  // namespace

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
    out.clear();
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitCsv(line);
        if (f.size() <= last) {
            continue;
        }
        TruthVehicle v;
        v.id = std::atoi(f[id].c_str());
        v.lane = std::atoi(f[lane].c_str());
        v.direction = std::atoi(f[direction].c_str());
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
    return error.empty() ? error : path + ": " + error;
}

Score ScoreReports(const std::vector<TruthVehicle>& truth,
                   const std::vector<ReportedVehicle>& reports,
                   const std::vector<int>& laneDirections, const ScoreWindow& window) {
    const int lanes = static_cast<int>(laneDirections.size());
    const auto inLane = [&](int lane) { return lane >= 0 && lane < lanes; };

    // Candidate pairs of each lane, nearest in time first; each vehicle and report is taken once.
    struct Pair {
        double distance;
        int truth, report;
    };
    std::vector<Pair> pairs;
    for (int t = 0; t < static_cast<int>(truth.size()); ++t) {
        const TruthVehicle& v = truth[t];
        if (v.middleTime < 0 || !inLane(v.lane)) {
            continue;
        }
        const bool against = v.direction != laneDirections[v.lane];
        for (int r = 0; r < static_cast<int>(reports.size()); ++r) {
            const ReportedVehicle& report = reports[r];
            const double distance = std::fabs(report.time - v.middleTime);
            if (report.lane == v.lane && distance <= window.matchSeconds &&
                (against ? report.speedKmh < 0 : report.speedKmh > 0)) {
                pairs.push_back({distance, t, r});
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
    std::vector<int> reportOf(truth.size(), -1), truthOf(reports.size(), -1);
    for (const Pair& p : pairs) {
        if (reportOf[p.truth] < 0 && truthOf[p.report] < 0) {
            reportOf[p.truth] = p.report;
            truthOf[p.report] = p.truth;
        }
    }

    Score score;
    score.lanes.assign(lanes, LaneScore{});
    for (int t = 0; t < static_cast<int>(truth.size()); ++t) {
        const TruthVehicle& v = truth[t];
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
    std::vector<int> reportOf(truth.size(), -1);
    for (const Match& m : score.matches) {
        reportOf[m.truth] = m.report;
    }
    std::vector<int> scored = score.missed;
    for (const Match& m : score.matches) {
        scored.push_back(m.truth);
    }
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
        PrintRow(out, std::to_string(i).c_str(), laneDirections[i] == 1 ? "towards" : "away",
                 score.lanes[i]);
    }
    PrintRow(out, "all", "", score.all);
}

}  // namespace truth_score
