// Turns what the tracker reports in a phase B call into the host's lane records: speeds in km/h,
// lengths in metres, headways in seconds and positions in picture pixels. It smooths the speeds
// of short vehicles per lane and keeps a clock of phase B calls for the headways.
#pragma once

#include <cstdint>

#include "engine/calibration/calibration.h"
#include "engine/orvex64.h"
#include "engine/tracker/tracker_records.h"

class C_LaneReporter {
public:
    // Keeps the calibration (it must outlive the reporter's use) and the frame format, and
    // starts every lane afresh. Cannot fail.
    void Init(const EngineCalibration* calibration, int32_t frameWidth, int32_t frameHeight,
              int32_t frameRate);

    // Writes the records of lanes 0 .. lanes - 1 to out.
    void Compose(const VehicleEventList& events, const LanePresence stops[kMaxLanes],
                 const int32_t presence[kMaxLanes], ORVEX_LaneResult* out);

    // The clock counts calls from 1; the call made with the tick after this one restarts it.
    static constexpr uint32_t kTickLimit = 65535;

private:
    // Writes the picture position of a box's centre into record's x and y; leaves them as they
    // were when the box's centre maps to infinity.
    void Position(int32_t left, int32_t right, int32_t topRow, int32_t bottomRow,
                  ORVEX_LaneResult& record) const;
    // Plane rows in metres, rounded half up, not yet truncated.
    double RoundedMetres(int32_t rows) const;
    // Speed of an event in metres per frame, smoothed for short vehicles against the lane's last.
    float SmoothedSpeed(const VehicleEvent& event, float& last) const;
    int32_t Headway(int32_t lane) const;

    const EngineCalibration* m_calibration = nullptr;
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_frameRate = 0;
    ORVEX_LaneResult m_records[kMaxLanes] = {};
    float m_lastSpeed[kMaxLanes] = {};  // metres per frame, -1 when the lane has had none
    float m_slowLimit = 0;              // 10, 70, 5 and 255 km/h in metres per frame
    float m_fastLimit = 0;
    float m_floorSpeed = 0;
    float m_topSpeed = 0;
    double m_B[9] = {};                   // plane -> picture
    uint32_t m_lastTick[kMaxLanes] = {};  // tick of the lane's last vehicle, 0 when none
    uint32_t m_tick = 1;
};
