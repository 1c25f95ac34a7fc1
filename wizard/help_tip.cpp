/*
 * Holds the current help tip in the global g_helpTip, whose tipWindow is the only handle to the
 * window. ShowHelpTip creates the window and sets HelpTipSubclassProc as its move procedure and
 * g_helpTip as its user data. From then on the tip ends in one of three ways: that procedure
 * closes it when the mouse strays, CloseHelpTip closes it on request, or the destroyed signal
 * clears the handle when the owner takes the window with it. ShowHelpTipAtCursor opens a new tip
 * only while no handle is held.
 */
#include "wizard/help_tip.h"

#include <QCursor>

C_ToolTip g_helpTip;

namespace {

constexpr int kMaxTipWidth = 300;
constexpr int kTipMargin = 32;

// The handle is cleared before the window is hidden and queued for deletion, so the destroyed
// lambda later finds nothing to clear. The owner's tipWindow must be non-null on entry.
void DestroyTip(C_ToolTip& owner) {
    TipWindow* tip = owner.tipWindow;
    owner.tipWindow = nullptr;
    tip->hide();
    tip->deleteLater();
}

}  // namespace

int ShowHelpTip(QWidget* owner, int x, int y, const QString& text) {
    auto* tip = new TipWindow(owner, text, kMaxTipWidth);
    g_helpTip.tipWindow = tip;
    tip->SetMoveProc(HelpTipSubclassProc);
    tip->SetUserData(&g_helpTip);
    // A tip destroyed with its owner leaves no handle behind.
    QObject::connect(tip, &QObject::destroyed, [tip] {
        if (g_helpTip.tipWindow == tip) {
            g_helpTip.tipWindow = nullptr;
        }
    });
    tip->TrackAt(x, y);
    return 1;
}

void ShowHelpTipAtCursor(QWidget* owner, const QString& text) {
    if (g_helpTip.tipWindow == nullptr) {
        const QPoint cursor = QCursor::pos();
        ShowHelpTip(owner, cursor.x(), cursor.y(), text);
    }
}

void HelpTipSubclassProc(TipWindow& tip, int x, int y) {
    // Example: with a 200 by 80 client rectangle, the tip stays for x from -32 to 232 and y from
    // -32 to 112.
    const QRect client = tip.rect();
    // The client rectangle's right and bottom are exclusive, as the test below counts them.
    const int right = client.width();
    const int bottom = client.height();
    if (x >= -kTipMargin && x <= right + kTipMargin && y >= -kTipMargin &&
        y <= bottom + kTipMargin) {
        return;
    }
    // The mouse capture taken for the tip is let go before the window is destroyed.
    tip.ReleaseCapture();
    auto* owner = static_cast<C_ToolTip*>(tip.UserData());
    if (owner != nullptr && owner->tipWindow != nullptr) {
        DestroyTip(*owner);
    }
}

void CloseHelpTip() {
    // Nothing happens when no tip is shown.
    if (g_helpTip.tipWindow != nullptr) {
        g_helpTip.tipWindow->ReleaseCapture();
        DestroyTip(g_helpTip);
    }
}
