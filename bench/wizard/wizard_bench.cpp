// The result page on a 1920 x 1080 road of six lanes, started from its stored scene, in the
// projection view with the grid: each change is timed from the notification to the view's
// repainted pixels (ground points, render, overlay and paint). The picture's 24-bit copy is
// made once when the page opens and is not part of any change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/render/road_scene_renderer.h"
#include "wizard/page1.h"
#include "wizard/page3.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"

namespace {

// Identifiers of the controls on the result page that the benchmarks drive.
constexpr int kRollSlider = 1026;
constexpr int kProjectionRadio = 1021;
constexpr int kGridCheckBox = 1164;

// Counts the paints of the view, so that a change that repainted nothing shows as an error.
class PaintCounter : public QObject {
public:
    // Counts every Paint event of the watched view since the filter was installed.
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false lets the event through, so the view still paints normally.
        return false;
    }
};

// A global, because main installs it on the view and the benchmark functions read it.
PaintCounter g_paintCounter;

void CheckEveryChangePainted(benchmark::State& state, int paintsBefore) {
    // Each iteration makes one change, so the paint count must grow by exactly the number of
    // iterations.
    if (g_paintCounter.paints - paintsBefore != static_cast<int>(state.iterations())) {
        state.SkipWithError("a change did not repaint the view");
    }
    if (g_page3.projectionBitmap.IsNull()) {
        state.SkipWithError("nothing was rendered");
    }
}

// Renders frame 0 of a one-second, six-lane road, converts it to 32-bit RGB, and stores it with
// the scene and camera records. This runs once, before the page opens.
bool LoadRoad() {
    road_render::SceneConfig config;
    config.width = 1920;
    config.height = 1080;
    config.lanes = 6;
    config.duration = 1;
    config.meanGap = 0;
    std::string error;
    const auto renderer = road_render::RoadSceneRenderer::Create(config, error);
    if (!renderer) {
        std::fprintf(stderr, "cannot render the road: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> grey(renderer->FrameBytes());
    renderer->Render(0, grey.data());
    // Grey pixels take one byte, so the bytes per line equal the width.
    const QImage frame(grey.data(), config.width, config.height, config.width,
                       QImage::Format_Grayscale8);
    g_imageBitmap = Bitmap(frame.convertToFormat(QImage::Format_RGB32));
    g_scene = renderer->Geometry().scene;
    g_camera = renderer->Geometry().cameraRecord;
    g_calibrationMode = 0;  // camera parameters: the roll is offered
    return true;
}

void BM_RollChange(benchmark::State& state) {
    auto* slider = g_page3.pageWindow->ItemAs<QSlider>(kRollSlider);
    int position = g_page3.rollPosition;
    const int paintsBefore = g_paintCounter.paints;
    for (auto _ : state) {
        // Alternating 50 and 51 makes every setValue a real change, since setting the current
        // value again would change nothing.
        position = position == 50 ? 51 : 50;
        slider->setValue(position);
    }
    CheckEveryChangePainted(state, paintsBefore);
}

void SendMouse(QWidget* view, QEvent::Type type, int x, int y) {
    const QPointF at(x, y);
    // Move events carry no changed button but still report the left button as held, so they count
    // as a drag.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, view->mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

void BM_SeparatorMove(benchmark::State& state) {
    QWidget* view = g_page3.viewWindow;
    // The x of the first lane width is used as the starting column of the drag, with the press at
    // row 144.
    const int start = static_cast<int>(g_page3.laneWidths[0]);
    SendMouse(view, QEvent::MouseButtonPress, start, 144);
    int x = start;
    const int paintsBefore = g_paintCounter.paints;
    for (auto _ : state) {
        // Moves alternate between two columns one pixel apart, so each move changes the
        // separator's position.
        x = x == start ? start + 1 : start;
        SendMouse(view, QEvent::MouseMove, x, 144);
    }
    CheckEveryChangePainted(state, paintsBefore);
    // The release comes after the check, so it and any repaint it causes are not counted.
    SendMouse(view, QEvent::MouseButtonRelease, x, 144);
}

}  // namespace

int main(int argc, char** argv) {
    // Without a display set, Qt renders offscreen, so the benchmark runs headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!LoadRoad()) {
        return 1;
    }
    for (auto* bench : {benchmark::RegisterBenchmark("BM_RollChange", BM_RollChange),
                        benchmark::RegisterBenchmark("BM_SeparatorMove", BM_SeparatorMove)}) {
        // Millisecond units, 15 repetitions, and only the aggregate statistics are reported.
        bench->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
    }

    const SheetPage pages[] = {{&kDialog105, &C_SCN_Page3::DialogProc}};
    WizardSheet sheet(nullptr, pages);
    // The zero-delay timer fires once the sheet's event loop is running and the page exists. The
    // two clicks select the projection view and the grid. processEvents flushes the repaints they
    // cause before the counter is installed. reject then closes the sheet so that Run returns.
    QTimer::singleShot(0, &sheet, [&sheet] {
        g_page3.pageWindow->ItemAs<QRadioButton>(kProjectionRadio)->click();
        g_page3.pageWindow->ItemAs<QCheckBox>(kGridCheckBox)->click();
        QApplication::processEvents();
        g_page3.viewWindow->installEventFilter(&g_paintCounter);
        benchmark::RunSpecifiedBenchmarks();
        sheet.reject();
    });
    sheet.Run();
    benchmark::Shutdown();
    // The bitmap is released before the application object goes out of scope.
    g_imageBitmap = Bitmap();
    return 0;
}
