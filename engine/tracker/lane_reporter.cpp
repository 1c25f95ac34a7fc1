#include "engine/tracker/lane_reporter.h"

#include <algorithm>
#include <limits>

namespace {

// Speeds of vehicles at most this many bands long at creation are smoothed: so short a vehicle's
// measurement is unreliable.
constexpr int32_t kSmoothedLengthMax = 2;

constexpr int32_t kLengthMin = 3;  // metres
constexpr int32_t kLengthMax = 30;
constexpr int32_t kSpeedMin = 5;  // km/h
constexpr int32_t kSpeedMax = 255;

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// v truncated toward zero into [lo, hi]. The bounds are applied in double, before the conversion,
// so that no value is out of the int's range; not a number gives lo.
int32_t TruncateInto(double v, int32_t lo, int32_t hi) {
    if (!(v >= lo)) {
        return lo;
    }
    if (v >= hi) {
        return hi;
    }
    return static_cast<int32_t>(v);
}

// km/h in metres per frame at fps frames per second.
float PerFrame(float kmh, int32_t fps) {
    return kmh / (static_cast<float>(fps) * 3.6f);
}

}  // namespace

void C_LaneReporter::Init(const EngineCalibration* calibration, int32_t frameWidth,
                          int32_t frameHeight, int32_t frameRate) {
    m_calibration = calibration;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    m_frameRate = frameRate;
    for (int i = 0; i < 9; ++i) {
        m_B[i] = calibration->B[i];
    }
    m_slowLimit = PerFrame(10.0f, frameRate);
    m_fastLimit = PerFrame(70.0f, frameRate);
    m_floorSpeed = PerFrame(static_cast<float>(kSpeedMin), frameRate);
    m_topSpeed = PerFrame(static_cast<float>(kSpeedMax), frameRate);
    for (int32_t i = 0; i < kMaxLanes; ++i) {
        m_records[i] = ORVEX_LaneResult{};
        m_lastSpeed[i] = -1.0f;
        m_lastTick[i] = 0;
    }
    m_tick = 1;
}

void C_LaneReporter::Compose(const VehicleEventList& events, const LanePresence stops[kMaxLanes],
                             const int32_t presence[kMaxLanes], ORVEX_LaneResult* out) {
    const int32_t lanes = m_calibration->lanes;
    for (int32_t i = 0; i < lanes; ++i) {
        ORVEX_LaneResult& record = m_records[i];
        record.speed = 0;
        record.length = 0;
        record.headway = 0;
        record.presence = presence[i];
        const LanePresence& stop = stops[i];
        if (stop.flag != 0) {
            Position(stop.left, stop.right, stop.topRow, stop.bottomRow, record);
            record.length =
                TruncateInto(RoundedMetres(stop.bottomRow - stop.topRow), kIntMin, kIntMax);
        }
    }

    for (int32_t i = 0; i < events.count; ++i) {
        const VehicleEvent& event = events.entries[i];
        const int32_t h = event.lane;
        ORVEX_LaneResult& record = m_records[h];
        Position(event.left, event.right, event.topRow, event.bottomRow, record);
        record.vehicleClass = event.vehicleClass;
        if (event.length > 0) {
            record.length = TruncateInto(RoundedMetres(event.length), kLengthMin, kLengthMax);
        }
        const float v = SmoothedSpeed(event, m_lastSpeed[h]);
        // Kept within what can be reported: a lane's last speed of 0 would hold every later
        // smoothed vehicle at the floor.
        m_lastSpeed[h] = std::clamp(v, m_floorSpeed, m_topSpeed);
        const int32_t speed =
            TruncateInto(static_cast<double>(static_cast<float>(m_frameRate) * (v * 3.6f)) + 0.5,
                         kSpeedMin, kSpeedMax);
        record.speed = event.speed < 0 ? -speed : speed;
        record.headway = Headway(h);
        m_lastTick[h] = m_tick > kTickLimit ? 0 : m_tick;
    }

    if (m_tick > kTickLimit) {
        // Every lane forgets its last tick, not only those with a vehicle now: a tick from before
        // the restart would give a headway of about 2^32 calls.
        std::fill(std::begin(m_lastTick), std::end(m_lastTick), 0u);
        m_tick = 1;
    } else {
        ++m_tick;
    }
    for (int32_t i = 0; i < lanes; ++i) {
        out[i] = m_records[i];
    }
}

void C_LaneReporter::Position(int32_t left, int32_t right, int32_t topRow, int32_t bottomRow,
                              ORVEX_LaneResult& record) const {
    const double c = (left + right) / 2;
    const double r = (topRow + bottomRow) / 2;
    const double d = m_B[6] * c + m_B[7] * r + m_B[8];
    if (d == 0) {
        return;
    }
    record.x = TruncateInto((m_B[0] * c + m_B[1] * r + m_B[2]) / d, 0, m_frameWidth - 1);
    record.y = TruncateInto((m_B[3] * c + m_B[4] * r + m_B[5]) / d, 0, m_frameHeight - 1);
}

double C_LaneReporter::RoundedMetres(int32_t rows) const {
    return static_cast<double>(static_cast<float>(rows) * m_calibration->metresPerRow) + 0.5;
}

float C_LaneReporter::SmoothedSpeed(const VehicleEvent& event, float& last) const {
    const float v = (event.speed < 0 ? -event.speed : event.speed) * m_calibration->metresPerRow;
    if (event.lengthAtCreation > kSmoothedLengthMax || (v > m_slowLimit && v <= m_fastLimit)) {
        return v;
    }
    if (last < 0) {
        last = v > m_fastLimit ? m_fastLimit : m_slowLimit;
    }
    // Within a quarter of the lane's last speed, never below the floor.
    const float quarter = static_cast<float>(static_cast<double>(last) * 0.25);
    if (v > last + quarter) {
        return last + quarter;
    }
    if (v < last - quarter) {
        return std::max(last - quarter, m_floorSpeed);
    }
    return v;
}

int32_t C_LaneReporter::Headway(int32_t lane) const {
    if (m_tick > kTickLimit || m_lastTick[lane] == 0) {
        return -1;
    }
    // Each tick is one phase B call, two frames.
    return TruncateInto(static_cast<double>(m_tick - m_lastTick[lane]) * 2.0 / m_frameRate + 0.5,
                        kIntMin, kIntMax);
}
