// The camera calibration page: either the camera's mounting height and sensor typed in, or four
// reference points clicked on the picture with their ground positions.
#pragma once

#include <cstdint>

#include "wizard/platform/dialog_window.h"
#include "wizard/platform/image_view.h"
#include "wizard/platform/wizard_sheet.h"

// 0: camera parameters, 1: reference points. Only the camera calibration page sets it.
extern int32_t g_calibrationMode;

class C_SCN_Page1 {
public:
    virtual ~C_SCN_Page1() = default;

    static bool DialogProc(DialogWindow& dialog, const DialogMessage& message);

    DialogWindow* pageWindow = nullptr;
    WizardSheet* sheetWindow = nullptr;
    ImageView* viewWindow = nullptr;
    int32_t pointCount = 0;  // reference points held in the working scene, 0..4
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;

private:
    void OnInitDialog(DialogWindow& dialog);
    void ApplyMode();
    void OnNotify(Notification code);
    bool RefuseCameraValues();
    void ViewProc(const ViewMessage& message);
    void OnViewClick(uint32_t keyFlags, int x, int y);
    bool ValidateReferencePoints();
    void ShowPointTexts();
    void DrawView();
    void ShowCursorPosition(int x, int y);
};

extern C_SCN_Page1 g_page1;
