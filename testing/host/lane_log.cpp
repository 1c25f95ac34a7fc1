/*
 * Writes CSV rows from each reporting call's lane records and keeps per-lane totals plus a list of
 * reported vehicles for scoring. presence_ and stopped_ hold each lane's last seen state, so
 * Record writes a row only when that state changes.
 */
#include "testing/host/lane_log.h"

#include <cstdlib>

namespace orvex_host {

LaneLog::LaneLog(std::FILE* csv, int lanes, double fps)
    : csv_(csv), fps_(fps), totals_(lanes), presence_(lanes, 0), stopped_(lanes, false) {}

void LaneLog::WriteHeader() {
    std::fputs("frame,time_s,lane,kind,speed,length,headway,x,y,class,presence\n", csv_);
}

void LaneLog::Row(long frame, int lane, const char* kind, const ORVEX_LaneResult& r) {
    // time_s is the analysed frame number divided by the frame rate; for example, frame 250 at 25
    // fps gives 10.000.
    std::fprintf(csv_, "%ld,%.3f,%d,%s,%d,%d,%d,%d,%d,%d,%d\n", frame, frame / fps_, lane, kind,
                 r.speed, r.length, r.headway, r.x, r.y, r.vehicleClass, r.presence);
}

void LaneLog::Record(long frame, const ORVEX_LaneResult* records) {
    for (size_t lane = 0; lane < totals_.size(); ++lane) {
        const ORVEX_LaneResult& r = records[lane];
        const int l = static_cast<int>(lane);
        if (r.speed != 0) {
            Row(frame, l, "vehicle", r);
            LaneTotals& t = totals_[lane];
            ++t.vehicles;
            // Speed is signed, so its absolute value is summed and the mean does not depend on the
            // sign.
            t.speedSum += std::abs(r.speed);
            t.lengthSum += r.length;
            reports_.push_back({frame / fps_, l, r.speed, r.length});
        }
        if (r.presence != presence_[lane]) {
            presence_[lane] = r.presence;
            Row(frame, l, "presence", r);
        }
        // Without a vehicle, a length marks a region of stopped vehicles in the lane.
        const bool stopped = r.speed == 0 && r.length > 0;
        if (stopped != stopped_[lane]) {
            stopped_[lane] = stopped;
            Row(frame, l, stopped ? "stop" : "stop_end", r);
            // Only the change into a stopped region adds to stops; the stop_end change adds
            // nothing.
            totals_[lane].stops += stopped ? 1 : 0;
        }
    }
}

}  // namespace orvex_host
