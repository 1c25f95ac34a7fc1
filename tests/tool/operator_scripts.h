// Scripts that answer the calibration tool's file dialogs and drive the wizard's sheet as an
// operator would. The tool links the wizard as a library, so the sheet is seen through its
// widgets only.
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "gui_test_support.h"

inline QFileDialog& AsFileDialog(QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    EXPECT_NE(dialog, nullptr);
    return *dialog;
}

inline ModalScripts::Script Choose(const QString& path) {
    return [path](QWidget& modal) {
        QFileDialog& dialog = AsFileDialog(modal);
        // Typed into the name field, as an operator would.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

inline void Cancel(QWidget& modal) {
    static_cast<QDialog&>(modal).reject();
}

inline void PressSheetButton(QWidget& sheet, const char* name) {
    Settle();
    QTest::mouseClick(sheet.findChild<QPushButton*>(name), Qt::LeftButton);
}

// A control of the page shown: ids repeat between the wizard's pages, and the pages not shown
// are hidden.
template <class Widget = QWidget>
Widget* Shown(QWidget& sheet, const char* name) {
    for (Widget* control : sheet.findChildren<Widget*>(name)) {
        if (control->isVisible()) {
            return control;
        }
    }
    ADD_FAILURE() << name;
    return nullptr;
}
