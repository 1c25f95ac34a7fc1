// The wizard's pages in a test: control ids repeat between pages, so controls are looked up in
// the page the sheet shows.
#pragma once

#include <QPushButton>
#include <QtTest/QTest>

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
