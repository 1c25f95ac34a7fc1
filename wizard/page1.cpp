/*
 * Runs the camera calibration page of the wizard sheet. The static DialogProc routes messages to
 * the global g_page1, which fills the page from g_camera and g_scene when it is initialised and
 * switches between two modes through two radio buttons. In camera mode six edits are shown; on
 * Next their values are read back into g_camera, and Next is refused if any is zero or not finite.
 * In reference mode the user clicks up to four picture points, each paired with a ground position
 * through the anchor dialog and kept in g_scene.image and g_scene.earth, and SHIFT clicks remove
 * them. ApplyMode writes g_calibrationMode, which the later page reads.
 */
#include "wizard/page1.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/calibration/calibration_solver.h"
#include "wizard/anchor_dialog.h"
#include "wizard/c_number_text.h"
#include "wizard/help_tip.h"
#include "wizard/picture_view.h"
#include "wizard/platform/message_box.h"
#include "wizard/platform/modal_dialog.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"

// Starts in camera mode. ApplyMode rewrites it whenever the page is initialised, activated or one
// of its radios is clicked.
int32_t g_calibrationMode = 0;
// The single instance that the static DialogProc forwards every message to.
C_SCN_Page1 g_page1;

namespace {

constexpr int32_t kCameraMode = 0;
constexpr int32_t kReferenceMode = 1;

constexpr int kCameraRadio = 1124;
constexpr int kReferenceRadio = 1153;
constexpr int kHeightEdit = 1120;
constexpr int kFocusEdit = 1121;
constexpr int kPixelsAcrossEdit = 1122;
constexpr int kPixelsDownEdit = 1123;
constexpr int kCellWidthEdit = 1125;
constexpr int kCellHeightEdit = 1126;
constexpr int kView = 1024;
constexpr int kReadout = 1127;
constexpr int kPrompt = 1163;
// Ground X, ground Y, image X and image Y of point i are the four texts from 1006 + 4i.
constexpr int kFirstPointText = 1006;

// The controls shown only in camera mode, the six camera edits among them. In reference mode they
// are hidden as one group.
constexpr int kCameraGroup[] = {1154, kHeightEdit,       1155, kFocusEdit,      1158,
                                1156, kPixelsAcrossEdit, 1157, kPixelsDownEdit, 1159,
                                1160, kCellWidthEdit,    1161, kCellHeightEdit};
constexpr int kFirstReferenceBox = 1133;    // four group boxes
constexpr int kFirstReferenceLabel = 1137;  // sixteen labels

constexpr int kPoints = 4;
constexpr int kHitDistance = 4;  // a SHIFT click removes a point nearer than this on both axes
constexpr int kStringBadPoints = 9;
constexpr int kStringCameraHelp = 17;
constexpr int kStringReferenceHelp = 105;
const char* const kCaption = "ZONEMARK";

// A camera value is the number that fills its edit, white space around it allowed. Any other
// text, a decimal comma or a unit among them, is stored as 0 and so refused like a typed 0:
// taking the number before the comma would save a wrong calibration without a word.
double ReadNumber(const DialogWindow& page, int id) {
    return ParseWholeDouble(page.ItemText(id).trimmed().toStdString()).value_or(0);
}

uint32_t ReadCount(const DialogWindow& page, int id) {
    // A failed read of the edit gives 0, which is refused later just like a typed 0.
    uint32_t value = 0;
    return page.GetItemUInt(id, value) ? value : 0;
}

QString FormatCameraValue(double value) {
    std::string text;
    AppendSignificant5(text, value);
    return QString::fromStdString(text);
}

// Infinity and NaN mean no more than zero to the camera model.
bool IsUsable(double value) {
    return value != 0 && std::isfinite(value);
}

}  // namespace

// Answers true for the messages it handles. Commands from any control other than the two mode
// radios are left unhandled.
bool C_SCN_Page1::DialogProc(DialogWindow& dialog, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::InitDialog:
            g_page1.OnInitDialog(dialog);
            return true;
        case DialogMessage::Notify:
            g_page1.OnNotify(message.code);
            return true;
        case DialogMessage::Command:
            if (message.controlId == kCameraRadio || message.controlId == kReferenceRadio) {
                g_page1.ApplyMode();
                return true;
            }
            return false;
        default:
            return false;
    }
}

// pointCount is set before ShowPointTexts and ApplyMode read it, and the camera radio is checked
// before ApplyMode reads the mode from the radios.
void C_SCN_Page1::OnInitDialog(DialogWindow& dialog) {
    pageWindow = &dialog;
    // The page's top-level window is taken as the wizard sheet whose Back and Next buttons this
    // page sets.
    sheetWindow = dynamic_cast<WizardSheet*>(dialog.window());
    viewWindow = dialog.ItemAs<ImageView>(kView);
    // Messages from the picture view come back to this object's ViewProc.
    viewWindow->SetViewProc([this](const ViewMessage& message) { ViewProc(message); });

    // A scene marked before brings its four reference points.
    pointCount = g_scene.lanes != 0 ? kPoints : 0;
    // The picture size fixes the view's layout and the extent that DrawView paints.
    ReadPictureSize(imageWidth, imageHeight);
    LayOutPictureView(dialog, kView, kReadout, kPrompt, imageWidth, imageHeight);

    dialog.SetItemText(kHeightEdit, FormatCameraValue(g_camera.cameraHeight));
    dialog.SetItemText(kFocusEdit, FormatCameraValue(g_camera.focus));
    // The two pixel counts go into their edits as unsigned integers, and the other four values as
    // text from FormatCameraValue.
    dialog.SetItemUInt(kPixelsAcrossEdit, g_camera.effectivePixelsWidth);
    dialog.SetItemUInt(kPixelsDownEdit, g_camera.effectivePixelsHeight);
    dialog.SetItemText(kCellWidthEdit, FormatCameraValue(g_camera.cellWidth));
    dialog.SetItemText(kCellHeightEdit, FormatCameraValue(g_camera.cellHeight));

    ShowPointTexts();
    // Every run starts with the camera parameters, whatever the last run ended with.
    dialog.SetChecked(kCameraRadio, true);
    ApplyMode();
    sheetWindow->CentreOnScreen();
}

void C_SCN_Page1::ApplyMode() {
    // The mode follows the reference radio alone: anything else counts as camera mode.
    g_calibrationMode = pageWindow->IsChecked(kReferenceRadio) ? kReferenceMode : kCameraMode;
    const bool reference = g_calibrationMode == kReferenceMode;
    for (const int id : kCameraGroup) {
        pageWindow->ShowItem(id, !reference);
    }
    for (int i = 0; i < kPoints; ++i) {
        pageWindow->ShowItem(kFirstReferenceBox + i, reference);
    }
    for (int i = 0; i < 4 * kPoints; ++i) {
        pageWindow->ShowItem(kFirstReferenceLabel + i, reference);
        pageWindow->ShowItem(kFirstPointText + i, reference);
    }
    // A held set of four enables Next without being checked again, even one that failed.
    if (reference) {
        sheetWindow->PostWizButtons(pointCount == kPoints ? PSWIZB_BACK | PSWIZB_NEXT
                                                          : PSWIZB_BACK);
        // The prompt to click stays visible while fewer than four points are held.
        pageWindow->ShowItem(kPrompt, pointCount < kPoints);
    } else {
        sheetWindow->PostWizButtons(PSWIZB_BACK | PSWIZB_NEXT);
        pageWindow->ShowItem(kPrompt, false);
    }
    // Redrawn so that the point markers appear or vanish with the mode.
    DrawView();
}

void C_SCN_Page1::OnNotify(Notification code) {
    switch (code) {
        case Notification::SetActive:
            ApplyMode();
            break;
        case Notification::WizNext:
            // Only camera mode is checked here, because in reference mode Next is enabled only
            // once four points are held. The answer -1 keeps the sheet on this page.
            if (g_calibrationMode == kCameraMode && RefuseCameraValues()) {
                pageWindow->SetMessageResult(-1);
            }
            break;
        case Notification::Help:
            ShowHelpTipAtCursor(
                pageWindow, LoadString(g_calibrationMode == kReferenceMode ? kStringReferenceHelp
                                                                           : kStringCameraHelp));
            break;
        default:
            break;
    }
}

// Answers true when Next must be refused. The checks run in edit order and stop at the first
// failure, which shows its message and focuses its edit. Example: height 0 and focus 0 report only
// message 11 and put the focus in the height edit.
bool C_SCN_Page1::RefuseCameraValues() {
    DialogWindow& page = *pageWindow;
    // All six are stored before any is checked.
    g_camera.cameraHeight = ReadNumber(page, kHeightEdit);
    g_camera.focus = ReadNumber(page, kFocusEdit);
    g_camera.effectivePixelsWidth = ReadCount(page, kPixelsAcrossEdit);
    g_camera.effectivePixelsHeight = ReadCount(page, kPixelsDownEdit);
    g_camera.cellWidth = ReadNumber(page, kCellWidthEdit);
    g_camera.cellHeight = ReadNumber(page, kCellHeightEdit);

    // Each row pairs a test with its message string id and the edit to focus. The two pixel counts
    // are integers, so they only need to be nonzero.
    const struct {
        bool usable;
        int message;
        int edit;
    } checks[] = {
        {IsUsable(g_camera.cameraHeight), 11, kHeightEdit},
        {IsUsable(g_camera.focus), 12, kFocusEdit},
        {g_camera.effectivePixelsWidth != 0, 13, kPixelsAcrossEdit},
        {g_camera.effectivePixelsHeight != 0, 14, kPixelsDownEdit},
        {IsUsable(g_camera.cellWidth), 15, kCellWidthEdit},
        {IsUsable(g_camera.cellHeight), 16, kCellHeightEdit},
    };
    for (const auto& check : checks) {
        if (!check.usable) {
            ShowMessageBox(pageWindow, LoadString(check.message), QString());
            page.FocusItem(check.edit);
            return true;
        }
    }
    return false;
}

// MouseLeave clears the pixel readout.
void C_SCN_Page1::ViewProc(const ViewMessage& message) {
    switch (message.kind) {
        case ViewMessage::Paint:
            DrawView();
            break;
        case ViewMessage::MouseMove:
            ShowCursorPosition(message.x, message.y);
            break;
        case ViewMessage::LeftButtonDown:
            OnViewClick(message.keyFlags, message.x, message.y);
            break;
        case ViewMessage::MouseLeave:
            pageWindow->SetItemText(kReadout, QString());
            break;
        default:
            break;
    }
}

void C_SCN_Page1::OnViewClick(uint32_t keyFlags, int x, int y) {
    // Clicks on the picture do nothing in camera mode.
    if (g_calibrationMode == kCameraMode) {
        return;
    }
    // A SHIFT click removes the first held point within 3 pixels on both axes. Example: a point at
    // (100, 50) is hit from (103, 47) but not from (104, 50).
    if (keyFlags & MK_SHIFT) {
        if (pointCount == 0) {
            return;
        }
        // Only held points can be hit; a freed slot keeps its old values.
        for (int i = 0; i < pointCount; ++i) {
            if (std::abs(x - g_scene.image[i].x) < kHitDistance &&
                std::abs(y - g_scene.image[i].y) < kHitDistance) {
                // Next is withdrawn only when the set was complete, since with fewer points it was
                // never enabled.
                const bool wasComplete = pointCount == kPoints;
                --pointCount;
                // The later points move down one slot, and image and earth move together so that
                // every pair stays matched.
                for (int later = i; later < pointCount; ++later) {
                    g_scene.image[later] = g_scene.image[later + 1];
                    g_scene.earth[later] = g_scene.earth[later + 1];
                }
                if (wasComplete) {
                    sheetWindow->PostWizButtons(PSWIZB_BACK);
                }
                // Only one point goes per click, even when two lie within reach.
                break;
            }
        }
    } else {
        // A plain click while four points are held does nothing; one must be removed first.
        if (pointCount == kPoints) {
            return;
        }
        // The anchor dialog gets the clicked pixel and the next free slot, pointCount. Only an
        // answer of 1 counts that slot as filled.
        g_anchorDlg.clickX = x;
        g_anchorDlg.clickY = y;
        g_anchorDlg.slot = pointCount;
        if (RunModalDialog(pageWindow, kDialog104, &C_SCN_AnchorDlg::DialogProc) == 1) {
            ++pointCount;
            // The fourth point stays held even when the four give no plane transform.
            const bool ready = pointCount == kPoints && ValidateReferencePoints();
            sheetWindow->PostWizButtons(ready ? PSWIZB_BACK | PSWIZB_NEXT : PSWIZB_BACK);
        }
    }
    // The markers and the point texts are refreshed after every click in reference mode, even
    // after a SHIFT click that hit nothing.
    viewWindow->Redraw();
    ShowPointTexts();
}

bool C_SCN_Page1::ValidateReferencePoints() {
    // The solver takes interleaved x, y pairs. Ground centimetres become metres by dividing by
    // 100, so 250 becomes 2.5.
    double image[2 * kPoints];
    double ground[2 * kPoints];
    for (int i = 0; i < kPoints; ++i) {
        image[2 * i] = g_scene.image[i].x;
        image[2 * i + 1] = g_scene.image[i].y;
        ground[2 * i] = g_scene.earth[i].x / 100.0;
        ground[2 * i + 1] = g_scene.earth[i].y / 100.0;
    }
    double homography[9];
    // Only whether the solve succeeds matters here; the matrix itself is dropped.
    if (ComputeHomography4(image, ground, homography)) {
        return true;
    }
    ShowMessageBox(pageWindow, LoadString(kStringBadPoints), QString::fromUtf8(kCaption));
    return false;
}

void C_SCN_Page1::ShowPointTexts() {
    // All sixteen texts are cleared first, so that freed slots show empty.
    for (int i = 0; i < 4 * kPoints; ++i) {
        pageWindow->SetItemText(kFirstPointText + i, QString());
    }
    for (int i = 0; i < pointCount; ++i) {
        const int first = kFirstPointText + 4 * i;
        // Ground centimetres are shown as metres with two decimals, so 1234 shows as 12.34 and -5
        // as -0.05.
        pageWindow->SetItemText(first, QString::asprintf("%.2f", g_scene.earth[i].x / 100.0));
        pageWindow->SetItemText(first + 1, QString::asprintf("%.2f", g_scene.earth[i].y / 100.0));
        // Signed: a file may hold negative picture coordinates.
        pageWindow->SetItemText(first + 2, QString::number(g_scene.image[i].x));
        pageWindow->SetItemText(first + 3, QString::number(g_scene.image[i].y));
    }
    pageWindow->ShowItem(kPrompt, pointCount < kPoints);
}

// The picture is drawn in both modes, and markers only in reference mode. When DrawPictureView
// gives no context, nothing more is drawn.
void C_SCN_Page1::DrawView() {
    DrawingContext dc = DrawPictureView(*viewWindow, imageWidth, imageHeight);
    if (!dc || g_calibrationMode != kReferenceMode) {
        return;
    }
    dc.SelectPen(Pen{PenStyle::Solid, 0, RGB(255, 0, 0)});
    dc.SelectBrush(Brush{RGB(255, 255, 0)});
    for (int i = 0; i < pointCount; ++i) {
        const int x = g_scene.image[i].x;
        const int y = g_scene.image[i].y;
        // Each marker is a yellow circle with a red outline in the box from x-3 to x+4, which
        // centres it on the point's pixel.
        dc.Ellipse(x - 3, y - 3, x + 4, y + 4);
    }
}

void C_SCN_Page1::ShowCursorPosition(int x, int y) {
    // The view shows the picture 1:1 from its top-left corner: this is the pixel under the
    // cursor.
    ShowPixelReadout(*pageWindow, kReadout, *viewWindow, x, y);
}
