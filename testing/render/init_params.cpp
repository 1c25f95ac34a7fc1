/*
 * Fills the engine's start-up parameters from the renderer's configured frame size and frame rate
 * and from its geometry's scene; every other field stays zero.
 */
#include "testing/render/init_params.h"

namespace road_render {

ORVEX_InitParams InitParamsFor(const RoadSceneRenderer& renderer) {
    ORVEX_InitParams params{};
    params.frameWidth = renderer.Config().width;
    params.frameHeight = renderer.Config().height;
    params.frameRate = renderer.Config().fps;
    params.scene = renderer.Geometry().scene;
    return params;
}

}  // namespace road_render
