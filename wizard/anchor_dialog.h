// The reference-point dialog: a magnified 40 x 40 pixel fragment around the click on the
// camera calibration page, a marker to put on the exact pixel, and the point's ground position
// in metres. OK writes the point into the working scene.
#pragma once

#include <cstdint>

#include "wizard/platform/dialog_window.h"
#include "wizard/platform/image_view.h"

class C_SCN_AnchorDlg {
public:
    virtual ~C_SCN_AnchorDlg() = default;

    // Ends the dialog with 1 once the point is written, with 0 on Cancel or the close box.
    static bool DialogProc(DialogWindow& dialog, const DialogMessage& message);

    DialogWindow* dialogWindow = nullptr;
    ImageView* viewWindow = nullptr;
    int32_t originX = 0;  // picture pixel at the view's top-left corner
    int32_t originY = 0;
    int32_t clickX = 0;  // picture pixel clicked on the page; set before the dialog opens
    int32_t clickY = 0;
    int32_t markerX = 0;  // view pixels
    int32_t markerY = 0;
    int32_t slot = 0;   // reference point to write, 0..3; set before the dialog opens
    double scaleX = 0;  // picture pixels per view pixel
    double scaleY = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;

private:
    void OnInitDialog(DialogWindow& dialog);
    void ViewProc(const ViewMessage& message);
    void DrawView();
    void ShowCursorPosition(int x, int y);
    void OnOK();
    int32_t PictureX(int viewX) const;
    int32_t PictureY(int viewY) const;
};

extern C_SCN_AnchorDlg g_anchorDlg;
