// The help tip: shown at the cursor on Help, kept while the mouse stays near, closed beyond.
#include <gtest/gtest.h>

#include <QCursor>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <string>

#include "gui_test_support.h"
#include "wizard/help_tip.h"
#include "wizard/resources.h"
#include "wizard_pages.h"

namespace {

void MoveMouseOver(TipWindow& tip, QPoint local) {
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(tip.mapToGlobal(local)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&tip, &move);
}

void PressHelp(QWidget& sheet) {
    QTest::mouseClick(Control<QPushButton>(sheet, "help"), Qt::LeftButton);
    Settle();
}

class HelpTipTest : public GuiTest {};

TEST_F(HelpTipTest, OpensAtTheCursorAndClosesOnlyWhenTheMouseLeavesItsGrownRectangle) {
    WhenModalShown([](QWidget& sheet) {
        PassCameraPage(sheet);
        QCursor::setPos(300, 200);
        PressHelp(sheet);
        TipWindow* tip = g_helpTip.tipWindow;
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->pos(), QCursor::pos());
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(QWidget::mouseGrabber(), tip);
        QString text = LoadString(106);
        text.replace("\r\n", "\n");
        EXPECT_EQ(tip->Text(), text);
        SaveScreenshot(*tip, "help_tip_page2");

        PressHelp(sheet);  // a tip is shown: no second one
        EXPECT_EQ(g_helpTip.tipWindow, tip);

        const int w = tip->width();
        const int h = tip->height();
        for (const QPoint near : {QPoint(-32, -32), QPoint(w + 32, h + 32), QPoint(w / 2, -32),
                                  QPoint(-32, h / 2), QPoint(w / 2, h / 2)}) {
            MoveMouseOver(*tip, near);
            EXPECT_EQ(g_helpTip.tipWindow, tip) << near.x() << ", " << near.y();
        }
        MoveMouseOver(*tip, QPoint(w + 33, 0));
        EXPECT_EQ(g_helpTip.tipWindow, nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

        PressHelp(sheet);  // now another one may open, and the sheet closes over it
        EXPECT_NE(g_helpTip.tipWindow, nullptr);
        QTest::mouseClick(Control<QPushButton>(sheet, "cancel"), Qt::LeftButton);
    });
    AffixmentScene scene{};
    AffixmentCamera camera{752, 582, 6.5, 6.25, 8.0, 7.5};
    EXPECT_EQ(ShowWizard(EncodePicture(TestPicture(), "png"), scene, camera), 0);
    EXPECT_EQ(g_helpTip.tipWindow, nullptr);
}

TEST_F(HelpTipTest, StaysWhollyOnTheScreenNearItsCorner) {
    WhenModalShown([](QWidget& sheet) {
        const QRect screen = sheet.screen()->availableGeometry();
        QCursor::setPos(screen.right() - 10, screen.bottom() - 10);
        PressHelp(sheet);
        TipWindow* tip = g_helpTip.tipWindow;
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(screen.contains(tip->frameGeometry())) << tip->x() << ", " << tip->y();
        QTest::mouseClick(Control<QPushButton>(sheet, "cancel"), Qt::LeftButton);
    });
    AffixmentScene scene{};
    AffixmentCamera camera{};
    EXPECT_EQ(ShowWizard(EncodePicture(TestPicture(), "png"), scene, camera), 0);
}

// Lines break only where they would pass 300 pixels: a tip is as wide as its longest line,
// or as that limit when a line is longer.
TEST_F(HelpTipTest, BreaksOnlyLinesLongerThanItsWidthLimit) {
    QWidget owner;
    ShowHelpTip(&owner, 100, 100, QStringLiteral("Проекция"));
    EXPECT_LT(g_helpTip.tipWindow->width(), 100);
    CloseHelpTip();
    for (const int id : {17, 105, 106, 107}) {
        ShowHelpTip(&owner, 100, 100, LoadString(id));
        ASSERT_NE(g_helpTip.tipWindow, nullptr);
        const int width = g_helpTip.tipWindow->width();
        EXPECT_LE(width, 300) << id;
        if (id == 17 || id == 107) {
            EXPECT_GT(width, 250) << id;
        }
        SaveScreenshot(*g_helpTip.tipWindow, "help_tip_" + std::to_string(id));
        CloseHelpTip();
    }
}

}  // namespace
