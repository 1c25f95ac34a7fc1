// The ground truth of a rendered scene as CSV: one row per vehicle seen in the clip.
#pragma once

#include <ostream>
#include <vector>

#include "testing/render/traffic.h"

namespace road_render {

// Columns: id, lane, direction, type, middle_time_s (empty when its centre does not pass the
// middle of the monitored stretch within the clip), speed_kmh (there), length_m, stops
// (standing intervals "start-end" in seconds, separated by ';').
void WriteTruthCsv(std::ostream& out, const std::vector<Vehicle>& vehicles);

}  // namespace road_render
