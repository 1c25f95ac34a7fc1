/*
 * Builds the stop-detection scene with no random traffic and one 50 km/h car in lane 0.
 */
#include "testing/render/stopping_car_scene.h"

namespace road_render {

SceneConfig StoppingCarScene(bool stopLineHolds) {
    SceneConfig config;
    config.lanes = 2;
    config.directions = {1, 0};
    config.meanGap = 0;
    config.duration = 16;
    config.vehicles = {{0, 0.0, 50, VehicleType::Car}};
    if (stopLineHolds) {
        // The 100 s phase outlasts the 16 s clip, so the line holds all along.
        config.stops = {{0, 100}};
        config.stopLanes = {0};
    }
    return config;
}

}  // namespace road_render
