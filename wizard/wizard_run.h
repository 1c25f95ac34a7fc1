// The state of a wizard run: the working copies of the caller's records, the decoded picture,
// and the decoding behind SCN_Show.
#pragma once

#include <cstdint>

#include "engine/affixment.h"
#include "wizard/platform/bitmap.h"

extern AffixmentScene g_scene;
extern AffixmentCamera g_camera;
extern Bitmap g_imageBitmap;  // the picture of the current run; null outside a run

// The picture held in the bytes, of any format the image readers recognise; null for empty,
// broken or oversized pictures.
Bitmap DecodeImageBitmap(const void* bytes, uint32_t count);
