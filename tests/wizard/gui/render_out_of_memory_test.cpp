// Out of memory on the result page: a render or overlay that cannot get its memory fails, the last
// projection, grid, outlines and overlay stay, and no exception leaves the page.
#include <gtest/gtest.h>

#include <QPainter>
#include <QtTest/QTest>
#include <vector>

#include "allocation_outcome.h"
#include "failing_heap.h"
#include "gui_test_support.h"
#include "rendered_road.h"
#include "result_page_driver.h"
#include "wizard/page3.h"
#include "wizard/platform/wizard_sheet.h"

namespace {

// Larger than the page's event machinery asks for at once, smaller than a picture or projection.
constexpr size_t kPictureSized = 64 * 1024;

// Everything a render or an overlay build leaves for the views, and the transform that the
// readout and the separators read.
struct LastRender {
    QImage projection;
    std::vector<double> transform;
    std::vector<int> grid;
    std::vector<QPoint> outlines;
    std::vector<QPoint> arrows;
    const Recording* overlay;
    QImage overlayPicture;

    static LastRender Of(const C_SCN_Page3& page) {
        QImage played(400, 300, QImage::Format_RGB32);
        played.fill(Qt::black);
        QPainter(&played).drawPicture(0, 0, page.overlay->Picture());
        std::vector<double> transform(page.imageToPlane, page.imageToPlane + 9);
        transform.insert(transform.end(), page.planeToImage, page.planeToImage + 9);
        transform.push_back(page.metresPerColumn);
        transform.push_back(page.metresPerRow);
        return {page.projectionBitmap.Image(),
                transform,
                page.gridColumns,
                {&page.laneOutlines[0][0], &page.laneOutlines[0][0] + 4 * page.overlayLanes},
                {&page.laneArrows[0][0], &page.laneArrows[0][0] + 7 * page.overlayLanes},
                page.overlay.get(),
                played};
    }
};

void ExpectSame(const LastRender& now, const LastRender& before) {
    EXPECT_EQ(now.projection, before.projection);
    EXPECT_EQ(now.transform, before.transform);
    EXPECT_EQ(now.grid, before.grid);
    EXPECT_EQ(now.outlines, before.outlines);
    EXPECT_EQ(now.arrows, before.arrows);
    EXPECT_EQ(now.overlayPicture, before.overlayPicture);
}

// Runs f on the failing heap, then lets the heap work again so that a failure can be reported.
// True when an exception left f.
template <typename F>
bool Throws(F f) {
    bool thrown = false;
    try {
        f();
    } catch (...) {
        thrown = true;
    }
    StopFailingAllocations();
    return thrown;
}

class RenderOutOfMemoryTest : public GuiTest {
protected:
    void TearDown() override {
        StopFailingAllocations();
        GuiTest::TearDown();
    }
    const RenderedRoad road_ = RenderRoad(400, 300, 3);
};

TEST_F(RenderOutOfMemoryTest, EachFailingAllocationOfARenderKeepsTheLastOne) {
    RunResultPage(road_.picture, road_.scene, road_.camera, kReferenceMode, [](ResultPage& page) {
        ASSERT_FALSE(g_page3.projectionBitmap.IsNull());
        ASSERT_FALSE(g_page3.gridColumns.empty());
        const LastRender before = LastRender::Of(g_page3);
        // Other widths: a render that got through would change the outlines.
        g_page3.laneWidths[0] += 30;
        g_page3.laneWidths[1] -= 30;
        long failing = 0;
        for (;; ++failing) {
            SCOPED_TRACE(failing);
            FailAllocationAfter(failing);
            bool rendered = false;
            EXPECT_FALSE(Throws([&] { rendered = g_page3.RenderProjection(); }));
            if (rendered) {
                break;
            }
            ASSERT_TRUE(FailedForWantOfMemory());
            ExpectSame(LastRender::Of(g_page3), before);
        }
        // The pixels, the grid's columns as they grow and the bitmap.
        EXPECT_GE(failing, 3);
        EXPECT_NE(LastRender::Of(g_page3).outlines, before.outlines);

        const LastRender rendered = LastRender::Of(g_page3);
        g_page3.laneWidths[0] -= 30;
        g_page3.laneWidths[1] += 30;
        ASSERT_TRUE(g_page3.RenderProjection());
        FailAllocationAfter(0);
        EXPECT_FALSE(Throws([] { g_page3.BuildZoneOverlay(); }));
        EXPECT_EQ(g_page3.overlay.get(), rendered.overlay);
        EXPECT_EQ(LastRender::Of(g_page3).overlayPicture, rendered.overlayPicture);
        page.PressButton("cancel");
    });
}

// Through the page's own event handlers: the roll moved while no projection fits in memory.
TEST_F(RenderOutOfMemoryTest, ARollThatCannotRenderKeepsTheLastProjectionAndTheNextOneRenders) {
    RunResultPage(road_.picture, road_.scene, road_.camera, kCameraMode, [](ResultPage& page) {
        page.Click(kProjectionRadio);
        page.Click(kGridCheckBox);
        QWidget* slider = page.Item(kRollSlider);
        const LastRender before = LastRender::Of(g_page3);
        FailAllocationsFrom(kPictureSized);
        QTest::keyClick(slider, Qt::Key_End);
        StopFailingAllocations();
        EXPECT_EQ(g_page3.rollPosition, 100);  // the roll itself was taken
        ExpectSame(LastRender::Of(g_page3), before);
        EXPECT_EQ(page.GrabView().pixel(30, 30), before.projection.pixel(30, 30));

        QTest::keyClick(slider, Qt::Key_Home);
        EXPECT_NE(g_page3.projectionBitmap.Image(), before.projection);
        EXPECT_NE(LastRender::Of(g_page3).outlines, before.outlines);
        page.PressButton("cancel");
    });
}

// A picture too large to copy when the page opens: the page works, but nothing is ever rendered.
TEST_F(RenderOutOfMemoryTest, APictureThatCannotBeCopiedLeavesThePageWithoutAProjection) {
    FailAllocationsFrom(kPictureSized);
    EXPECT_EQ(RunResultPage(road_.picture, road_.scene, road_.camera, kReferenceMode,
                            [](ResultPage& page) {
                                EXPECT_TRUE(g_page3.imageCopy.empty());
                                EXPECT_TRUE(g_page3.projectionBitmap.IsNull());
                                EXPECT_EQ(g_page3.overlayLanes, 0);
                                page.Click(kProjectionRadio);
                                page.Drag(99, 120, 150, 3);
                                EXPECT_TRUE(g_page3.projectionBitmap.IsNull());
                                page.PressButton("finish");
                            }),
              WizardSheet::kFinished);
    StopFailingAllocations();
}

}  // namespace
