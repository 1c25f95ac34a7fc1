/*
 * Drives the wizard's result page from tests. RunSheet puts the picture, scene, camera and mode
 * into the globals the pages read, then opens a WizardSheet with one or two pages. Once the modal
 * sheet shows, it hands the sheet to the script through a ResultPage. ResultPage finds controls
 * through `g_page3.pageWindow` and sends mouse input to the sheet's window, with points mapped
 * from the view or control into sheet coordinates.
 */
#include "result_page_driver.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QtTest/QTest>

#include "gui_test_support.h"
#include "wizard/page1.h"
#include "wizard/page2.h"
#include "wizard/page3.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"

namespace {

const SheetPage kResultPageOnly[] = {{&kDialog105, &C_SCN_Page3::DialogProc}};
const SheetPage kWorkZoneAndResult[] = {{&kDialog103, &C_SCN_Page2::DialogProc},
                                        {&kDialog105, &C_SCN_Page3::DialogProc}};

// Returns what `sheet.Run()` returns. The global bitmap is cleared afterwards, so no picture
// carries over into the next run.
int RunSheet(std::span<const SheetPage> pages, const QImage& picture, const AffixmentScene& scene,
             const AffixmentCamera& camera, int calibrationMode,
             const std::function<void(ResultPage&)>& script) {
    g_scene = scene;
    g_camera = camera;
    g_calibrationMode = calibrationMode;
    g_imageBitmap = Bitmap(picture);
    int result;
    {
        WizardSheet sheet(nullptr, pages);
        WhenModalShown([&](QWidget&) {
            ResultPage page(sheet);
            script(page);
            // If the script left the sheet open, it is rejected here so that Run can return.
            if (sheet.isVisible()) {
                sheet.reject();
            }
        });
        result = sheet.Run();
    }
    g_imageBitmap = Bitmap();
    return result;
}

}  // namespace

// Null until page 3 has a window.
QWidget* ResultPage::Item(int id) const {
    return g_page3.pageWindow != nullptr ? g_page3.pageWindow->Item(id) : nullptr;
}

QString ResultPage::Text(int id) const {
    auto* label = qobject_cast<QLabel*>(Item(id));
    return label != nullptr ? label->text() : QString();
}

// The null check keeps an empty active page from matching a page window that is also null.
bool ResultPage::Active() const {
    return sheet_.ActivePage() != nullptr && sheet_.ActivePage() == g_page3.pageWindow;
}

void ResultPage::Click(int id) {
    QTest::mouseClick(Item(id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    Settle();
}

// Settling before and after the click lets pending events finish first and lets the page's
// reaction finish before the script checks anything.
void ResultPage::PressButton(const char* name) {
    Settle();
    QTest::mouseClick(sheet_.findChild<QPushButton*>(name), Qt::LeftButton);
    Settle();
}

QWindow* ResultPage::Window() const {
    return sheet_.windowHandle();
}

QPoint ResultPage::InWindow(const QWidget* widget, QPoint at) const {
    return widget->mapTo(&sheet_, at);
}

// Mouse events go to the sheet's QWindow rather than the widget, with the view-relative point
// mapped into sheet coordinates.
void ResultPage::MoveTo(int x, int y) {
    QTest::mouseMove(Window(), InWindow(View(), QPoint(x, y)));
}

void ResultPage::MoveOver(int id) {
    QTest::mouseMove(Window(), InWindow(Item(id), Item(id)->rect().center()));
}

void ResultPage::PressAt(int x, int y) {
    QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(View(), QPoint(x, y)));
}

void ResultPage::ReleaseAt(int x, int y) {
    QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, InWindow(View(), QPoint(x, y)));
}

// Moves in `step`-pixel moves, and the last move is cut to land on `toX`. From 99 to 120 with step
// 3, the moves are 102, 105, …, 120, then the release.
void ResultPage::Drag(int fromX, int toX, int y, int step) {
    PressAt(fromX, y);
    int x = fromX;
    while (x != toX) {
        x = toX > x ? std::min(x + step, toX) : std::max(x - step, toX);
        MoveTo(x, y);
    }
    ReleaseAt(toX, y);
}

// Converted to RGB32 so its pixels compare directly with the RGB32 images and `qRgb` colours in
// the tests.
QImage ResultPage::GrabView() const {
    return View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int RunResultPage(const QImage& picture, const AffixmentScene& scene, const AffixmentCamera& camera,
                  int calibrationMode, const std::function<void(ResultPage&)>& script) {
    return RunSheet(kResultPageOnly, picture, scene, camera, calibrationMode, script);
}

int RunWorkZoneAndResultPages(const QImage& picture, const AffixmentScene& scene,
                              const AffixmentCamera& camera, int calibrationMode,
                              const std::function<void(ResultPage&)>& script) {
    return RunSheet(kWorkZoneAndResult, picture, scene, camera, calibrationMode, script);
}
