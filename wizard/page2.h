// The work-zone marking page: the two road edges clicked on the picture, the lane count and
// the travel direction of each lane.
#pragma once

#include <cstdint>

#include "wizard/platform/dialog_window.h"
#include "wizard/platform/image_view.h"
#include "wizard/platform/wizard_sheet.h"

struct EdgePoint {
    int32_t x;
    int32_t y;
};

class C_SCN_Page2 {
public:
    virtual ~C_SCN_Page2() = default;

    static bool DialogProc(DialogWindow& dialog, const DialogMessage& message);

    DialogWindow* pageWindow = nullptr;
    WizardSheet* sheetWindow = nullptr;
    ImageView* viewWindow = nullptr;
    int32_t rubberX = 0;  // free end of the rubber band, clamped to the picture
    int32_t rubberY = 0;
    // Left edge lower and upper end, right edge lower and upper end, in picture pixels.
    EdgePoint edgePoints[4] = {};
    int32_t pointCount = 0;  // 0..4; odd while an edge is half drawn
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;

private:
    void OnInitDialog(DialogWindow& dialog);
    void OnNotify(Notification code);
    void ApplyLaneCount();
    void ViewProc(const ViewMessage& message);
    void OnViewClick(uint32_t keyFlags, int x, int y);
    void OnViewMouseMove(int x, int y);
    void NormalizeRoadEdges();
    bool ValidateRoadEdges();
    void DrawView();
    void ShowPrompt();
};

extern C_SCN_Page2 g_page2;
