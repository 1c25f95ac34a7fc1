/*
 * Builds a scene once and renders any frame from it. Create validates the configuration, then
 * derives the geometry, traffic and still background, a shared Gaussian noise table and a
 * brightness lookup. Render copies the background, paints the frame's vehicles, adds noise read
 * from a per-frame offset into the table, and applies the gain. A frame depends only on its index
 * and the stored state, so frames can be rendered in any order.
 */
#include "testing/render/road_scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "testing/render/random.h"
#include "testing/render/road_background.h"
#include "testing/render/vehicle_painter.h"

namespace road_render {
namespace {

// The table is this much longer than a frame, so any offset below 65536 plus a full frame stays in
// bounds.
constexpr size_t kNoiseOffsets = 1 << 16;

}  // namespace

std::unique_ptr<RoadSceneRenderer> RoadSceneRenderer::Create(const SceneConfig& config,
                                                             std::string& error) {
    error = ValidateConfig(config);
    if (!error.empty()) {
        return nullptr;
    }
    std::unique_ptr<RoadSceneRenderer> r(new RoadSceneRenderer);
    r->config_ = config;
    error = BuildRoadGeometry(config, r->road_);
    if (!error.empty()) {
        return nullptr;
    }
    r->vehicles_ = SimulateTraffic(config, r->road_);
    r->background_ = RenderBackground(config, r->road_);
    Random random(config.seed ^ 0x5EEDu);
    r->noise_.resize(r->background_.size() + kNoiseOffsets);
    for (int8_t& n : r->noise_) {
        // Each entry is a Gaussian scaled by the noise sigma, rounded, and clamped to fit int8.
        n = static_cast<int8_t>(
            std::clamp(std::lround(random.Gaussian() * config.noise), -127l, 127l));
    }
    for (int i = 0; i < 256; ++i) {
        // The gain table maps a grey to grey * brightness, rounded and clamped; for example,
        // brightness 1.5 maps 100 to 150 and 200 to 255.
        r->gain_[i] = static_cast<uint8_t>(std::clamp(i * config.brightness + 0.5, 0.0, 255.0));
    }
    return r;
}

void RoadSceneRenderer::Render(int index, uint8_t* out) const {
    std::memcpy(out, background_.data(), background_.size());
    PaintVehicles({out, config_.width, config_.height}, road_, config_.night, config_.bodyDetail,
                  vehicles_, index);
    const int8_t* noise =
        noise_.data() + HashCell(index, 0, static_cast<uint32_t>(config_.seed)) % kNoiseOffsets;
    for (size_t i = 0; i < background_.size(); ++i) {
        // Noise is added before the gain, and the sum is clamped to 0..255 to index the table.
        out[i] = gain_[std::clamp(out[i] + noise[i], 0, 255)];
    }
}

}  // namespace road_render
