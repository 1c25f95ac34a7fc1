// The marking result page: the work zone drawn over the picture or as its rectified top view,
// lane widths set by dragging the separators between lanes and, in camera-parameter mode, the
// camera roll set with a slider. Finish writes the lane shares and the reference pairs.
#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/affixment.h"
#include "wizard/platform/bitmap.h"
#include "wizard/platform/dialog_window.h"
#include "wizard/platform/drawing_context.h"
#include "wizard/platform/image_view.h"
#include "wizard/platform/wizard_sheet.h"

class C_SCN_Page3 {
public:
    static constexpr int kMaxLanes = 6;
    static constexpr int kColumnsPerLane = 100;
    static constexpr int kPlaneRows = 288;  // 12 per metre; the last is the zone start

    virtual ~C_SCN_Page3() = default;

    static bool DialogProc(DialogWindow& dialog, const DialogMessage& message);

    // The drawing side (projection_view.cpp). The page renders and then rebuilds the overlay
    // on activation, on a roll change and on each accepted separator move.

    // Rebuilds the projection, the lane outlines and the arrows from the working pairs, the
    // road edges and the lane widths. False when there is nothing to render from: invalid
    // working ground points forget the last render, since a zone of earlier values must not
    // pass for the current one; any other failure, lack of memory among them, changes nothing.
    bool RenderProjection();
    // Records the outlines and arrows of the last successful render for the work-zone view.
    void BuildZoneOverlay();
    void DrawProjectionView();
    void DrawWorkZoneView();

    DialogWindow* pageWindow = nullptr;
    WizardSheet* sheetWindow = nullptr;
    ImageView* viewWindow = nullptr;
    std::unique_ptr<Recording> overlay;      // null before the first build
    int32_t overlayLanes = 0;                // lanes held in laneOutlines and laneArrows
    QPoint laneOutlines[kMaxLanes][4] = {};  // per lane, the zone's corners in picture pixels
    QPoint laneArrows[kMaxLanes][7] = {};    // per lane, the direction arrow in picture pixels
    Bitmap projectionBitmap;       // (lanes x 100) x 288; null before the first successful render
    std::vector<int> gridColumns;  // the 2 m grid's columns across the road, of the same render
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    std::vector<uint8_t> imageCopy;  // the picture in 24-bit rows, blue first, padded to 4
    double metresPerColumn = 0.0;
    double metresPerRow = 0.0;
    double vanishingX = 0.0;  // crossing of the road edges in the picture
    double vanishingY = 0.0;
    AffixmentPoint workImagePoints[4] = {};  // pixels
    AffixmentPoint workEarthPoints[4] = {};  // centimetres
    int32_t rollPosition = 0;                // slider position acted on last, 0..100
    double laneWidths[kMaxLanes] = {};       // projection columns; they sum to lanes x 100
    double imageToPlane[9] = {};
    double planeToImage[9] = {};
    int32_t dragging = 0;
    int32_t showProjection = 0;  // 0 work zone, 1 projection
    // Whether the last search found the road edges' crossing point: parallel edges would aim
    // the camera at a stale one.
    bool vanishingFound = false;
    // Whether all four working ground points hold: camera-parameter mode marks points that the
    // camera model cannot place within int16 centimetres, which are never rendered or stored.
    bool groundPointsValid = false;

private:
    void OnInitDialog(DialogWindow& dialog);
    void SizeView();
    void OnNotify(const DialogMessage& message);
    void OnActivate();
    void OnFinish();
    void OnRollChanged();
    void ViewProc(const ViewMessage& message);
    void OnViewMouseMove(int x, int y);
    // The separator k (1 .. lanes - 1) within 10 columns of the view position, else 0; px, py
    // is the position on the projection plane.
    int HitSeparator(int x, int y, double& px, double& py) const;
    // Drops the projection, its transform, the outlines and the overlay: the work-zone view
    // shows the picture alone and the projection view and its readout stay empty.
    void ForgetRender();
    void ComputeGroundPoints();
    void EstimateRoll();
    void LaneWidthsFromShares();
    double Roll() const;
    void ShowRoll();
    void Rerender();
};

// The lanes of the scene as the page's arrays can hold them.
int SceneLanes();

extern C_SCN_Page3 g_page3;
