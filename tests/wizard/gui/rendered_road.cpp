#include "rendered_road.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/render/road_scene_renderer.h"

RenderedRoad RenderRoad(int lanes, int width, int height, double panDegrees) {
    road_render::SceneConfig config;
    config.width = width;
    config.height = height;
    config.lanes = lanes;
    config.panDegrees = panDegrees;
    for (int lane = 0; lane < lanes; ++lane) {
        config.directions.push_back(lane % 2);
    }
    config.duration = 1;
    config.meanGap = 0;  // an empty road
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    EXPECT_TRUE(renderer) << error;
    if (!renderer) {
        return {};
    }
    std::vector<uint8_t> grey(renderer->FrameBytes());
    renderer->Render(0, grey.data());
    const QImage frame(grey.data(), width, height, width, QImage::Format_Grayscale8);
    return RenderedRoad{renderer->Geometry(), frame.convertToFormat(QImage::Format_RGB32)};
}
