/*
 * Runs the work-zone page, where the user clicks two road edges of two ends each on the picture
 * and picks the lane count and each lane's direction. While the page is shown the points live in
 * edgePoints, kept in the order NormalizeRoadEdges sets. They are written into g_scene only at
 * initialisation, when a loaded marking is reordered, and on Next, together with the lane count
 * and the directions. Back is always enabled; Next only once four points make two edges, neither
 * of them horizontal.
 */
#include "wizard/page2.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "wizard/help_tip.h"
#include "wizard/picture_view.h"
#include "wizard/platform/message_box.h"
#include "wizard/resources.h"
#include "wizard/wizard_run.h"

C_SCN_Page2 g_page2;

namespace {

constexpr int kView = 1018;
constexpr int kLaneCount = 1012;
constexpr int kReadout = 1128;
constexpr int kPrompt = 1168;
// One pair of direction radios per lane, index 0 being the first lane.
constexpr int kAwayRadios[6] = {1013, 1020, 1021, 1022, 1023, 1024};
constexpr int kTowardsRadios[6] = {1025, 1026, 1027, 1028, 1029, 1030};

constexpr int kMaxLanes = 6;
constexpr int kHitDistance = 4;  // a SHIFT click removes a point nearer than this on both axes
constexpr int kStringBadEdges = 10;
constexpr int kStringHelp = 106;
const char* const kCaption = "ZONEMARK";

// FromScene widens the scene's int16 coordinates to int32, and ToScene casts them back.
EdgePoint FromScene(const AffixmentPoint& point) {
    return EdgePoint{point.x, point.y};
}

AffixmentPoint ToScene(const EdgePoint& point) {
    return AffixmentPoint{static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
}

}  // namespace

bool C_SCN_Page2::DialogProc(DialogWindow& dialog, const DialogMessage& message) {
    switch (message.kind) {
        case DialogMessage::InitDialog:
            g_page2.OnInitDialog(dialog);
            return true;
        case DialogMessage::Notify:
            g_page2.OnNotify(message.code);
            return true;
        case DialogMessage::Command:
            if (message.controlId == kLaneCount) {
                g_page2.ApplyLaneCount();
                return true;
            }
            return false;
        default:
            return false;
    }
}

void C_SCN_Page2::OnInitDialog(DialogWindow& dialog) {
    pageWindow = &dialog;
    sheetWindow = dynamic_cast<WizardSheet*>(dialog.window());
    viewWindow = dialog.ItemAs<ImageView>(kView);
    viewWindow->SetViewProc([this](const ViewMessage& message) { ViewProc(message); });

    // A loaded lane count above six is taken as no marking at all: lanes is reset to 0 and no
    // points are held.
    if (g_scene.lanes > kMaxLanes) {
        g_scene.lanes = 0;
        pointCount = 0;
    } else if (g_scene.lanes == 0) {
        pointCount = 0;
    } else {
        pointCount = 4;
        edgePoints[0] = FromScene(g_scene.leftRoadEdge[0]);
        edgePoints[1] = FromScene(g_scene.leftRoadEdge[1]);
        edgePoints[2] = FromScene(g_scene.rightRoadEdge[0]);
        edgePoints[3] = FromScene(g_scene.rightRoadEdge[1]);
        NormalizeRoadEdges();
        g_scene.leftRoadEdge[0] = ToScene(edgePoints[0]);
        g_scene.leftRoadEdge[1] = ToScene(edgePoints[1]);
        g_scene.rightRoadEdge[0] = ToScene(edgePoints[2]);
        g_scene.rightRoadEdge[1] = ToScene(edgePoints[3]);
    }

    ReadPictureSize(imageWidth, imageHeight);
    LayOutPictureView(dialog, kView, kReadout, kPrompt, imageWidth, imageHeight);

    // Combo entries 1 to 6 sit at indexes 0 to 5, so the selection is lanes - 1; for example 4
    // lanes select index 3. No marking selects one lane.
    for (int lanes = 1; lanes <= kMaxLanes; ++lanes) {
        dialog.AddComboItem(kLaneCount, QString::number(lanes));
    }
    dialog.SetComboSelection(kLaneCount,
                             g_scene.lanes == 0 ? 0 : static_cast<int>(g_scene.lanes) - 1);
    dialog.SetComboReadOnly(kLaneCount);

    // All twelve radios start disabled, and ApplyLaneCount enables those of the lanes in use.
    for (int lane = 0; lane < kMaxLanes; ++lane) {
        dialog.EnableItem(kAwayRadios[lane], false);
        dialog.EnableItem(kTowardsRadios[lane], false);
    }
    ApplyLaneCount();
    ShowPrompt();
}

void C_SCN_Page2::ApplyLaneCount() {
    // The lane count comes from the combo, not from g_scene, so a new count shows at once. The
    // directions come from g_scene, where 0 means away.
    const int lanes = pageWindow->ComboSelection(kLaneCount) + 1;
    for (int lane = 0; lane < kMaxLanes; ++lane) {
        // Every check is cleared first, so that lanes no longer in use show no direction.
        pageWindow->SetChecked(kAwayRadios[lane], false);
        pageWindow->SetChecked(kTowardsRadios[lane], false);
    }
    for (int lane = 0; lane < kMaxLanes; ++lane) {
        const bool used = lane < lanes;
        pageWindow->EnableItem(kAwayRadios[lane], used);
        pageWindow->EnableItem(kTowardsRadios[lane], used);
        if (used) {
            // Any nonzero direction in the scene checks the towards radio. g_scene.direction
            // changes only on Next, so a change of lane count puts every lane's radios back to the
            // stored directions.
            pageWindow->SetChecked(
                g_scene.direction[lane] == 0 ? kAwayRadios[lane] : kTowardsRadios[lane], true);
        }
    }
}

void C_SCN_Page2::OnNotify(Notification code) {
    switch (code) {
        case Notification::SetActive: {
            // Each activation checks four held points again, so a bad set shows its message again
            // and keeps Next off.
            uint32_t flags = PSWIZB_BACK;
            if (pointCount == 4 && ValidateRoadEdges()) {
                flags = PSWIZB_BACK | PSWIZB_NEXT;
            }
            sheetWindow->PostWizButtons(flags);
            break;
        }
        case Notification::WizNext:
            // Next is enabled only with four valid points.
            g_scene.leftRoadEdge[0] = ToScene(edgePoints[0]);
            g_scene.leftRoadEdge[1] = ToScene(edgePoints[1]);
            g_scene.rightRoadEdge[0] = ToScene(edgePoints[2]);
            g_scene.rightRoadEdge[1] = ToScene(edgePoints[3]);
            // g_scene.lanes runs from 1 to 6, the combo index plus one. All six directions are
            // written, unused lanes included, with 1 meaning towards.
            g_scene.lanes = static_cast<uint32_t>(pageWindow->ComboSelection(kLaneCount) + 1);
            for (int lane = 0; lane < kMaxLanes; ++lane) {
                g_scene.direction[lane] = pageWindow->IsChecked(kTowardsRadios[lane]) ? 1 : 0;
            }
            break;
        case Notification::Help:
            ShowHelpTipAtCursor(pageWindow, LoadString(kStringHelp));
            break;
        default:
            break;
    }
}

void C_SCN_Page2::ViewProc(const ViewMessage& message) {
    switch (message.kind) {
        case ViewMessage::Paint:
            DrawView();
            break;
        case ViewMessage::MouseMove:
            OnViewMouseMove(message.x, message.y);
            break;
        case ViewMessage::LeftButtonDown:
            OnViewClick(message.keyFlags, message.x, message.y);
            break;
        case ViewMessage::MouseLeave:
            pageWindow->SetItemText(kReadout, QString());
            break;
        default:
            break;
    }
}

void C_SCN_Page2::OnViewClick(uint32_t keyFlags, int x, int y) {
    if (keyFlags & MK_SHIFT) {
        // Removal works only on complete edges: with one or three points, while an edge is half
        // drawn, SHIFT clicks are ignored.
        if (pointCount == 0 || pointCount % 2 != 0) {
            return;
        }
        for (int i = 0; i < pointCount; ++i) {
            // A point is hit within 3 pixels on both axes; a point at (200, 120) is hit from
            // anywhere in (197..203, 117..123).
            if (std::abs(x - edgePoints[i].x) < kHitDistance &&
                std::abs(y - edgePoints[i].y) < kHitDistance) {
                // The whole edge goes; the other one becomes the first.
                if (pointCount == 4 && i < 2) {
                    edgePoints[0] = edgePoints[2];
                    edgePoints[1] = edgePoints[3];
                }
                // Four points become two and two become none, and Next is withdrawn either way.
                pointCount -= 2;
                sheetWindow->PostWizButtons(PSWIZB_BACK);
                NormalizeRoadEdges();
                break;
            }
        }
    } else {
        if (pointCount == 4) {
            return;
        }
        // The new point fills the next slot, so the third and fourth points make the second edge.
        edgePoints[pointCount] = EdgePoint{x, y};
        ++pointCount;
        // Reordering runs after every added point. With four points the left/right swaps may
        // exchange ends between the two edges.
        NormalizeRoadEdges();
        // ValidateRoadEdges shows its own message when it refuses, and Next then stays off.
        if (pointCount == 4 && ValidateRoadEdges()) {
            sheetWindow->PostWizButtons(PSWIZB_BACK | PSWIZB_NEXT);
        }
    }
    ShowPrompt();
    viewWindow->Redraw();
}

void C_SCN_Page2::OnViewMouseMove(int x, int y) {
    // Only the upper bound is applied. With a 640-pixel-wide picture a cursor at x 700 gives
    // rubberX 640, while values below zero pass unchanged.
    rubberX = std::min(x, imageWidth);
    rubberY = std::min(y, imageHeight);
    // Only a half-drawn edge has a rubber band that needs redrawing.
    if (pointCount % 2 != 0) {
        viewWindow->Redraw();
    }
    ShowPixelReadout(*pageWindow, kReadout, *viewWindow, x, y);
}

void C_SCN_Page2::NormalizeRoadEdges() {
    if (pointCount == 0) {
        return;
    }
    // Lower end first (larger y, nearer the bottom of the picture).
    if (pointCount >= 2 && edgePoints[0].y < edgePoints[1].y) {
        std::swap(edgePoints[0], edgePoints[1]);
    }
    if (pointCount != 4) {
        return;
    }
    if (edgePoints[2].y < edgePoints[3].y) {
        std::swap(edgePoints[2], edgePoints[3]);
    }
    // Lower ends and upper ends are ordered separately, so crossing edges are split into a
    // left and a right one by end.
    if (edgePoints[0].x > edgePoints[2].x) {
        // Example: left lower end (500, 400) and right lower end (100, 420) are swapped, and the
        // upper ends are then compared on their own.
        std::swap(edgePoints[0], edgePoints[2]);
    }
    if (edgePoints[1].x > edgePoints[3].x) {
        std::swap(edgePoints[1], edgePoints[3]);
    }
}

bool C_SCN_Page2::ValidateRoadEdges() {
    // A horizontal edge has no direction along the road.
    if (edgePoints[0].y != edgePoints[1].y && edgePoints[2].y != edgePoints[3].y) {
        return true;
    }
    ShowMessageBox(pageWindow, LoadString(kStringBadEdges), QString::fromUtf8(kCaption));
    return false;
}

void C_SCN_Page2::ShowPrompt() {
    // The click prompt stays until four points are held.
    pageWindow->ShowItem(kPrompt, pointCount < 4);
}

void C_SCN_Page2::DrawView() {
    // When no drawing context is available, nothing is drawn over the picture.
    DrawingContext dc = DrawPictureView(*viewWindow, imageWidth, imageHeight);
    if (!dc) {
        return;
    }
    const Pen edgePen{PenStyle::Solid, 2, RGB(255, 127, 0)};
    const Pen markerPen{PenStyle::Solid, 0, RGB(255, 0, 0)};
    const Brush brush{RGB(255, 255, 0)};

    dc.SelectPen(edgePen);
    const EdgePoint* p = edgePoints;
    auto line = [&dc](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    // With one or three points the unfinished edge is drawn to the rubber band's end; with two or
    // four only finished edges are drawn.
    switch (pointCount) {
        case 1:
            line(p[0].x, p[0].y, rubberX, rubberY);
            break;
        case 2:
            line(p[0].x, p[0].y, p[1].x, p[1].y);
            break;
        case 3:
            line(p[0].x, p[0].y, p[1].x, p[1].y);
            line(p[2].x, p[2].y, rubberX, rubberY);
            break;
        case 4:
            line(p[0].x, p[0].y, p[1].x, p[1].y);
            line(p[2].x, p[2].y, p[3].x, p[3].y);
            break;
        default:
            break;
    }
    dc.SelectPen(markerPen);
    dc.SelectBrush(brush);
    // The markers are drawn over the lines, each a yellow circle with a red outline centred on its
    // point.
    for (int i = 0; i < pointCount; ++i) {
        dc.Ellipse(p[i].x - 3, p[i].y - 3, p[i].x + 4, p[i].y + 4);
    }
}
