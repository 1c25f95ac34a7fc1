/*
 * Sets up a strip's four detectors, passing 0, 1, 0, 1 as the second Init argument by index; if
 * any detector fails, all four are cleared and Init returns false.
 */
#include "engine/phase_a/hmotion_block.h"

bool C_HMotionBlockEx::Init(int32_t firstColumn, int32_t lastColumn, int32_t rows) {
    Clear();
    m_firstColumn = firstColumn;
    m_lastColumn = lastColumn;
    m_rows = rows;
    for (int32_t i = 0; i < 4; ++i) {
        if (!m_detectors[i].Init(rows, i % 2)) {
            Clear();
            return false;
        }
    }
    return true;
}

void C_HMotionBlockEx::Clear() {
    for (C_HMVelExDetector& detector : m_detectors) {
        detector.Clear();
    }
}
