// The calibration tool's run: choose a picture, optionally a starting affixment file, run the
// wizard on the picture and store its result where the operator says.
#pragma once

#include <QString>
#include <cstdint>

#include "engine/affixment.h"

// The whole run; answers the program's exit code, which is always 0.
int RunCalibrationTool();

// Asks for a picture file and reads it whole into data (new[]; null for an empty file).
// Answers 1 to go on and 0 to stop: cancelled, unreadable, 4 GiB or more, or short read.
int ReadImageFile(uint8_t** data, uint32_t* size);

// The name of the tool's application.
inline constexpr char kToolName[] = "scenetool64";

// Asks for the result file and writes the records there, until a save succeeds (1) or the
// operator cancels the dialog (0); a failed save shows its reason before the dialog returns.
int SaveAffixmentAs(const AffixmentScene* scene, const AffixmentCamera* camera);

// The chosen path with ".xml" appended unless it already ends so (in any case) and the file's
// name is longer than those four characters.
QString ResultFileName(const QString& chosen);
