// The wizard's dialog templates, string table and icon.
#pragma once

#include <QIcon>
#include <QString>

#include "wizard/platform/dialog_template.h"

extern const DialogTemplate kDialog102;  // camera calibration page
extern const DialogTemplate kDialog103;  // work-zone marking page
extern const DialogTemplate kDialog104;  // reference-point dialog
extern const DialogTemplate kDialog105;  // marking result page

// The text of a string-table entry, empty for an id the table does not hold.
QString LoadString(int id);

// The icon of a resource id, null for an id that names none; needs a GUI application.
QIcon LoadIcon(int id);
