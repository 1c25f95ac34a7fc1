// Feeds arbitrary bytes to the affixment-file reader, and what it reads to the writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wizard/affixment_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AffixmentScene scene;
    AffixmentCamera camera;
    std::memset(&scene, 0x5A, sizeof scene);
    std::memset(&camera, 0x5A, sizeof camera);
    const AffixmentScene sceneBefore = scene;
    const AffixmentCamera cameraBefore = camera;

    if (ParseAffixmentText(data, size, scene, camera)) {
        // Whatever values a file holds, they can be written again.
        if (FormatAffixmentText(scene, camera).empty()) {
            std::abort();
        }
    } else if (std::memcmp(&scene, &sceneBefore, sizeof scene) != 0 ||
               std::memcmp(&camera, &cameraBefore, sizeof camera) != 0) {
        std::abort();  // a rejected file must leave the records alone
    }
    return 0;
}
