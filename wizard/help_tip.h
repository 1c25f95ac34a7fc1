// The help tip that every page shows on request: a text at the cursor that stays while the
// mouse stays near it.
#pragma once

#include <QString>
#include <QWidget>

#include "wizard/platform/tip_window.h"

class C_ToolTip {
public:
    virtual ~C_ToolTip() = default;

    TipWindow* tipWindow = nullptr;  // the tip shown now; null when none is shown
};

extern C_ToolTip g_helpTip;

// Shows the text in a tip at the screen position (x, y), owned by the given window, and
// captures the mouse for it. Answers 1.
int ShowHelpTip(QWidget* owner, int x, int y, const QString& text);

// A page's answer to a help request: the text in a tip at the mouse cursor, unless a tip is
// shown already.
void ShowHelpTipAtCursor(QWidget* owner, const QString& text);

// Closes the tip once the mouse leaves its client rectangle grown by 32 pixels on every side.
void HelpTipSubclassProc(TipWindow& tip, int x, int y);

// Closes a tip still shown, so that no later run sees a stale handle.
void CloseHelpTip();
