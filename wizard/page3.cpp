/*
 * Runs the last page. It turns the road edges into four ground points in camera mode, draws the
 * work zone either over the picture or as a projected plane, and lets the user drag lane
 * separators to set the lane widths. Each activation loads working points from g_scene, estimates
 * a roll from the stored reference pairs and the vanishing point of the two edges, and renders.
 * The roll slider then recomputes the ground points and renders again. On Finish the lane widths,
 * held in plane columns, go back to g_scene as whole-percent shares, and in camera mode so do the
 * working points, but only when they are valid.
 */
#include "wizard/page3.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/calibration/calibration_solver.h"
#include "wizard/camera_model.h"
#include "wizard/help_tip.h"
#include "wizard/page1.h"
#include "wizard/picture_view.h"
#include "wizard/plane_geometry.h"
#include "wizard/platform/message_box.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"

C_SCN_Page3 g_page3;

namespace {

// Must match the value page 1 uses for reference mode.
constexpr int32_t kReferencePointMode = 1;  // of g_calibrationMode

constexpr int kView = 1057;
constexpr int kWorkZoneRadio = 1019;
constexpr int kProjectionRadio = 1021;
constexpr int kGridCheckBox = 1164;
constexpr int kReadout = 1165;
constexpr int kRollCaption = 1025;
constexpr int kRollTrackbar = 1026;
constexpr int kRollText = 1027;

constexpr int kReadoutOffset = 292;  // below the view's top, in page pixels
constexpr int kRollCentre = 50;      // slider position of roll 0
// One slider step is 1/250 radian, so positions 0 to 100 span a roll of -0.2 to 0.2.
constexpr double kStepsPerRadian = 250;
constexpr double kMaxRoll = 0.2;
// Degrees in one radian, 180 divided by pi.
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHitColumns = 10;  // a separator is hit this close
// The narrowest a drag may leave either lane beside a separator, in plane columns.
constexpr double kMinLaneColumns = 20;
constexpr int kStringBadPoints = 9;
constexpr int kStringHelp = 107;
const char* const kCaption = "ZONEMARK";

// Metres to int16 centimetres as the file stores them (+0.5, then toward zero). False for a
// distance whose centimetres would wrap, and for one that is not a number at all.
bool ToCentimetres(double metres, int16_t& centimetres) {
    const double value = metres * 100 + 0.5;
    // The bounds admit every value whose truncation lands in -32768 to 32767, and the negated test
    // rejects NaN. Example: 1.234 m gives 123.9, stored as 123, and -1.234 m gives -122.9, stored
    // as -122.
    if (!(value > -32769.0 && value < 32768.0)) {
        return false;
    }
    centimetres = static_cast<int16_t>(static_cast<int>(value));
    return true;
}

// True only for at least one lane whose shares each lie in 0 to 100 and sum to exactly 100.
// Example: 33, 33, 34 passes; 50, 60 fails.
bool SharesUsable(const uint32_t shares[], int lanes) {
    uint32_t sum = 0;
    for (int i = 0; i < lanes; ++i) {
        // Each share is checked before it is added, so the sum cannot wrap.
        if (shares[i] > 100) {
            return false;
        }
        sum += shares[i];
    }
    return lanes > 0 && sum == 100;
}

// The ground point (metres) of a picture point for the run's camera, aimed at (vx, vy).
bool CameraGroundPoint(double x, double y, double vx, double vy, int32_t width, int32_t height,
                       double roll, double& X, double& Y) {
    // The cell sizes are divided by 1000 and the two pixel counts are cast to int32 before the
    // projection.
    return ProjectImagePointToGround(
        x, y, vx, vy, width, height, g_camera.cameraHeight, g_camera.focus,
        static_cast<int32_t>(g_camera.effectivePixelsWidth),
        static_cast<int32_t>(g_camera.effectivePixelsHeight), g_camera.cellWidth / 1000,
        g_camera.cellHeight / 1000, roll, &X, &Y);
}

}  // namespace

// Example: a scene with 9 lanes counts as 6.
int SceneLanes() {
    // Page 2 admits 1..6 lanes; the page's arrays hold six.
    return static_cast<int>(std::min<uint32_t>(g_scene.lanes, C_SCN_Page3::kMaxLanes));
}

bool C_SCN_Page3::DialogProc(DialogWindow& dialog, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::InitDialog:
            g_page3.OnInitDialog(dialog);
            return true;
        case DialogMessage::Notify:
            g_page3.OnNotify(message);
            return true;
        case DialogMessage::Command:
            switch (message.controlId) {
                case kWorkZoneRadio:
                case kProjectionRadio: {
                    // Either radio sets the view mode, resizes the view to match, enables the grid
                    // box only for the projection and repaints at once.
                    const bool projection = message.controlId == kProjectionRadio;
                    g_page3.showProjection = projection ? 1 : 0;
                    g_page3.SizeView();
                    dialog.EnableItem(kGridCheckBox, projection);
                    g_page3.viewWindow->RedrawNow();
                    return true;
                }
                case kGridCheckBox:
                    g_page3.viewWindow->RedrawNow();
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

void C_SCN_Page3::OnInitDialog(DialogWindow& dialog) {
    pageWindow = &dialog;
    // The picture view is the default each time the page is initialised.
    showProjection = 0;
    sheetWindow = dynamic_cast<WizardSheet*>(dialog.window());
    viewWindow = dialog.ItemAs<ImageView>(kView);
    viewWindow->SetViewProc([this](const ViewMessage& message) { ViewProc(message); });

    int32_t width = 0;
    int32_t height = 0;
    // When the size cannot be read, the previous width and height stay.
    if (g_imageBitmap.GetSize(width, height)) {
        imageWidth = width;
        imageHeight = height;
    }
    // A picture too large to copy leaves no copy, and every render then fails.
    std::vector<uint8_t>().swap(imageCopy);
    // The swap frees an earlier run's copy before the new copy is allocated, and a bad_alloc
    // leaves the copy empty.
    try {
        imageCopy = g_imageBitmap.CopyPixels24();
    } catch (const std::bad_alloc&) {
        imageCopy.clear();
    }

    // Nothing of an earlier run is shown before this run's first render.
    ForgetRender();

    SizeView();
    dialog.SetChecked(kWorkZoneRadio, true);
    dialog.SetChecked(kProjectionRadio, false);
    dialog.EnableItem(kGridCheckBox, false);

    const QRect view = dialog.ItemRect(kView);
    // The readout sits kReadoutOffset pixels below the view's top, at a fixed size of 150 by 20.
    dialog.MoveItem(kReadout, view.left(), view.top() + kReadoutOffset, 150, 20);

    // The position is taken first, so the slider's own notification finds nothing to do.
    rollPosition = kRollCentre;
    dialog.SetTrackbarRange(kRollTrackbar, 0, 100);
    dialog.SetTrackbarPosition(kRollTrackbar, kRollCentre);
    // The roll text starts at 0 degrees, matching the centre position.
    dialog.SetItemUInt(kRollText, 0);
}

void C_SCN_Page3::SizeView() {
    // The projection view is kColumnsPerLane columns per lane wide and kPlaneRows tall, while the
    // picture view takes the size PictureViewSize gives. Only the size changes; the top-left
    // corner stays.
    const QRect view = pageWindow->ItemRect(kView);
    if (showProjection == 1) {
        pageWindow->MoveItem(kView, view.left(), view.top(), SceneLanes() * kColumnsPerLane,
                             kPlaneRows);
    } else {
        const QSize size = PictureViewSize(imageWidth, imageHeight);
        pageWindow->MoveItem(kView, view.left(), view.top(), size.width(), size.height());
    }
}

void C_SCN_Page3::OnNotify(const DialogMessage& message) {
    switch (message.code) {
        case Notification::SetActive:
            OnActivate();
            break;
        case Notification::WizFinish:
            OnFinish();
            break;
        case Notification::Help:
            ShowHelpTipAtCursor(pageWindow, LoadString(kStringHelp));
            break;
        case Notification::CustomDraw:
            // The slider's custom-draw notices serve as its change notice, and OnRollChanged
            // ignores those whose position has not changed.
            if (message.controlId == kRollTrackbar) {
                OnRollChanged();
            }
            break;
        default:
            break;
    }
}

void C_SCN_Page3::OnActivate() {
    // A drag in progress does not survive leaving the page and coming back.
    dragging = 0;
    // Widths restart from the scene's shares on every activation, which drops drags not yet saved
    // by Finish.
    LaneWidthsFromShares();
    const bool cameraMode = g_calibrationMode != kReferencePointMode;
    // Reference mode uses the pairs page 1 stored and counts them as valid. The roll controls are
    // disabled there, since the slider affects no points in that mode.
    if (!cameraMode) {
        for (int k = 0; k < 4; ++k) {
            workImagePoints[k] = g_scene.image[k];
            workEarthPoints[k] = g_scene.earth[k];
        }
        groundPointsValid = true;
    } else {
        // Camera mode starts from the road edge ends, and their ground points come from the camera
        // model aimed at the edges' vanishing point.
        workImagePoints[0] = g_scene.leftRoadEdge[0];
        workImagePoints[1] = g_scene.leftRoadEdge[1];
        workImagePoints[2] = g_scene.rightRoadEdge[0];
        workImagePoints[3] = g_scene.rightRoadEdge[1];
        const int32_t edges[2][4] = {{g_scene.leftRoadEdge[0].x, g_scene.leftRoadEdge[0].y,
                                      g_scene.leftRoadEdge[1].x, g_scene.leftRoadEdge[1].y},
                                     {g_scene.rightRoadEdge[0].x, g_scene.rightRoadEdge[0].y,
                                      g_scene.rightRoadEdge[1].x, g_scene.rightRoadEdge[1].y}};
        // With no vanishing point, EstimateRoll gives roll 0 and ComputeGroundPoints marks the
        // points invalid.
        vanishingFound = FindVanishingPoint(edges, imageHeight, &vanishingX, &vanishingY);
        // EstimateRoll sets the slider position before ComputeGroundPoints reads Roll().
        EstimateRoll();
        ComputeGroundPoints();
    }
    for (const int id : {kRollCaption, kRollTrackbar, kRollText}) {
        pageWindow->EnableItem(id, cameraMode);
    }
    RenderProjection();
    BuildZoneOverlay();
    // Finish is offered even when the ground points are invalid; OnFinish refuses them then.
    sheetWindow->PostWizButtons(PSWIZB_BACK | PSWIZB_FINISH);
}

void C_SCN_Page3::LaneWidthsFromShares() {
    const int lanes = SceneLanes();
    // A share s of n lanes gives a width of s times n columns. Example: three lanes of 30, 30 and
    // 40 give 90, 90 and 120.
    if (SharesUsable(g_scene.laneWidth, lanes)) {
        for (int i = 0; i < lanes; ++i) {
            laneWidths[i] = static_cast<double>(g_scene.laneWidth[i]) * lanes;
        }
        return;
    }
    // Defaults whose shares round to 33, 33, 34 and 17, 16, 17, 16, 17, 17.
    static constexpr double kThree[] = {99, 99, 102};
    static constexpr double kSix[] = {102, 96, 102, 96, 102, 102};
    for (int i = 0; i < lanes; ++i) {
        // Any other lane count without usable shares gets equal widths of kColumnsPerLane.
        laneWidths[i] = lanes == 3   ? kThree[i]
                        : lanes == 6 ? kSix[i]
                                     : static_cast<double>(kColumnsPerLane);
    }
}

void C_SCN_Page3::OnFinish() {
    if (g_calibrationMode != kReferencePointMode) {
        // Wrapped or stale ground points would be saved as a plausible but wrong calibration.
        if (!groundPointsValid) {
            ShowMessageBox(pageWindow, LoadString(kStringBadPoints), QString::fromUtf8(kCaption));
            pageWindow->SetMessageResult(-1);
            return;
        }
        // Only valid points replace the scene's reference pairs.
        for (int k = 0; k < 4; ++k) {
            g_scene.image[k] = workImagePoints[k];
            g_scene.earth[k] = workEarthPoints[k];
        }
    }
    const int lanes = SceneLanes();
    // With no lanes the shares are left untouched.
    if (lanes > 0) {
        uint32_t sum = 0;
        // Every lane but the last is rounded to a whole percent, and the last takes the rest, so
        // the shares sum to 100. Example, were lanes times kColumnsPerLane 300: widths 90, 95 and
        // 115 give 30, then 31.67 rounded to 32, and 38 for the last.
        for (int i = 0; i < lanes - 1; ++i) {
            const double share = laneWidths[i] / (lanes * kColumnsPerLane) * 100;
            g_scene.laneWidth[i] = static_cast<uint32_t>(static_cast<int>(share + 0.5));
            sum += g_scene.laneWidth[i];
        }
        g_scene.laneWidth[lanes - 1] = 100 - sum;
    }
    // The sheet finishes on the answer 0; nothing further needs applying.
}

double C_SCN_Page3::Roll() const {
    // Example: position 75 gives (75 - 50) / 250 = 0.1 radian, shown as 5.7296 degrees.
    return (rollPosition - kRollCentre) / kStepsPerRadian;
}

void C_SCN_Page3::ShowRoll() {
    pageWindow->SetItemText(kRollText, QString::asprintf("%.4f", Roll() * kDegreesPerRadian));
}

void C_SCN_Page3::Rerender() {
    RenderProjection();
    BuildZoneOverlay();
    viewWindow->RedrawNow();
}

void C_SCN_Page3::OnRollChanged() {
    const int position = pageWindow->TrackbarPosition(kRollTrackbar);
    // Setting the slider from code raises a notice with an unchanged position, and it returns
    // here.
    if (position == rollPosition) {
        return;
    }
    rollPosition = position;
    ShowRoll();
    // A new roll moves the ground points of the road ends, and so the render changes too.
    ComputeGroundPoints();
    Rerender();
}

void C_SCN_Page3::ForgetRender() {
    overlay.reset();
    overlayLanes = 0;
    projectionBitmap = Bitmap();
    gridColumns.clear();
    // No separator is hit on the picture through a transform that is gone.
    std::fill(imageToPlane, imageToPlane + 9, 0.0);
    std::fill(planeToImage, planeToImage + 9, 0.0);
    metresPerColumn = 0.0;
    metresPerRow = 0.0;
    pageWindow->SetItemText(kReadout, QString());
}

void C_SCN_Page3::ComputeGroundPoints() {
    // The ground points are computed from the scene's road edge ends.
    const AffixmentPoint ends[4] = {g_scene.leftRoadEdge[0], g_scene.leftRoadEdge[1],
                                    g_scene.rightRoadEdge[0], g_scene.rightRoadEdge[1]};
    // Validity starts from the vanishing point, and any failed projection or centimetre conversion
    // clears it. A point that fails keeps its earlier value in workEarthPoints.
    groundPointsValid = vanishingFound;
    if (!vanishingFound) {
        return;
    }
    for (int k = 0; k < 4; ++k) {
        double X = 0;
        double Y = 0;
        AffixmentPoint ground{};
        if (CameraGroundPoint(ends[k].x, ends[k].y, vanishingX, vanishingY, imageWidth, imageHeight,
                              Roll(), X, Y) &&
            ToCentimetres(X, ground.x) && ToCentimetres(Y, ground.y)) {
            workEarthPoints[k] = ground;
        } else {
            groundPointsValid = false;
        }
    }
}

void C_SCN_Page3::EstimateRoll() {
    // The camera model at roll 0 maps the middle row to a line on the ground; the stored
    // reference pairs map that line back into the picture, turned by the roll they were made
    // with. Every comparison is written so that a NaN rejects.
    const auto estimate = [this]() -> double {
        const double w = imageWidth;
        const double h = imageHeight;
        // The two ends of the picture's middle row, at its left and right edges.
        const double p1x = 0, p1y = h * 0.5, p2x = w - 1, p2y = h * 0.5;
        double g1x, g1y, g2x, g2y;
        if (!vanishingFound ||
            !CameraGroundPoint(p1x, p1y, vanishingX, vanishingY, imageWidth, imageHeight, 0, g1x,
                               g1y) ||
            !CameraGroundPoint(p2x, p2y, vanishingX, vanishingY, imageWidth, imageHeight, 0, g2x,
                               g2y)) {
            return 0;
        }
        double image[8];
        double ground[8];
        for (int k = 0; k < 4; ++k) {
            image[2 * k] = g_scene.image[k].x;
            image[2 * k + 1] = g_scene.image[k].y;
            ground[2 * k] = g_scene.earth[k].x / 100.0;
            ground[2 * k + 1] = g_scene.earth[k].y / 100.0;
        }
        double H[9];
        double Hinv[9];
        double q1x, q1y, q2x, q2y;
        // The homography maps picture to ground, and its inverse takes the two ground points back
        // into the picture.
        if (!ComputeHomography4(image, ground, H) || !Invert3x3(H, Hinv) ||
            !MapThroughMatrix(Hinv, g1x, g1y, q1x, q1y) ||
            !MapThroughMatrix(Hinv, g2x, g2y, q2x, q2y)) {
            return 0;
        }
        const double a1 = 0, b1 = -(w - 1), c1 = (w - 1) * h * 0.5;
        const double a2 = q2y - q1y, b2 = q1x - q2x, c2 = q2x * q1y - q2y * q1x;
        const double D = b1 * a2 - a1 * b2;
        // Near-parallel lines, with |D| under 1e-8, have no crossing and so give no roll.
        if (!(std::fabs(D) >= 1e-8)) {
            return 0;
        }
        // The crossing of the two lines by Cramer's rule.
        const double x = (c1 * b2 - b1 * c2) / D;
        const double y = (a1 * c2 - c1 * a2) / D;
        // The mapped line must cross the middle row within one pixel of the picture's centre.
        if (!(std::fabs(x - w * 0.5) <= 1) || !(std::fabs(y - h * 0.5) <= 1)) {
            return 0;
        }
        // The signed angle between the two lines, from the determinant and the dot product of
        // their normals.
        const double angle = std::atan2(D, b1 * b2 + a1 * a2);
        // Angles beyond 0.21 radian are refused outright, and those between 0.2 and 0.21 are
        // clamped to the slider's end.
        if (!(std::fabs(angle) <= 0.21)) {
            return 0;
        }
        return std::clamp(angle, -kMaxRoll, kMaxRoll);
    };
    // Any failure gives angle 0, which puts the slider at its centre: (0 + 0.2) * 100 / 0.4 + 0.5
    // = 50.5, position 50.
    const double angle = estimate();
    // The position first: the slider notifies at once and must find nothing new.
    rollPosition = static_cast<int>((angle + kMaxRoll) * 100 / (2 * kMaxRoll) + 0.5);
    // Example: angle 0.1 gives 75.5, position 75, which Roll() turns back into 0.1; angle -0.2
    // gives position 0.
    pageWindow->SetTrackbarPosition(kRollTrackbar, rollPosition);
    ShowRoll();
}

void C_SCN_Page3::ViewProc(const ViewMessage& message) {
    double px = 0;
    double py = 0;
    switch (message.kind) {
        case ViewMessage::Paint:
            if (showProjection == 1) {
                DrawProjectionView();
            } else {
                DrawWorkZoneView();
            }
            break;
        case ViewMessage::MouseMove:
            OnViewMouseMove(message.x, message.y);
            break;
        case ViewMessage::LeftButtonDown:
            // A button press starts a drag only on a separator.
            if (HitSeparator(message.x, message.y, px, py) != 0) {
                viewWindow->SetCursorShape(ViewCursor::SizeWE);
                dragging = 1;
            }
            break;
        case ViewMessage::LeftButtonUp:
            // Releasing the button ends any drag wherever it happens, and the resize cursor is
            // kept only over a separator.
            if (HitSeparator(message.x, message.y, px, py) != 0) {
                viewWindow->SetCursorShape(ViewCursor::SizeWE);
            }
            dragging = 0;
            break;
        case ViewMessage::MouseLeave:
            pageWindow->SetItemText(kReadout, QString());
            // Leaving the view also ends a drag.
            dragging = 0;
            break;
    }
}

// Answers the index k, from 1 to lanes - 1, of the separator under the point, or 0 for none. The
// point itself is returned through px and py in plane columns and rows.
int C_SCN_Page3::HitSeparator(int x, int y, double& px, double& py) const {
    if (showProjection == 1) {
        // Separators are drawn, and so grabbed, only over a projection shown.
        if (projectionBitmap.IsNull()) {
            return 0;
        }
        px = x;
        py = y;
    } else if (!MapThroughMatrix(imageToPlane, x, y, px, py)) {
        return 0;
    }
    const int lanes = SceneLanes();
    // Points outside the plane's area, lanes times kColumnsPerLane by kPlaneRows, hit nothing.
    if (!(px >= 0 && px <= lanes * kColumnsPerLane && py >= 0 && py <= kPlaneRows)) {
        return 0;
    }
    double separator = 0;
    // Separator k lies at the sum of the first k widths. With widths 90, 95 and 115 the separators
    // sit at 90 and 185, so px 180 hits k 2 and px 100 hits none.
    for (int k = 1; k < lanes; ++k) {
        separator += laneWidths[k - 1];
        if (std::fabs(px - separator) < kHitColumns) {
            return k;
        }
    }
    return 0;
}

void C_SCN_Page3::OnViewMouseMove(int x, int y) {
    if (showProjection == 1) {
        // Metres only over a projection shown: without one there is no plane to measure.
        pageWindow->SetItemText(kReadout, projectionBitmap.IsNull()
                                              ? QString()
                                              : QString::asprintf("%f, %f", x * metresPerColumn,
                                                                  (kPlaneRows - y) * metresPerRow));
        // Asked for on each move over the projection, so that MouseLeave can clear the readout.
        viewWindow->TrackMouseLeave();
    }
    if (dragging == 1) {
        viewWindow->SetCursorShape(ViewCursor::SizeWE);
    }
    double px = 0;
    double py = 0;
    // During a drag the cursor must stay within kHitColumns of a separator; a move farther away is
    // ignored until it comes back.
    const int k = HitSeparator(x, y, px, py);
    if (k == 0) {
        return;
    }
    viewWindow->SetCursorShape(ViewCursor::SizeWE);
    if (dragging != 1) {
        return;
    }
    double separator = 0;
    for (int i = 0; i < k; ++i) {
        separator += laneWidths[i];
    }
    // The separator jumps to the cursor; the lanes on both sides share the change.
    const double shift = px - separator;
    const double left = laneWidths[k - 1] + shift;
    const double right = laneWidths[k] - shift;
    // A move that would leave either lane under kMinLaneColumns is ignored. Any move taken keeps
    // the sum of the widths unchanged.
    if (left < kMinLaneColumns || right < kMinLaneColumns) {
        return;
    }
    laneWidths[k - 1] = left;
    laneWidths[k] = right;
    // The new widths are rendered and painted at once.
    Rerender();
}
