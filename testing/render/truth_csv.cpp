/*
 * Writes the ground-truth CSV: a header, then a row per vehicle with recorded positions, using
 * fixed-point numbers at per-column precision.
 */
#include "testing/render/truth_csv.h"

#include <iomanip>

namespace road_render {
namespace {

const char* TypeName(VehicleType type) {
    switch (type) {
        case VehicleType::Van:
            return "van";
        case VehicleType::Truck:
            return "truck";
        case VehicleType::Car:
            break;
    }
    return "car";
}

}  // namespace

void WriteTruthCsv(std::ostream& out, const std::vector<Vehicle>& vehicles) {
    out << "id,lane,direction,type,middle_time_s,speed_kmh,length_m,stops\n" << std::fixed;
    for (const Vehicle& v : vehicles) {
        // Vehicles with no frame positions never appear in the clip, so they get no row.
        if (v.front.empty()) {
            continue;
        }
        out << v.id << ',' << v.lane << ',' << v.direction << ',' << TypeName(v.type) << ',';
        // A negative time means the middle was not passed within the clip; this comma and the next
        // leave both fields empty.
        if (v.middleTime >= 0) {
            out << std::setprecision(3) << v.middleTime << ',' << std::setprecision(1)
                << v.middleSpeedKmh;
        } else {
            out << ',';
        }
        out << ',' << std::setprecision(2) << v.length << ',';
        // Intervals are written like 3.20-9.48, joined by ';'; no stops leaves the field empty.
        for (size_t i = 0; i < v.stops.size(); ++i) {
            out << (i > 0 ? ";" : "") << std::setprecision(2) << v.stops[i].start << '-'
                << v.stops[i].end;
        }
        out << '\n';
    }
}

}  // namespace road_render
