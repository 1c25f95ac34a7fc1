// The wizard's pages in a test: control ids repeat between pages, so controls are looked up in
// the page the sheet shows.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <functional>
#include <utility>

#include "gui_test_support.h"
#include "wizard/platform/wizard_sheet.h"

inline QWidget& ActivePage(QWidget& sheet) {
    auto* wizard = dynamic_cast<WizardSheet*>(&sheet);
    EXPECT_NE(wizard, nullptr);
    EXPECT_NE(wizard->ActivePage(), nullptr);
    return *wizard->ActivePage();
}

inline int ActiveTemplate(QWidget& sheet) {
    return static_cast<DialogWindow&>(ActivePage(sheet)).Template().id;
}

template <class Widget = QWidget>
Widget* PageControl(QWidget& sheet, int id) {
    return Control<Widget>(ActivePage(sheet), id);
}

inline void PressSheetButton(QWidget& sheet, const char* name) {
    Settle();
    QTest::mouseClick(Control<QPushButton>(sheet, name), Qt::LeftButton);
    Settle();
}

// Finishes the wizard on the marking result page.
inline void FinishOnResultPage(QWidget& sheet) {
    EXPECT_EQ(ActiveTemplate(sheet), 105);
    PressSheetButton(sheet, "finish");
}

// Passes the camera calibration page with the camera values it shows, which the run's camera
// record must give (a zero is refused).
inline void PassCameraPage(QWidget& sheet) {
    EXPECT_EQ(ActiveTemplate(sheet), 102);
    PressSheetButton(sheet, "next");
    EXPECT_EQ(ActiveTemplate(sheet), 103);
}

inline void TypeInto(QWidget* edit, const QString& text) {
    auto* line = qobject_cast<QLineEdit*>(edit);
    ASSERT_NE(line, nullptr);
    line->clear();
    QTest::keyClicks(line, text);
}

inline void ClickAt(QWidget* control, QPoint at, bool shift = false) {
    QTest::mouseClick(control, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, at);
    Settle();
}

// The camera calibration page in reference-point mode.
inline void UseReferencePoints(QWidget& sheet) {
    ClickAt(PageControl(sheet, 1153), QPoint(4, 6));
}

// A click on the camera page's view that opens the reference-point dialog returns once the
// script has ended the dialog.
inline void ClickCameraView(QWidget& sheet, QPoint at,
                            std::function<void(QWidget& dialog)> dialogScript) {
    WhenModalShown(std::move(dialogScript));
    ClickAt(PageControl(sheet, 1024), at);
}

// Adds a reference point: a click on the view, and its ground position typed into the dialog.
inline void AddReferencePoint(QWidget& sheet, QPoint at, const QString& x, const QString& y) {
    ClickCameraView(sheet, at, [x, y](QWidget& dialog) {
        TypeInto(Control(dialog, 1017), x);
        TypeInto(Control(dialog, 1018), y);
        QTest::mouseClick(Control(dialog, 1014), Qt::LeftButton);
    });
}
