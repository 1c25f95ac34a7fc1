/* Public interface of the calibration wizard library (libscenecal64.so).
 * Every function answers 1 on success and 0 on failure. */
#ifndef SCENECAL64_H
#define SCENECAL64_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "affixment.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(SCENECAL_BUILDING_LIBRARY)
#define SCENECAL_API __attribute__((visibility("default")))
#else
#define SCENECAL_API
#endif

/* owner: a parent window (QWidget*) or null. */
SCENECAL_API int SCN_Show(void* owner, const void* imageBytes, uint32_t byteCount,
                          AffixmentScene* scene, AffixmentCamera* camera);
SCENECAL_API int SCN_LoadFromFileW(const wchar_t* path, AffixmentScene* scene,
                                   AffixmentCamera* camera);
SCENECAL_API int SCN_LoadFromFileA(const char* path, AffixmentScene* scene,
                                   AffixmentCamera* camera);
/* After a failed save errno says why. */
SCENECAL_API int SCN_SaveToFileW(const wchar_t* path, const AffixmentScene* scene,
                                 const AffixmentCamera* camera);
SCENECAL_API int SCN_SaveToFileA(const char* path, const AffixmentScene* scene,
                                 const AffixmentCamera* camera);

#ifdef __cplusplus
}
#endif

#endif
