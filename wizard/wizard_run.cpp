#include "wizard/wizard_run.h"

#include <atomic>
#include <cstring>

#include "wizard/help_tip.h"
#include "wizard/page1.h"
#include "wizard/page2.h"
#include "wizard/page3.h"
#include "wizard/platform/application_scope.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/resources.h"
#include "wizard/scenecal64.h"

AffixmentScene g_scene;
AffixmentCamera g_camera;
Bitmap g_imageBitmap;

namespace {

// The sheet holds the pages in their order.
const SheetPage kWizardPages[] = {
    {&kDialog102, &C_SCN_Page1::DialogProc},
    {&kDialog103, &C_SCN_Page2::DialogProc},
    {&kDialog105, &C_SCN_Page3::DialogProc},
};

// One run at a time in the process: the pages keep their state in globals.
std::atomic<bool> g_runOpen{false};

class RunGuard {
public:
    RunGuard() : owned_(!g_runOpen.exchange(true)) {}
    ~RunGuard() {
        if (owned_) {
            g_runOpen.store(false);
        }
    }
    bool Owned() const { return owned_; }

private:
    bool owned_;
};

int RunWizard(void* owner, const void* imageBytes, uint32_t byteCount, AffixmentScene* scene,
              AffixmentCamera* camera) {
    ApplicationScope application;
    if (!application.Ready()) {
        return 0;
    }
    g_imageBitmap = DecodeImageBitmap(imageBytes, byteCount);
    if (g_imageBitmap.IsNull()) {
        return 0;
    }
    std::memcpy(&g_scene, scene, sizeof g_scene);
    std::memcpy(&g_camera, camera, sizeof g_camera);
    int sheetResult;
    {
        WizardSheet sheet(static_cast<QWidget*>(owner), kWizardPages);
        sheet.setWindowIcon(LoadIcon(101));
        sheetResult = sheet.Run();
        CloseHelpTip();
    }
    // Only Finish counts: any other end of the sheet leaves the caller's records alone.
    if (sheetResult != WizardSheet::kFinished) {
        return 0;
    }
    std::memcpy(scene, &g_scene, sizeof g_scene);
    std::memcpy(camera, &g_camera, sizeof g_camera);
    return 1;
}

}  // namespace

Bitmap DecodeImageBitmap(const void* bytes, uint32_t count) {
    return DecodeBitmapFromMemory(bytes, count);
}

extern "C" int SCN_Show(void* owner, const void* imageBytes, uint32_t byteCount,
                        AffixmentScene* scene, AffixmentCamera* camera) {
    if (imageBytes == nullptr || scene == nullptr || camera == nullptr) {
        return 0;
    }
    RunGuard guard;
    if (!guard.Owned()) {
        return 0;
    }
    // The picture is released on every way out; the page objects keep the rest.
    try {
        const int result = RunWizard(owner, imageBytes, byteCount, scene, camera);
        g_imageBitmap = Bitmap();
        return result;
    } catch (...) {
        g_imageBitmap = Bitmap();
        return 0;
    }
}
