// The image view: every paint starts erased, the page's cursor lasts for one mouse message, and
// a release reaches the view wherever it happens.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QtTest/QTest>
#include <vector>

#include "gui_test_support.h"
#include "wizard/platform/image_view.h"

namespace {

// Hosts a 100 x 80 view at (10, 10) in a 200 x 150 window; its procedure logs every message,
// paints red while paintRed_ is set, and asks for a sizing cursor on the left half.
class ImageViewTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        window_ = std::make_unique<QWidget>();
        window_->resize(200, 150);
        view_ = new ImageView(window_.get());
        view_->setGeometry(10, 10, 100, 80);
        view_->SetViewProc([this](const ViewMessage& message) {
            received_.push_back(message);
            if (message.kind == ViewMessage::Paint && paintRed_) {
                DrawingContext dc = view_->GetDC();
                dc.SelectPen(Pen{PenStyle::Solid, 0, RGB(255, 0, 0)});
                dc.SelectBrush(Brush{RGB(255, 0, 0)});
                // The rectangle covers exactly the view's first size, so after a resize to 120 x
                // 90 the strip past x 100 or y 80 is left to the erase.
                dc.Rectangle(0, 0, 100, 80);
            }
            // Only x below 50, the left half of the 100-pixel width, asks for a cursor; from x 50
            // on the procedure sets none.
            if (message.kind == ViewMessage::MouseMove && message.x < 50) {
                view_->SetCursorShape(ViewCursor::SizeWE);
            }
        });
        window_->show();
        Settle();
    }
    void TearDown() override {
        // The view is a child of window_, so resetting the window destroys the view before the
        // base teardown runs.
        window_.reset();
        GuiTest::TearDown();
    }

    std::unique_ptr<QWidget> window_;
    ImageView* view_ = nullptr;
    std::vector<ViewMessage> received_;
    bool paintRed_ = true;
};

TEST_F(ImageViewTest, APaintStartsFromTheBackgroundNotFromTheLastPicture) {
    EXPECT_EQ(view_->grab().toImage().pixel(50, 40), qRgb(255, 0, 0));
    paintRed_ = false;
    // With paintRed_ off the procedure draws nothing, so a background centre pixel proves the view
    // erased before calling it.
    view_->RedrawNow();
    const QColor background = view_->palette().color(QPalette::Window);
    EXPECT_EQ(view_->Surface().pixel(50, 40), background.rgb());
    view_->resize(120, 90);
    paintRed_ = true;
    EXPECT_EQ(view_->grab().toImage().pixel(110, 85), background.rgb());  // beyond the drawing
    EXPECT_EQ(view_->grab().toImage().pixel(50, 40), qRgb(255, 0, 0));
}

TEST_F(ImageViewTest, TheCursorTheProcedureChoosesLastsOneMouseMessage) {
    QTest::mouseMove(view_, QPoint(20, 20));
    EXPECT_EQ(view_->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(view_, QPoint(30, 20));
    EXPECT_EQ(view_->cursor().shape(), Qt::SizeHorCursor);
    // At x 70 no shape is set, so seeing the arrow here shows the earlier choice did not carry
    // over.
    QTest::mouseMove(view_, QPoint(70, 20));
    EXPECT_EQ(view_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ImageViewTest, AReleaseOutsideTheViewStillReachesIt) {
    QTest::mousePress(view_, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The release is past the view's right and top edges, and the message still carries those
    // coordinates unclipped.
    QTest::mouseRelease(view_, Qt::LeftButton, Qt::NoModifier, QPoint(150, -5));
    const ViewMessage& last = received_.back();
    EXPECT_EQ(last.kind, ViewMessage::LeftButtonUp);
    EXPECT_EQ(last.x, 150);
    EXPECT_EQ(last.y, -5);
}

}  // namespace
