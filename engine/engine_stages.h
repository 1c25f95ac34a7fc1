// The analysis stages of an engine instance, the order in which they are built and released,
// and what a failed build tears down.
#pragma once

#include <array>
#include <cstdint>

enum class Stage : uint8_t {
    SceneGeometry,  // holds the lean table
    FramePreparation,
    MotionVoter,
    HeadlightTracker,
    EdgeRuns,
    VerticalEdges,
    VehicleTracker,
    StopDetector,
    LaneReporter,
};

inline constexpr int kStageCount = 9;

struct StageList {
    int count;
    std::array<Stage, kStageCount> stages;
};

// Stages in the order C_Engine::Build creates them.
inline constexpr std::array<Stage, kStageCount> kBuildOrder = {
    Stage::SceneGeometry,    Stage::FramePreparation, Stage::MotionVoter,
    Stage::HeadlightTracker, Stage::EdgeRuns,         Stage::VerticalEdges,
    Stage::VehicleTracker,   Stage::StopDetector,     Stage::LaneReporter,
};

// What C_Engine::Release frees, in this order.
inline constexpr StageList kReleaseOrder = {
    8,
    {Stage::EdgeRuns, Stage::VerticalEdges, Stage::FramePreparation, Stage::VehicleTracker,
     Stage::HeadlightTracker, Stage::SceneGeometry, Stage::MotionVoter, Stage::StopDetector}};

// Row i: what is freed, in this order, when building kBuildOrder[i] fails. The failing stage
// frees its own partial allocations itself.
inline constexpr std::array<StageList, kStageCount> kFreedWhenBuildFails = {{
    {0, {}},
    {1, {Stage::SceneGeometry}},
    {2, {Stage::SceneGeometry, Stage::FramePreparation}},
    {3, {Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter}},
    {4,
     {Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter, Stage::HeadlightTracker}},
    {5,
     {Stage::EdgeRuns, Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter,
      Stage::HeadlightTracker}},
    {6,
     {Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter, Stage::HeadlightTracker,
      Stage::EdgeRuns, Stage::VerticalEdges}},
    {7,
     {Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter, Stage::HeadlightTracker,
      Stage::EdgeRuns, Stage::VerticalEdges, Stage::VehicleTracker}},
    {8,
     {Stage::SceneGeometry, Stage::FramePreparation, Stage::MotionVoter, Stage::HeadlightTracker,
      Stage::EdgeRuns, Stage::VerticalEdges, Stage::VehicleTracker, Stage::StopDetector}},
}};
