// Small rendered scenes and an engine initialised for them, shared by the end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "orvex64.h"
#include "testing/render/init_params.h"
#include "testing/render/road_scene_renderer.h"

namespace end_to_end {

inline road_render::SceneConfig SmallScene(int lanes, int width = 320, int height = 240) {
    road_render::SceneConfig c;
    c.width = width;
    c.height = height;
    c.lanes = lanes;
    c.duration = 12;
    c.meanGap = 2;
    c.seed = 11 + lanes;
    return c;
}

inline std::unique_ptr<road_render::RoadSceneRenderer> Render(
    const road_render::SceneConfig& config) {
    std::string error;
    auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    EXPECT_TRUE(renderer) << error;
    return renderer;
}

// An engine instance that is destroyed with the test.
class EngineHandle {
public:
    EngineHandle() { EXPECT_EQ(ORVEX_Create(&handle_), ORVEX_OK); }
    ~EngineHandle() { ORVEX_Destroy(handle_); }
    EngineHandle(const EngineHandle&) = delete;
    EngineHandle& operator=(const EngineHandle&) = delete;
    int32_t get() const { return handle_; }

private:
    int32_t handle_ = 0;
};

}  // namespace end_to_end
