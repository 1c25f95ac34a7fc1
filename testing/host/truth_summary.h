// Per-lane totals of a rendered scene's ground truth, to print next to what the engine found.
#pragma once

#include <string>
#include <vector>

namespace orvex_host {

struct TruthLane {
    int vehicles = 0;
    double speedSum = 0, lengthSum = 0;
    int stopped = 0;  // vehicles that stood still before `until`
};

// Counts the vehicles whose centre passes the middle of the monitored stretch before `until`
// seconds, and those that stood still before then. Error text, empty on success.
std::string ReadTruth(const std::string& path, int lanes, double until,
                      std::vector<TruthLane>& out);

}  // namespace orvex_host
