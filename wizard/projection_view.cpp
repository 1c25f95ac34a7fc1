#include "wizard/projection_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "wizard/page3.h"
#include "wizard/picture_view.h"
#include "wizard/plane_geometry.h"
#include "wizard/wizard_run.h"

namespace {

constexpr int kGridCheckBox = 1164;
constexpr int kGridRowStep = 24;  // 2 m along the road

// An arrow point: fx in elevenths of the lane width, fy in plane rows from the zone start.
struct ArrowPoint {
    double fx;
    int fy;
};

// Shaft from 26 to 52 rows, tip at 78 (further from the start).
constexpr ArrowPoint kAwayArrow[7] = {{5, 26}, {5, 52}, {4, 52}, {5.5, 78},
                                      {7, 52}, {6, 52}, {6, 26}};
// Shaft from 52 to 78 rows, tip at 26.
constexpr ArrowPoint kTowardsArrow[7] = {{5.5, 26}, {4, 52}, {5, 52}, {5, 78},
                                         {6, 78},   {6, 52}, {7, 52}};

// Maps plane points into the picture within one pass: a point on the matrix's horizon takes
// the result of the point before it, (0, 0) at the start of the pass.
class PassMapper {
public:
    explicit PassMapper(const double* matrix) : matrix_(matrix) {}
    QPoint Map(double x, double y) {
        MapThroughMatrix(matrix_, x, y, x_, y_);
        return QPoint(SaturatedInt(x_), SaturatedInt(y_));
    }

private:
    const double* matrix_;
    double x_ = 0;
    double y_ = 0;
};

}  // namespace

int SaturatedInt(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int ClampedPixel(double value, int last) {
    if (!(value >= 0)) {
        return 0;
    }
    return value >= last ? last : static_cast<int>(value);
}

Bitmap CreateProjectionBitmap(const uint8_t* pixels, int width) {
    // With whole lanes of 100 columns the rows need no padding to 4 bytes.
    if (pixels == nullptr || width <= 0 || Bitmap::Stride24(width) != 3 * width) {
        return Bitmap();
    }
    return Bitmap::FromPixels24(pixels, width, C_SCN_Page3::kPlaneRows);
}

std::vector<int> GridColumns(double metresPerColumn, int width) {
    std::vector<int> columns;
    if (!(metresPerColumn > 0)) {
        return columns;
    }
    const auto column = [metresPerColumn](double k) {
        const double at = 2 * k / metresPerColumn + 0.5;
        return at < INT_MAX ? static_cast<int>(at) : INT_MAX;
    };
    // Steps beyond 2^52 are no longer whole numbers in a double.
    constexpr double kLastExactStep = 4503599627370496.0;
    // The columns never decrease with k: column c is met when the first step that reaches it
    // lands on it. That step is estimated and then corrected, so coarse grids whose steps
    // share a column cost no more than fine ones.
    for (int c = 0; c < width; ++c) {
        double k = std::max(1.0, std::ceil((c - 0.5) * metresPerColumn / 2));
        if (k > kLastExactStep) {
            break;
        }
        while (k > 1 && column(k - 1) >= c) {
            --k;
        }
        while (column(k) < c) {
            ++k;
        }
        if (column(k) == c) {
            columns.push_back(c);
        }
    }
    return columns;
}

bool C_SCN_Page3::RenderProjection() {
    if (!groundPointsValid) {
        ForgetRender();
        return false;
    }
    const int lanes = SceneLanes();
    const size_t stride = static_cast<size_t>(Bitmap::Stride24(imageWidth));
    if (imageWidth <= 0 || imageHeight <= 0 ||
        imageCopy.size() < stride * static_cast<size_t>(imageHeight) || lanes < 1) {
        return false;
    }
    double imagePoints[8];
    double groundPoints[8];
    for (int k = 0; k < 4; ++k) {
        imagePoints[2 * k] = workImagePoints[k].x;
        imagePoints[2 * k + 1] = workImagePoints[k].y;
        groundPoints[2 * k] = workEarthPoints[k].x / 100.0;
        groundPoints[2 * k + 1] = workEarthPoints[k].y / 100.0;
    }
    const double leftEdge[4] = {
        double(g_scene.leftRoadEdge[0].x), double(g_scene.leftRoadEdge[0].y),
        double(g_scene.leftRoadEdge[1].x), double(g_scene.leftRoadEdge[1].y)};
    const double rightEdge[4] = {
        double(g_scene.rightRoadEdge[0].x), double(g_scene.rightRoadEdge[0].y),
        double(g_scene.rightRoadEdge[1].x), double(g_scene.rightRoadEdge[1].y)};
    // The transform is taken into the page only with the render that uses it, so that a render
    // failing on memory leaves the readout and the separators on the projection still shown.
    double toPlane[9];
    double toImage[9];
    double perColumn = 0.0;
    double perRow = 0.0;
    if (leftEdge[1] == leftEdge[3] ||
        !BuildProjectionTransform(imagePoints, groundPoints, leftEdge, rightEdge, imageWidth,
                                  imageHeight, lanes, toPlane, toImage, &perColumn, &perRow)) {
        return false;
    }

    // The new pixels and grid are made before anything of the last render goes.
    const int width = lanes * kColumnsPerLane;
    std::vector<uint8_t> pixels;
    std::vector<int> columns;
    try {
        pixels.resize(static_cast<size_t>(width) * kPlaneRows * 3);
        if (perColumn > 0.001) {
            columns = GridColumns(perColumn, width);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    // Nearest picture pixel by truncation; plane points beyond the picture take its border.
    const int maxX = imageWidth - 1;
    const int maxY = imageHeight - 1;
    double x = 0;
    double y = 0;
    uint8_t* out = pixels.data();
    for (int i = 0; i < kPlaneRows; ++i) {
        for (int j = 0; j < width; ++j, out += 3) {
            MapThroughMatrix(toImage, j, i, x, y);
            const int column = ClampedPixel(x, maxX);
            const int row = ClampedPixel(y, maxY);
            const uint8_t* in = imageCopy.data() + static_cast<size_t>(row) * stride + 3 * column;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }

    QPoint outlines[kMaxLanes][4];
    QPoint arrows[kMaxLanes][7];
    PassMapper map(toImage);
    double start = 0;
    for (int lane = 0; lane < lanes; ++lane) {
        const double w = laneWidths[lane];
        outlines[lane][0] = map.Map(start, 0);
        outlines[lane][1] = map.Map(start, kPlaneRows);
        outlines[lane][2] = map.Map(start + w, kPlaneRows);
        outlines[lane][3] = map.Map(start + w, 0);
        const ArrowPoint* arrow = g_scene.direction[lane] == 0 ? kAwayArrow : kTowardsArrow;
        for (int p = 0; p < 7; ++p) {
            const int across = static_cast<int>(arrow[p].fx * w / 11);
            arrows[lane][p] = map.Map(start + across, kPlaneRows - 1 - arrow[p].fy);
        }
        start += w;
    }

    Bitmap bitmap;
    try {
        bitmap = CreateProjectionBitmap(pixels.data(), width);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (bitmap.IsNull()) {
        return false;
    }
    std::copy(&outlines[0][0], &outlines[0][0] + lanes * 4, &laneOutlines[0][0]);
    std::copy(&arrows[0][0], &arrows[0][0] + lanes * 7, &laneArrows[0][0]);
    overlayLanes = lanes;
    projectionBitmap = std::move(bitmap);
    gridColumns = std::move(columns);
    std::copy(toPlane, toPlane + 9, imageToPlane);
    std::copy(toImage, toImage + 9, planeToImage);
    metresPerColumn = perColumn;
    metresPerRow = perRow;
    return true;
}

void C_SCN_Page3::BuildZoneOverlay() try {
    auto recording = std::make_unique<Recording>();
    {
        DrawingContext dc(&recording->Picture());
        const Pen outlinePen{PenStyle::Solid, 3, RGB(0, 255, 0)};
        const Pen arrowPen{PenStyle::Solid, 1, RGB(200, 0, 0)};
        dc.SelectBrush(Brush{RGB(255, 255, 0)});
        for (int lane = 0; lane < overlayLanes; ++lane) {
            const QPoint* corners = laneOutlines[lane];
            dc.SelectPen(outlinePen);
            dc.MoveTo(corners[0].x(), corners[0].y());
            for (int c : {1, 2, 3, 0}) {
                dc.LineTo(corners[c].x(), corners[c].y());
            }
            dc.SelectPen(arrowPen);
            dc.Polygon(laneArrows[lane], 7);
        }
    }
    overlay = std::move(recording);
} catch (const std::bad_alloc&) {
    // Out of memory keeps the last overlay: no exception may leave the page's event handlers.
}

void C_SCN_Page3::DrawWorkZoneView() {
    DrawingContext dc = DrawPictureView(*viewWindow, imageWidth, imageHeight);
    if (dc && overlay) {
        dc.Play(*overlay);
    }
}

void C_SCN_Page3::DrawProjectionView() {
    if (projectionBitmap.IsNull()) {
        return;
    }
    DrawingContext dc = viewWindow->GetDC();
    if (!dc) {
        return;
    }
    const int lanes = SceneLanes();
    const int width = lanes * kColumnsPerLane;
    // After a lane count change that could not be rendered the bitmap is of the old width.
    dc.CopyBitmap(0, 0, std::min(width, projectionBitmap.Image().width()), kPlaneRows,
                  projectionBitmap, 0, 0);

    if (pageWindow->IsChecked(kGridCheckBox)) {
        dc.SelectPen(Pen{PenStyle::Dot, 1, RGB(255, 255, 0)});
        dc.SetTransparentBackground(true);
        for (int row = kGridRowStep; row < kPlaneRows; row += kGridRowStep) {
            dc.MoveTo(0, row);
            dc.LineTo(width, row);
        }
        for (const int column : gridColumns) {
            dc.MoveTo(column, 0);
            dc.LineTo(column, kPlaneRows);
        }
    }

    dc.SelectPen(Pen{PenStyle::Solid, 3, RGB(0, 255, 0)});
    double separator = 0;
    for (int k = 1; k < lanes; ++k) {
        separator += laneWidths[k - 1];
        const int x = static_cast<int>(separator + 0.5);
        dc.MoveTo(x, 1);
        dc.LineTo(x, kPlaneRows - 2);
    }
}
