/*
 * Shows a modal box with no icon and one OK button, returning once dismissed.
 */
#include "wizard/platform/message_box.h"

#include <QMessageBox>

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}
