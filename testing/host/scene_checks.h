// The rules an affixment file's scene can break on its face, checked before the engine is asked:
// the engine answers every one of them with the same code, which tells a user nothing about
// which element to correct.
#pragma once

#include <string>

#include "engine/affixment.h"

namespace orvex_host {

// The first rule the scene breaks for frames of width x height, naming the element and the
// rule; empty when it breaks none. Values beyond the lane count are not checked: the engine
// ignores them.
std::string CheckScene(const AffixmentScene& scene, int width, int height);

}  // namespace orvex_host
