// A modal message with a caption and an OK button.
#pragma once

#include <QString>
#include <QWidget>

void ShowMessageBox(QWidget* owner, const QString& text, const QString& caption);
