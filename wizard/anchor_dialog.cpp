#include "wizard/anchor_dialog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "wizard/c_number_text.h"
#include "wizard/picture_view.h"
#include "wizard/platform/modal_dialog.h"
#include "wizard/wizard_run.h"

C_SCN_AnchorDlg g_anchorDlg;

namespace {

constexpr int kOk = 1014;
constexpr int kCancel = 1015;
constexpr int kView = 1016;
constexpr int kGroundXEdit = 1017;
constexpr int kGroundYEdit = 1018;
constexpr int kReadout = 1022;

constexpr int kFragment = 40;  // picture pixels the view shows across and down
constexpr int kHalfFragment = kFragment / 2;

// The fragment's first pixel: centred on the click where it can be, pushed inside the picture
// at its borders, and at the picture's first pixel when the picture is smaller than the
// fragment (the view then shows black beyond it).
int32_t FragmentOrigin(int32_t click, int32_t pictureSize) {
    return std::max(0, std::min(click - kHalfFragment, pictureSize - kFragment));
}

// The ground position typed in metres as whole centimetres, truncated toward zero. False
// unless the whole text is one finite number whose centimetres fit the scene's 16-bit field.
bool ToCentimetres(const QString& text, int16_t& centimetres) {
    const std::string bytes = text.toStdString();
    const std::optional<double> metres = ParseWholeDouble(bytes);
    if (!metres || !std::isfinite(*metres)) {
        return false;
    }
    // Decimal text is truncated on its digits, since 0.29 x 100 is 28.999999999999996 in
    // binary; only hexadecimal text, exact in binary already, is scaled as a double.
    int64_t digits = 0;
    const double scaled =
        TruncateDecimal(bytes, 2, digits) ? static_cast<double>(digits) : std::trunc(*metres * 100);
    if (scaled < std::numeric_limits<int16_t>::min() ||
        scaled > std::numeric_limits<int16_t>::max()) {
        return false;
    }
    centimetres = static_cast<int16_t>(scaled);
    return true;
}

}  // namespace

bool C_SCN_AnchorDlg::DialogProc(DialogWindow& dialog, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::InitDialog:
            g_anchorDlg.OnInitDialog(dialog);
            return false;  // the focus is set already
        case DialogMessage::Command:
            if (message.controlId == kOk) {
                g_anchorDlg.OnOK();
                return true;
            }
            if (message.controlId == kCancel) {
                EndDialog(dialog, 0);
                return true;
            }
            return false;  // Escape leaves the dialog open
        case DialogMessage::Close:
            EndDialog(dialog, 0);
            return true;
        default:
            return false;
    }
}

void C_SCN_AnchorDlg::OnInitDialog(DialogWindow& dialog) {
    ReadPictureSize(imageWidth, imageHeight);
    dialogWindow = &dialog;
    viewWindow = dialog.ItemAs<ImageView>(kView);
    viewWindow->SetViewProc([this](const ViewMessage& message) { ViewProc(message); });

    originX = FragmentOrigin(clickX, imageWidth);
    originY = FragmentOrigin(clickY, imageHeight);
    dialog.SetItemText(kGroundXEdit, QString());
    dialog.SetItemText(kGroundYEdit, QString());
    scaleX = static_cast<double>(kFragment) / viewWindow->width();
    scaleY = static_cast<double>(kFragment) / viewWindow->height();
    markerX = static_cast<int32_t>((clickX - originX) / scaleX + 0.5);
    markerY = static_cast<int32_t>((clickY - originY) / scaleY + 0.5);

    DrawView();
    dialog.SetItemText(kReadout, QString());
    dialog.FocusItem(kGroundXEdit);
}

void C_SCN_AnchorDlg::ViewProc(const ViewMessage& message) {
    switch (message.kind) {
        case ViewMessage::Paint:
            DrawView();
            break;
        case ViewMessage::MouseMove:
            ShowCursorPosition(message.x, message.y);
            break;
        case ViewMessage::LeftButtonDown:
            markerX = message.x;
            markerY = message.y;
            DrawView();
            dialogWindow->FocusItem(kGroundXEdit);
            break;
        case ViewMessage::MouseLeave:
            dialogWindow->SetItemText(kReadout, QString());
            break;
        default:
            break;
    }
}

// The view's last column or row would name the pixel after the fragment, which lies outside a
// fragment at the picture's border: the pixel is kept inside the picture.
int32_t C_SCN_AnchorDlg::PictureX(int viewX) const {
    const auto x = static_cast<int32_t>(viewX * scaleX + 0.5 + originX);
    return std::max(0, std::min(x, imageWidth - 1));
}

int32_t C_SCN_AnchorDlg::PictureY(int viewY) const {
    const auto y = static_cast<int32_t>(viewY * scaleY + 0.5 + originY);
    return std::max(0, std::min(y, imageHeight - 1));
}

void C_SCN_AnchorDlg::DrawView() {
    DrawingContext dc = viewWindow->GetDC();
    if (!dc) {
        return;
    }
    const int width = viewWindow->width();
    const int height = viewWindow->height();
    dc.StretchBitmap(0, 0, width, height, g_imageBitmap, originX, originY,
                     static_cast<int>(width * scaleX + 0.5),
                     static_cast<int>(height * scaleY + 0.5));
    dc.SelectPen(Pen{PenStyle::Solid, 0, RGB(255, 0, 0)});
    dc.SelectBrush(Brush{RGB(255, 255, 0)});
    dc.Rectangle(markerX - 3, markerY - 3, markerX + 3, markerY + 3);
}

void C_SCN_AnchorDlg::ShowCursorPosition(int x, int y) {
    ShowPixelReadout(*dialogWindow, kReadout, *viewWindow, PictureX(x), PictureY(y));
}

void C_SCN_AnchorDlg::OnOK() {
    // Refused entries show no message: the focus goes to the edit to correct.
    const QString xText = dialogWindow->ItemText(kGroundXEdit);
    if (xText.isEmpty()) {
        dialogWindow->FocusItem(kGroundXEdit);
        return;
    }
    const QString yText = dialogWindow->ItemText(kGroundYEdit);
    if (yText.isEmpty()) {
        dialogWindow->FocusItem(kGroundYEdit);
        return;
    }
    AffixmentPoint ground{};
    if (!ToCentimetres(xText, ground.x)) {
        dialogWindow->FocusItem(kGroundXEdit);
        return;
    }
    if (!ToCentimetres(yText, ground.y)) {
        dialogWindow->FocusItem(kGroundYEdit);
        return;
    }
    g_scene.earth[slot] = ground;
    g_scene.image[slot] = AffixmentPoint{static_cast<int16_t>(PictureX(markerX)),
                                         static_cast<int16_t>(PictureY(markerY))};
    EndDialog(*dialogWindow, 1);
}
