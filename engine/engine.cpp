#include "engine/engine.h"

#include <cstring>
#include <new>

C_Engine::C_Engine() = default;

C_Engine::~C_Engine() { Release(); }

bool C_Engine::Rebuild(const EngineCalibration& calibration, int32_t frameWidth,
                       int32_t frameHeight, int32_t frameRate) {
    Release();
    m_phaseToggle = 0;
    m_initialised = Build(calibration, frameWidth, frameHeight, frameRate);
    return m_initialised;
}

bool C_Engine::Build(const EngineCalibration& calibration, int32_t frameWidth,
                     int32_t frameHeight, int32_t frameRate) {
    m_calibration = calibration;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    m_frameRate = frameRate;
    if (calibration.lanes == 0 || frameWidth == 0) {
        return false;
    }
    m_planeWidth = calibration.lanes * 64;
    m_planeHeight = 192;
    m_halfWidth = m_planeWidth / 2;
    m_halfHeight = 96;

    for (int i = 0; i < kStageCount; ++i) {
        bool built = false;
        try {
            built = BuildStage(kBuildOrder[i]);
        } catch (const std::bad_alloc&) {
            built = false;  // the stage's own members have already freed themselves
        }
        if (!built) {
            FreeStages(kFreedWhenBuildFails[i]);
            return false;
        }
    }

    std::memset(m_presence, 0, sizeof m_presence);
    m_phaseACount = 0;
    ClearResults();
    return true;
}

void C_Engine::Release() {
    if (!m_initialised) {
        return;
    }
    FreeStages(kReleaseOrder);
    m_initialised = false;
}

void C_Engine::FreeStages(const StageList& list) {
    for (int i = 0; i < list.count; ++i) {
        FreeStage(list.stages[i]);
    }
}

bool C_Engine::BuildStage(Stage stage) {
    switch (stage) {
        case Stage::SceneGeometry:
        case Stage::FramePreparation:
        case Stage::MotionVoter:
        case Stage::HeadlightTracker:
            return m_headlights.Init(m_halfWidth, m_halfHeight);
        case Stage::EdgeRuns:
        case Stage::VerticalEdges:
        case Stage::VehicleTracker:
        case Stage::StopDetector:
            return m_stopDetector.Init(m_halfWidth, m_halfHeight);
        case Stage::LaneReporter:
            return true;  // not part of the engine yet: holds nothing
    }
    return false;
}

void C_Engine::FreeStage(Stage stage) {
    switch (stage) {
        case Stage::SceneGeometry:
        case Stage::FramePreparation:
        case Stage::MotionVoter:
        case Stage::HeadlightTracker:
            m_headlights.Free();
            break;
        case Stage::EdgeRuns:
        case Stage::VerticalEdges:
        case Stage::VehicleTracker:
        case Stage::StopDetector:
            m_stopDetector.Free();
            m_stops = nullptr;
            break;
        case Stage::LaneReporter:
            break;  // not part of the engine yet: holds nothing
    }
}

void C_Engine::ClearResults() {
    for (int32_t i = 0; i < m_calibration.lanes; ++i) {
        m_output[i] = ORVEX_LaneResult{};
    }
}

void C_Engine::ProcessFrame(const uint8_t* frame, ORVEX_LaneResult out[6]) {
    if (m_phaseToggle == 0) {
        ClearResults();
        ProcessPhaseA(frame);
    } else {
        ProcessPhaseB();
    }
    m_phaseToggle = 1 - m_phaseToggle;
    std::memcpy(out, m_output, sizeof m_output);
}

void C_Engine::ProcessPhaseA(const uint8_t* /*frame*/) {
    ++m_phaseACount;
    for (auto& record : m_pending) {
        record = ORVEX_LaneResult{};
    }
    for (int32_t i = 0; i < m_calibration.lanes; ++i) {
        m_output[i] = m_pending[i];
    }
}

void C_Engine::ProcessPhaseB() {
    for (int32_t i = 0; i < m_calibration.lanes; ++i) {
        m_output[i] = m_pending[i];
    }
}

void C_Engine::LoadMatrices(double A[9], double B[9]) const {
    for (int i = 0; i < 9; ++i) {
        A[i] = m_calibration.A[i];
        B[i] = m_calibration.B[i];
    }
}
