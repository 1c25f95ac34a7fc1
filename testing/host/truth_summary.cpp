/*
 * Reads a ground-truth CSV and finds the columns it needs by name in the header. It then sums, per
 * lane, the vehicles, speeds and lengths of rows whose middle time falls before a limit.
 */
#include "testing/host/truth_summary.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvex_host {
namespace {

std::vector<std::string> SplitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    // A plain split on commas, with no quoting. getline drops a trailing empty field.
    while (std::getline(stream, field, ',')) {
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

std::string ReadTruth(const std::string& path, int lanes, double until,
                      std::vector<TruthLane>& out) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return "cannot read the ground truth " + path;
    }
    const std::vector<std::string> header = SplitCsv(line);
    const auto column = [&](const char* name) {
        // A name that is absent yields header.size(), which the check below catches.
        return static_cast<size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const size_t lane = column("lane"), time = column("middle_time_s"), speed = column("speed_kmh"),
                 length = column("length_m");
    if (std::max({lane, time, speed, length}) >= header.size()) {
        return path + " is not a ground-truth file (lane, middle_time_s, speed_kmh, length_m)";
    }
    out.assign(lanes, TruthLane{});
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitCsv(line);
        // Rows too short for the needed columns, or with an empty middle time, are skipped.
        if (f.size() <= std::max({lane, time, speed, length}) || f[time].empty()) {
            continue;
        }
        const int l = std::atoi(f[lane].c_str());
        const double t = std::atof(f[time].c_str());
        // atoi and atof give 0 for text that is not a number, so such a lane field counts as lane
        // 0.
        if (l < 0 || l >= lanes || t >= until) {
            continue;
        }
        ++out[l].vehicles;
        out[l].speedSum += std::atof(f[speed].c_str());
        out[l].lengthSum += std::atof(f[length].c_str());
    }
    return {};
}

}  // namespace orvex_host
