#include "wizard/platform/file_dialog.h"

#include <QEvent>
#include <QFileDialog>

#include "wizard/platform/screen_centring.h"

namespace {

// Centres the dialog when it is shown, and again once its frame is known.
class CentreOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            CentreFrameWhenShown(*static_cast<QWidget*>(watched));
        }
        return false;
    }
};

QString QtFilterOf(const FileFilter& filter) {
    QStringList patterns;
    for (const QString& pattern :
         QString::fromUtf8(filter.patterns).split(u';', Qt::SkipEmptyParts)) {
        // Names match whatever their case, as on the desktops these files come from.
        patterns << pattern;
        if (pattern.toUpper() != pattern) {
            patterns << pattern.toUpper();
        }
    }
    // The description is shown; the patterns behind it are what Qt matches.
    return QString::fromUtf8(filter.description) + QStringLiteral(" (") + patterns.join(u' ') +
           u')';
}

}  // namespace

QString ShowFileDialog(FileDialogKind kind, const FileFilter& filter) {
    QFileDialog dialog;
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QtFilterOf(filter));
    if (kind == FileDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    CentreOnShow centring;
    dialog.installEventFilter(&centring);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}
