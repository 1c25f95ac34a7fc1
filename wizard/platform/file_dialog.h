// Open and save dialogs (Qt's own, the same on every desktop), centred on the screen.
#pragma once

#include <QString>
#include <QWidget>

struct FileFilter {
    const char* description;  // shown to the user
    const char* patterns;     // separated by ';'
};

enum class FileDialogKind {
    Open,  // the file must exist
    Save,  // an existing file is replaced without asking
};

// The chosen path, or an empty string when the dialog was cancelled.
QString ShowFileDialog(FileDialogKind kind, const FileFilter& filter);
