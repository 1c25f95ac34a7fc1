/*
 * Renders one still frame of an empty road and returns it as a grey picture, together with the
 * scene, the camera record and the geometry the renderer reports. A renderer that cannot be
 * created is reported as a test failure and yields an empty RenderedRoad.
 */
#include "rendered_road.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/render/road_scene_renderer.h"

RenderedRoad RenderRoad(int width, int height, int lanes, double panDegrees) {
    road_render::SceneConfig config;
    config.width = width;
    config.height = height;
    config.lanes = lanes;
    // Lane directions alternate 1, 0, 1, … starting with lane 0.
    for (int lane = 0; lane < lanes; ++lane) {
        config.directions.push_back((lane + 1) % 2);
    }
    config.panDegrees = panDegrees;
    config.duration = 1;
    config.meanGap = 0;  // no traffic
    // A fixed seed, the same on every call.
    config.seed = 5;
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    EXPECT_NE(renderer, nullptr) << error;
    // EXPECT_NE only records the failure, so this return keeps the null renderer from being used.
    if (renderer == nullptr) {
        return {};
    }
    QImage picture(width, height, QImage::Format_Grayscale8);
    std::vector<uint8_t> frame(renderer->FrameBytes());
    renderer->Render(0, frame.data());
    // The frame is packed at `width` bytes a row, but QImage rows are padded to four bytes (703
    // wide gives 704), so the copy goes row by row.
    for (int y = 0; y < height; ++y) {
        std::copy_n(frame.data() + static_cast<size_t>(y) * width, width, picture.scanLine(y));
    }
    return {picture, renderer->Geometry().scene, renderer->Geometry().cameraRecord,
            renderer->Geometry()};
}
