// Per-lane totals of a rendered scene's ground truth, to print next to what the engine found.
#pragma once

#include <string>
#include <vector>

namespace orvex_host {

struct TruthLane {
    int vehicles = 0;
    double speedSum = 0, lengthSum = 0;
};

// Counts the vehicles whose centre passes the middle of the monitored stretch before `until`
// seconds. Error text, empty on success.
std::string ReadTruth(const std::string& path, int lanes, double until,
                      std::vector<TruthLane>& out);

}  // namespace orvex_host
