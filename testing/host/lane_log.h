// Turns the lane records of each engine call into CSV rows (one per reported vehicle and per
// change of presence or of a region of stopped vehicles) and per-lane totals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/orvex64.h"
#include "testing/score/truth_score.h"

namespace orvex_host {

struct LaneTotals {
    int vehicles = 0;
    double speedSum = 0;  // km/h, absolute
    double lengthSum = 0;
    int stops = 0;  // regions of stopped vehicles that appeared
};

class LaneLog {
public:
    LaneLog(std::FILE* csv, int lanes, double fps);

    void WriteHeader();
    // The records of a reporting (second) call of the engine's cycle, which describe the
    // frame handed to the call before it; the first call of each pair reports only zeros.
    void Record(long analysedFrame, const ORVEX_LaneResult* records);
    const std::vector<LaneTotals>& Totals() const { return totals_; }
    const std::vector<truth_score::ReportedVehicle>& Reports() const { return reports_; }

private:
    void Row(long frame, int lane, const char* kind, const ORVEX_LaneResult& r);

    std::FILE* csv_;
    double fps_;
    std::vector<LaneTotals> totals_;
    std::vector<truth_score::ReportedVehicle> reports_;
    std::vector<int32_t> presence_;
    std::vector<bool> stopped_;
};

}  // namespace orvex_host
