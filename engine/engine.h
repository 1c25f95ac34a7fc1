// One engine instance: calibration, analysis stages and the two-call frame cycle.
#pragma once

#include <cstdint>

#include "engine/calibration/calibration.h"
#include "engine/engine_stages.h"
#include "engine/frame/prj_image.h"
#include "engine/frame/prj_image_builder.h"
#include "engine/frame/scene_geometry.h"
#include "engine/orvex64.h"
#include "engine/phase_a/edge_run_analyser.h"
#include "engine/phase_a/headlight_tracker.h"
#include "engine/phase_a/hmotion_voter.h"
#include "engine/phase_a/stop_detector.h"
#include "engine/phase_a/vedge_analyser.h"
#include "engine/tracker/lane_reporter.h"
#include "engine/tracker/vehicle_tracker.h"

class C_Engine {
public:
    C_Engine();
    ~C_Engine();
    C_Engine(const C_Engine&) = delete;
    C_Engine& operator=(const C_Engine&) = delete;

    // Releases a running build, restarts the cycle with phase A and builds every stage anew;
    // false leaves the instance not initialised with no stage memory held.
    bool Rebuild(const EngineCalibration& calibration, int32_t frameWidth, int32_t frameHeight,
                 int32_t frameRate);
    bool Build(const EngineCalibration& calibration, int32_t frameWidth, int32_t frameHeight,
               int32_t frameRate);
    void Release();
    bool IsInitialised() const { return m_initialised; }

    // Runs one half of the two-call cycle and copies all six output records to out.
    void ProcessFrame(const uint8_t* frame, ORVEX_LaneResult out[6]);
    void ProcessPhaseA(const uint8_t* frame);
    void ProcessPhaseB();
    void ClearResults();
    void LoadMatrices(double A[9], double B[9]) const;

    uint32_t PhaseACount() const { return m_phaseACount; }
    const C_SceneGeometry& SceneGeometry() const { return m_geometry; }
    const PrjImageSet& PrjImages() const { return m_prjImages; }
    const PrjLookupTable& LookupTable() const { return m_prjBuilder.LookupTable(); }
    const EdgeRunLists& EdgeRuns() const { return m_edgeRunLists; }
    const LabelledRunLists& LabelledRuns() const { return m_labelled; }
    const int32_t* VertStrong() const { return m_vertStrong; }
    const int32_t* VertWeak() const { return m_vertWeak; }
    const int32_t* VertMoving() const { return m_vertMoving; }
    const LightPositions& Lights() const { return m_lights; }
    const StopBoxList* Stops() const { return m_stops; }
    const C_VehicleTracker& Tracker() const { return m_tracker; }
    const VehicleEventList& Events() const { return m_events; }
    // Test hook: what nodes taken from the tracker's pools hold before their creator sets them.
    void SetTakenNodeFill(TakenNodeFill fill) { m_tracker.SetTakenNodeFill(fill); }

private:
    bool BuildStage(Stage stage);
    void FreeStage(Stage stage);
    void FreeStages(const StageList& list);
    void RunHeadlights();
    void RunEdgeRuns();
    void RunMotionVoting();
    void RunVerticalEdges();
    void RunStopDetector();
    void FillTrackerInput();

    C_SceneGeometry m_geometry;
    C_PrjImageBuilder m_prjBuilder;
    PrjImageParams m_prjParams = {};
    PrjImageSet m_prjImages = {};
    C_HeadlightTracker m_headlights;
    HeadlightInput m_headlightInput = {};
    LightPositions m_lights = {};
    C_EdgeRunAnalyser m_edgeRuns;
    EdgeRunInput m_edgeRunInput = {};
    EdgeRunLists m_edgeRunLists = {};
    C_VEdgeAnalyser m_verticalEdges;
    VEdgeInput m_verticalEdgeInput = {};
    const int32_t* m_vertStrong = nullptr;  // band masks of the last phase A
    const int32_t* m_vertWeak = nullptr;
    const int32_t* m_vertMoving = nullptr;
    C_VehicleTracker m_tracker;
    TrackerInput m_trackerInput = {};
    VehicleEventList m_events = {};
    C_HMotionVoter m_voter;
    VoterInput m_voterInput = {};
    LabelledRunLists m_labelled = {};
    C_StopDetector m_stopDetector;
    const StopBoxList* m_stops = nullptr;  // boxes of the last phase A
    C_LaneReporter m_laneReporter;
    ORVEX_LaneResult m_output[6] = {};  // beyond the lane count never written: stays zero
    ORVEX_LaneResult m_pending[6] = {};
    EngineCalibration m_calibration = {};
    int32_t m_frameWidth = 0;
    int32_t m_frameHeight = 0;
    int32_t m_frameRate = 0;
    LanePresence m_stopPresence[6] = {};  // of the last phase B
    int32_t m_planeWidth = 0;
    int32_t m_planeHeight = 0;
    int32_t m_halfWidth = 0;
    int32_t m_halfHeight = 0;
    int32_t m_phaseToggle = 0;  // 0: next call is phase A
    uint32_t m_phaseACount = 0;
    int32_t m_presence[6] = {};
    bool m_initialised = false;
};
