// A rendered road scene: its geometry, its traffic and any of its frames on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "testing/render/road_geometry.h"
#include "testing/render/scene_config.h"
#include "testing/render/traffic.h"

namespace road_render {

class RoadSceneRenderer {
public:
    // Null with an error text when the configuration cannot be rendered.
    static std::unique_ptr<RoadSceneRenderer> Create(const SceneConfig& config, std::string& error);

    const SceneConfig& Config() const { return config_; }
    const RoadGeometry& Geometry() const { return road_; }
    const std::vector<Vehicle>& Vehicles() const { return vehicles_; }
    int FrameCount() const { return config_.FrameCount(); }
    size_t FrameBytes() const { return background_.size(); }

    // Writes frame `index` (width x height grey bytes); the same index gives the same picture.
    void Render(int index, uint8_t* out) const;

private:
    RoadSceneRenderer() = default;

    SceneConfig config_;
    RoadGeometry road_;
    std::vector<Vehicle> vehicles_;
    std::vector<uint8_t> background_;
    std::vector<int8_t> noise_;  // a frame's noise starts at a per-frame offset into it
    uint8_t gain_[256];
};

}  // namespace road_render
