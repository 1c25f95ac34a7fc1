// The four front-following detectors of one 4-column strip: directions 0, 1, 0, 1.
#pragma once

#include <array>
#include <cstdint>

#include "engine/phase_a/hmvel_ex_detector.h"

// Holds four detectors over one column range: the voter feeds detectors 0 and 1 of a motion block
// with moving rows and 2 and 3 with motion rows, then reads every detector through Detector.
class C_HMotionBlockEx {
public:
    C_HMotionBlockEx() = default;
    virtual ~C_HMotionBlockEx() { Clear(); }
    // Copying is disabled; the voter keeps each block behind a unique_ptr instead.
    C_HMotionBlockEx(const C_HMotionBlockEx&) = delete;
    C_HMotionBlockEx& operator=(const C_HMotionBlockEx&) = delete;

    bool Init(int32_t firstColumn, int32_t lastColumn, int32_t rows);
    void Clear();

    int32_t FirstColumn() const { return m_firstColumn; }
    int32_t LastColumn() const { return m_lastColumn; }
    C_HMVelExDetector& Detector(int32_t index) { return m_detectors[index]; }
    const C_HMVelExDetector& Detector(int32_t index) const { return m_detectors[index]; }

private:
    int32_t m_firstColumn = 0;
    int32_t m_lastColumn = 0;
    int32_t m_rows = 0;
    std::array<C_HMVelExDetector, 4> m_detectors;
};
