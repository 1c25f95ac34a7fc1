// The marking result page driven as an operator would, in a sheet that holds it alone or after
// the work-zone page.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <functional>

#include "engine/affixment.h"

class WizardSheet;
class QWidget;
class QWindow;

// The calibration modes of g_calibrationMode.
inline constexpr int kCameraMode = 0;
inline constexpr int kReferenceMode = 1;

inline constexpr int kResultView = 1057;
inline constexpr int kWorkZoneRadio = 1019;
inline constexpr int kProjectionRadio = 1021;
inline constexpr int kGridCheckBox = 1164;
inline constexpr int kCursorReadout = 1165;
inline constexpr int kRollSlider = 1026;
inline constexpr int kRollText = 1027;

class ResultPage {
public:
    explicit ResultPage(WizardSheet& sheet) : sheet_(sheet) {}

    // A control of the page 3 (ids repeat across pages).
    QWidget* Item(int id) const;
    QWidget* View() const { return Item(kResultView); }
    QString Text(int id) const;
    bool Active() const;

    void Click(int id);
    void PressButton(const char* name);
    // The mouse at a view position: the events enter at the sheet's window and go to the
    // widget on top there, as a real mouse's do.
    void MoveTo(int x, int y);
    // The mouse onto the middle of a control of the page, in the same way.
    void MoveOver(int id);
    void PressAt(int x, int y);
    void ReleaseAt(int x, int y);
    // Holds the button on (fromX, y) and moves to toX in steps of the given size.
    void Drag(int fromX, int toX, int y, int step);
    QImage GrabView() const;
    WizardSheet& Sheet() { return sheet_; }

private:
    QWindow* Window() const;
    // A position of a widget of the sheet in its window.
    QPoint InWindow(const QWidget* widget, QPoint at) const;

    WizardSheet& sheet_;
};

// Runs a sheet of the result page alone on the picture, with g_scene, g_camera and the
// calibration mode set first; the script runs once the sheet shows. Answers the sheet's result.
int RunResultPage(const QImage& picture, const AffixmentScene& scene, const AffixmentCamera& camera,
                  int calibrationMode, const std::function<void(ResultPage&)>& script);

// The same with the work-zone page first: the script starts on page 2.
int RunWorkZoneAndResultPages(const QImage& picture, const AffixmentScene& scene,
                              const AffixmentCamera& camera, int calibrationMode,
                              const std::function<void(ResultPage&)>& script);
