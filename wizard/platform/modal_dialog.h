// A modal dialog built from a template. It ends only through EndDialog: Escape reaches the
// procedure as the command IDCANCEL and the close box as the message Close, and neither closes
// the dialog on its own.
#pragma once

#include <QWidget>

#include "wizard/platform/dialog_window.h"

// Runs the dialog on the owner and answers the value given to EndDialog.
int RunModalDialog(QWidget* owner, const DialogTemplate& dialogTemplate, DialogProc proc);
void EndDialog(DialogWindow& dialog, int result);
