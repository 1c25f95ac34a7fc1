// The wizard's dialog templates and string table.
#pragma once

#include <QString>

#include "wizard/platform/dialog_template.h"

// Work-zone marking page.
extern const DialogTemplate kDialog103;

// The text of a string-table entry, empty for an id the table does not hold.
QString LoadString(int id);
