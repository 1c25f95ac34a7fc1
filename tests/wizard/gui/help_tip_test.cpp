// The help tip: shown at the cursor on Help, kept while the mouse stays near, closed beyond.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFontMetrics>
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

// Lines break only where they would pass 300 pixels: a tip is as wide as its longest line, or as
// that limit when a line is longer, and then tall enough for all the lines its text breaks into.
TEST_F(HelpTipTest, BreaksOnlyLinesLongerThanItsWidthLimit) {
    constexpr int kWidthLimit = 300;
    constexpr int kUnbounded = 100000;
    QWidget owner;
    const QString word = QStringLiteral("Проекция");
    ShowHelpTip(&owner, 100, 100, word);
    ASSERT_NE(g_helpTip.tipWindow, nullptr);
    const QFontMetrics metrics = g_helpTip.tipWindow->fontMetrics();
    // The text's extent laid out within the width, as the tip's font sets it.
    const auto textSize = [&metrics](const QString& text, int width, int flags) {
        return metrics
            .boundingRect(QRect(0, 0, width, kUnbounded), Qt::AlignLeft | Qt::AlignTop | flags,
                          text)
            .size();
    };
    // A tip of one short line shows what a tip adds around its text: frame and margins.
    const QSize around = g_helpTip.tipWindow->size() - textSize(word, kUnbounded, 0);
    EXPECT_LT(g_helpTip.tipWindow->width(), 100);
    CloseHelpTip();
    int brokenTips = 0;
    for (const int id : {17, 105, 106, 107}) {
        ShowHelpTip(&owner, 100, 100, LoadString(id));
        TipWindow* tip = g_helpTip.tipWindow;
        ASSERT_NE(tip, nullptr);
        const QString text = tip->Text();
        const int unbrokenWidth = textSize(text, kUnbounded, 0).width() + around.width();
        if (unbrokenWidth > kWidthLimit) {
            ++brokenTips;
            EXPECT_EQ(tip->width(), kWidthLimit) << id;
            const int wrappedHeight =
                textSize(text, kWidthLimit - around.width(), Qt::TextWordWrap).height();
            EXPECT_GE(tip->height(), wrappedHeight + around.height()) << id;
        } else {
            EXPECT_EQ(tip->width(), unbrokenWidth) << id;
            EXPECT_GE(tip->height(), textSize(text, kUnbounded, 0).height() + around.height())
                << id;
        }
        SaveScreenshot(*tip, "help_tip_" + std::to_string(id));
        CloseHelpTip();
    }
    EXPECT_GT(brokenTips, 0);  // the pages' long texts do break
}

}  // namespace
