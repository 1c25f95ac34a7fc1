// The wizard's dialog templates and string table.
#pragma once

#include <QString>

#include "wizard/platform/dialog_template.h"

extern const DialogTemplate kDialog102;  // camera calibration page
extern const DialogTemplate kDialog103;  // work-zone marking page
extern const DialogTemplate kDialog104;  // reference-point dialog
extern const DialogTemplate kDialog105;  // marking result page

// The text of a string-table entry, empty for an id the table does not hold.
QString LoadString(int id);
