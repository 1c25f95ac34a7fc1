/*
 * Runs one engine instance. Build sets up the stages in kBuildOrder from the calibration, on a
 * projection plane of lanes * 64 by 192 and a half grid of half that size. ProcessFrame alternates
 * between two calls. Phase A prepares the frame images and runs the headlight, edge-run,
 * motion-voting, vertical-edge and stop stages, each reading what the earlier ones left in
 * members. Phase B hands all of that to the vehicle tracker and turns its events and presence into
 * the lane records in m_output, which every call copies out.
 */
#include "engine/engine.h"

#include <cstring>
#include <new>

namespace {

// The background mean of the frame preparation first exists after this many phase A calls.
constexpr uint32_t kPhaseACallsUntilReady = 128;
// Half-grid rows per band of the run lists.
constexpr int32_t kHalfRowsPerBand = 4;

}  // namespace

C_Engine::C_Engine() = default;

C_Engine::~C_Engine() {
    Release();
}

bool C_Engine::Rebuild(const EngineCalibration& calibration, int32_t frameWidth,
                       int32_t frameHeight, int32_t frameRate) {
    // Release frees only an initialised build, so a Rebuild after a failed build frees nothing a
    // second time.
    Release();
    // Reset before building, so the first frame after any rebuild, successful or not, goes to
    // phase A.
    m_phaseToggle = 0;
    m_initialised = Build(calibration, frameWidth, frameHeight, frameRate);
    return m_initialised;
}

bool C_Engine::Build(const EngineCalibration& calibration, int32_t frameWidth, int32_t frameHeight,
                     int32_t frameRate) {
    // The calibration and sizes are stored even when the checks below fail, because BuildStage
    // reads them from the members.
    m_calibration = calibration;
    m_frameWidth = frameWidth;
    m_frameHeight = frameHeight;
    m_frameRate = frameRate;
    if (calibration.lanes == 0 || frameWidth == 0) {
        return false;
    }
    // These match kEnginePlaneLayout (64 columns per lane, 192 rows), the grid the calibration
    // matrices map to. Since lanes * 64 is even, the half grid halves exactly: 3 lanes give a 192
    // x 192 plane and a 96 x 96 half grid.
    m_planeWidth = calibration.lanes * 64;
    m_planeHeight = 192;
    m_halfWidth = m_planeWidth / 2;
    m_halfHeight = 96;

    for (int i = 0; i < kStageCount; ++i) {
        bool built = false;
        // An allocation failure inside a stage becomes an ordinary failed build instead of leaving
        // Build.
        try {
            built = BuildStage(kBuildOrder[i]);
        } catch (const std::bad_alloc&) {
            built = false;  // the stage's own members have already freed themselves
        }
        if (!built) {
            // Frees the stages that kFreedWhenBuildFails lists for step i, so a false return holds
            // no stage memory.
            FreeStages(kFreedWhenBuildFails[i]);
            return false;
        }
    }

    // Reached only after every stage is built: presence, the tracker's ready flag and the phase A
    // count start over with each build.
    std::memset(m_presence, 0, sizeof m_presence);
    m_trackerInput.ready = 0;
    m_phaseACount = 0;
    // Records past the new lane count are copied out but never written again: a build with
    // fewer lanes than the last one must not leave that build's results in them.
    std::memset(m_output, 0, sizeof m_output);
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
            return ComputeSceneGeometry(m_geometry, m_frameWidth, m_frameHeight, m_planeWidth,
                                        m_planeHeight, m_calibration.B);
        case Stage::FramePreparation:
            m_prjParams = {m_frameWidth, m_frameHeight, m_planeWidth, m_planeHeight, {}};
            std::memcpy(m_prjParams.B, m_calibration.B, sizeof m_prjParams.B);
            return m_prjBuilder.Init(m_prjParams);
        case Stage::MotionVoter:
            return m_voter.Init(m_halfWidth, m_halfHeight);
        case Stage::EdgeRuns:
            return m_edgeRuns.Init(m_halfWidth, m_halfHeight);
        case Stage::VerticalEdges:
            return m_verticalEdges.Init(m_planeWidth, m_planeHeight);
        case Stage::HeadlightTracker:
            return m_headlights.Init(m_halfWidth, m_halfHeight);
        case Stage::StopDetector:
            return m_stopDetector.Init(m_halfWidth, m_halfHeight);
        case Stage::VehicleTracker:
            // The tracker rows are bands of kHalfRowsPerBand half-grid rows, so 96 / 4 = 24 bands.
            return m_tracker.Init({m_halfWidth, m_halfHeight / kHalfRowsPerBand,
                                   m_calibration.lanes, m_calibration.directions, m_planeWidth,
                                   m_planeHeight, m_calibration.shares});
        case Stage::LaneReporter:
            // This Init returns nothing, so the stage cannot fail.
            m_laneReporter.Init(&m_calibration, m_frameWidth, m_frameHeight, m_frameRate);
            return true;
    }
    return false;
}

void C_Engine::FreeStage(Stage stage) {
    // Besides freeing each stage, this clears the pointers and lists the engine copied from it, so
    // the accessors return empty values once the stage is gone.
    switch (stage) {
        case Stage::SceneGeometry:
            m_geometry.leanTable.reset();
            break;
        case Stage::FramePreparation:
            m_prjBuilder.Free();
            break;
        case Stage::MotionVoter:
            m_voter.Free();
            m_labelled = {};
            break;
        case Stage::EdgeRuns:
            m_edgeRuns.Free();
            m_edgeRunLists = {};
            break;
        case Stage::VerticalEdges:
            m_verticalEdges.Free();
            m_vertStrong = m_vertWeak = m_vertMoving = nullptr;
            break;
        case Stage::HeadlightTracker:
            m_headlights.Free();
            m_lights = {};
            break;
        case Stage::StopDetector:
            m_stopDetector.Free();
            m_stops = nullptr;
            break;
        case Stage::VehicleTracker:
            m_tracker.Free();
            break;
        case Stage::LaneReporter:
            break;  // holds nothing
    }
}

void C_Engine::ClearResults() {
    // Only the current lanes are cleared; the records past the count were zeroed by Build and are
    // never written.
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
    // All six records are copied whatever the lane count.
    std::memcpy(out, m_output, sizeof m_output);
}

void C_Engine::ProcessPhaseA(const uint8_t* frame) {
    ++m_phaseACount;
    // The order is required: GetImages reads what Process produced, motion voting reads the
    // edge-run lists, and the stop detector reads the lists that voting labelled.
    m_prjBuilder.Process(frame);
    m_prjBuilder.GetImages(m_prjImages);
    RunHeadlights();
    RunEdgeRuns();
    RunMotionVoting();
    RunVerticalEdges();
    RunStopDetector();
    // All six pending records are cleared and the current lanes copied out, so a phase A call
    // reports empty records. The results appear on the phase B call that follows.
    for (auto& record : m_pending) {
        record = ORVEX_LaneResult{};
    }
    for (int32_t i = 0; i < m_calibration.lanes; ++i) {
        m_output[i] = m_pending[i];
    }
}

void C_Engine::RunHeadlights() {
    m_headlightInput = {m_prjImages.halfC, m_prjImages.halfB};
    m_headlights.Process(&m_headlightInput);
    m_headlights.GetResults(&m_lights);
}

void C_Engine::RunEdgeRuns() {
    m_edgeRunInput = {m_prjImages.halfC, m_prjImages.halfCPrev};
    m_edgeRuns.Process(&m_edgeRunInput);
    m_edgeRuns.GetLists(&m_edgeRunLists);
}

// Labels the current moving runs in place and publishes the detector-labelled lists.
void C_Engine::RunMotionVoting() {
    m_voterInput = {m_edgeRunLists.moving, m_edgeRunLists.motion, m_edgeRunLists.strong};
    m_voter.SetInput(&m_voterInput);
    m_voter.UpdateStrips();
    m_voter.LabelMovingRuns();
    m_voter.CollectLabelledRuns();
    m_voter.GetLists(&m_labelled);
}

void C_Engine::RunVerticalEdges() {
    m_verticalEdgeInput = {m_prjImages.prj, m_prjImages.halfB, m_prjImages.halfBPrev,
                           m_prjImages.work8, m_prjImages.bg8};
    m_verticalEdges.Process(&m_verticalEdgeInput);
    m_vertStrong = m_verticalEdges.VertStrong();
    m_vertWeak = m_verticalEdges.VertWeak();
    m_vertMoving = m_verticalEdges.VertMoving();
}

// Runs on the detector-labelled lists of this call; the boxes stay valid until the next phase A.
void C_Engine::RunStopDetector() {
    m_stopDetector.SetInput(m_labelled);
    m_stopDetector.UpdateCandidates();
    m_stopDetector.UpdateRegions();
    m_stopDetector.GetStops(&m_stops);
}

// Reports the frame analysed by the previous call: the tracker runs on what phase A left, and
// its vehicles, presence flags and stop presence become the lane records.
void C_Engine::ProcessPhaseB() {
    FillTrackerInput();
    // Once set, the flag stays on for the rest of the build, because FillTrackerInput never clears
    // it.
    if (m_phaseACount >= kPhaseACallsUntilReady) {
        m_trackerInput.ready = 1;
    }
    m_tracker.Process(&m_trackerInput);
    if (m_trackerInput.ready != 0) {
        // CountReadyCall is made only on calls where the ready flag is set.
        m_tracker.CountReadyCall();
    }
    // The count is reset before GetEvents fills the list.
    m_events.count = 0;
    m_tracker.GetEvents(m_events);
    // Copies presence for the tracker's own lane count.
    for (int32_t i = 0; i < m_tracker.laneCount; ++i) {
        m_presence[i] = m_tracker.presence[i];
    }
    m_tracker.GetStopPresence(m_stopPresence);
    // Compose writes m_pending, which is then copied out for the current lanes.
    m_laneReporter.Compose(m_events, m_stopPresence, m_presence, m_pending);
    for (int32_t i = 0; i < m_calibration.lanes; ++i) {
        m_output[i] = m_pending[i];
    }
}

// Everything but the ready flag, which only a build clears.
void C_Engine::FillTrackerInput() {
    TrackerInput& in = m_trackerInput;
    // These are the lists, band masks, images and tables that the last phase A left in the stages;
    // phase B passes them on without copying their contents.
    in.moving = m_edgeRunLists.moving;
    in.movingPrev = m_edgeRunLists.movingPrev;
    in.posEdge = m_edgeRunLists.posEdge;
    in.negEdge = m_edgeRunLists.negEdge;
    in.motion = m_edgeRunLists.motion;
    in.strong = m_edgeRunLists.strong;
    in.strongPrev = m_edgeRunLists.strongPrev;
    in.vertStrong = m_vertStrong;
    in.vertWeak = m_vertWeak;
    in.magCur = m_prjImages.mag;
    in.magPrev = m_prjImages.magPrev;
    in.vertMoving = m_vertMoving;
    in.posEdgeWeak = m_edgeRunLists.posEdgeWeak;
    in.negEdgeWeak = m_edgeRunLists.negEdgeWeak;
    in.leanTable = m_geometry.leanTable.get();
    in.lights = &m_lights;
    in.labelled = &m_labelled;
    in.stops = m_stops;
}

void C_Engine::LoadMatrices(double A[9], double B[9]) const {
    for (int i = 0; i < 9; ++i) {
        // Widens the float matrices stored in the calibration back to double.
        A[i] = m_calibration.A[i];
        B[i] = m_calibration.B[i];
    }
}
