// The affixment-file exports of the wizard library. Nothing may escape them as an exception.
#include <cerrno>
#include <string>

#include "wizard/affixment_file.h"
#include "wizard/path_encoding.h"
#include "wizard/scenecal64.h"

extern "C" {

// When any argument is null this answers 0 and sets no errno of its own, unlike the save export.
// Otherwise LoadAffixmentFile fills scene and camera, and its bool result becomes 1 or 0.
SCENECAL_API int SCN_LoadFromFileW(const wchar_t* path, AffixmentScene* scene,
                                   AffixmentCamera* camera) {
    if (path == nullptr || scene == nullptr || camera == nullptr) {
        return 0;
    }
    return LoadAffixmentFile(path, *scene, *camera) ? 1 : 0;
}

SCENECAL_API int SCN_SaveToFileW(const wchar_t* path, const AffixmentScene* scene,
                                 const AffixmentCamera* camera) {
    // A null argument sets errno to EINVAL, so a caller can tell it apart from a failure inside
    // SaveAffixmentFile.
    if (path == nullptr || scene == nullptr || camera == nullptr) {
        errno = EINVAL;
        return 0;
    }
    return SaveAffixmentFile(path, *scene, *camera) ? 1 : 0;
}

SCENECAL_API int SCN_LoadFromFileA(const char* path, AffixmentScene* scene,
                                   AffixmentCamera* camera) {
    // The catch keeps any exception from the conversion or from the wide string off the C boundary
    // and answers 0. A failed conversion also answers 0.
    try {
        std::wstring wide;
        return LocaleToWide(path, wide) ? SCN_LoadFromFileW(wide.c_str(), scene, camera) : 0;
    } catch (...) {
        return 0;
    }
}

SCENECAL_API int SCN_SaveToFileA(const char* path, const AffixmentScene* scene,
                                 const AffixmentCamera* camera) {
    try {
        std::wstring wide;
        if (!LocaleToWide(path, wide)) {
            // A null path reports EINVAL and any other conversion failure reports EILSEQ. A null
            // scene or camera still reaches the wide export and gets its EINVAL there.
            errno = path == nullptr ? EINVAL : EILSEQ;
            return 0;
        }
        return SCN_SaveToFileW(wide.c_str(), scene, camera);
    } catch (...) {
        // Every exception caught here is reported as ENOMEM, whatever its type.
        errno = ENOMEM;
        return 0;
    }
}

}  // extern "C"
