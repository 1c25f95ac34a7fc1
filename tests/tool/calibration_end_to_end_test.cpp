// A calibration made with the tool from start to end on a rendered road, in both calibration
// modes: the file it saves initialises the engine, whose plane then lies on the rendered road.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cmath>
#include <cstring>

#include "gui_test_support.h"
#include "operator_scripts.h"
#include "orvex64.h"
#include "rendered_road.h"
#include "tool/calibration_tool.h"
#include "wizard/scenecal64.h"

namespace {

// The rendered road, the lane count chosen in the wizard, the per-lane direction clicks, the
// expected shares and the engine's plane width (64 * 3 = 192 columns) all follow from this count.
constexpr int kLanes = 3;
// Indexed by lane: MarkZone clicks kAwayRadios[lane] when the truth's direction for that lane is
// 0, else kTowardsRadios[lane]; only the first kLanes entries are used.
constexpr int kAwayRadios[6] = {1013, 1020, 1021, 1022, 1023, 1024};
constexpr int kTowardsRadios[6] = {1025, 1026, 1027, 1028, 1029, 1030};

template <class Widget = QWidget>
Widget* ShownControl(QWidget& sheet, int id) {
    return Shown<Widget>(sheet, QByteArray::number(id).constData());
}

void ClickControl(QWidget& sheet, int id) {
    // Clicked at (4, 6) in the control's own coordinates, just inside its top-left corner; Settle
    // lets the sheet react before the next step looks for controls.
    QTest::mouseClick(ShownControl(sheet, id), Qt::LeftButton, Qt::NoModifier, QPoint(4, 6));
    Settle();
}

void ClickView(QWidget& sheet, int id, AffixmentPoint at) {
    // The point's picture coordinates are used directly as the view's widget coordinates, and the
    // saved points are later compared exactly with the truth.
    QTest::mouseClick(ShownControl(sheet, id), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
    Settle();
}

// The camera record typed over what the camera page shows.
void TypeCamera(QWidget& sheet, const AffixmentCamera& camera) {
    // Seventeen significant digits write a double that reads back as the same value, which lets
    // the saved camera match road.camera byte for byte.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    const std::pair<int, QString> values[] = {
        {1120, number(camera.cameraHeight)},
        {1121, number(camera.focus)},
        {1122, QString::number(camera.effectivePixelsWidth)},
        {1123, QString::number(camera.effectivePixelsHeight)},
        {1125, number(camera.cellWidth)},
        {1126, number(camera.cellHeight)},
    };
    for (const auto& [id, text] : values) {
        auto* edit = ShownControl<QLineEdit>(sheet, id);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

// Each of the four reference points clicked on the picture and its ground position typed into
// the point dialog, in metres.
void PlaceReferencePoints(QWidget& sheet, const AffixmentScene& truth) {
    ClickControl(sheet, 1153);
    for (int k = 0; k < 4; ++k) {
        // Earth coordinates are held in hundredths of a metre and typed in metres with two
        // decimals: an x of -1250 becomes "-12.50".
        const QString x = QString::asprintf("%.2f", truth.earth[k].x / 100.0);
        const QString y = QString::asprintf("%.2f", truth.earth[k].y / 100.0);
        // Arranged before the click that opens the point dialog, so the script answers that dialog
        // while it is shown.
        WhenModalShown([x, y](QWidget& dialog) {
            QTest::keyClicks(Control<QLineEdit>(dialog, 1017), x);
            QTest::keyClicks(Control<QLineEdit>(dialog, 1018), y);
            QTest::mouseClick(Control(dialog, 1014), Qt::LeftButton);
        });
        ClickView(sheet, 1024, truth.image[k]);
    }
}

// The road edges clicked, the lane count chosen and each lane's direction clicked.
void MarkZone(QWidget& sheet, const AffixmentScene& truth) {
    for (const AffixmentPoint end : {truth.leftRoadEdge[0], truth.leftRoadEdge[1],
                                     truth.rightRoadEdge[0], truth.rightRoadEdge[1]}) {
        ClickView(sheet, 1018, end);
    }
    auto* lanes = ShownControl<QComboBox>(sheet, 1012);
    // Index i of the lane box stands for i + 1 lanes, so three lanes need index 2, reached by key
    // presses.
    while (lanes->currentIndex() < kLanes - 1) {
        QTest::keyClick(lanes, Qt::Key_Down);
    }
    // Lets the page follow the new lane count before the direction radios are looked up among the
    // visible controls.
    Settle();
    for (int lane = 0; lane < kLanes; ++lane) {
        ClickControl(sheet, truth.direction[lane] == 0 ? kAwayRadios[lane] : kTowardsRadios[lane]);
    }
}

// Separator 1 dragged from its default place, 99 columns, to 111 in the projection view.
void DragSeparatorAndFinish(QWidget& sheet) {
    ClickControl(sheet, 1021);
    QWidget* view = ShownControl(sheet, 1057);
    // Pressed on the separator at column 99, moved through 102, 105 and 108 and released at 111,
    // so the first lane ends up 111 columns wide.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(99, 150));
    for (int x = 102; x <= 111; x += 3) {
        QTest::mouseMove(view, QPoint(x, 150));
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(111, 150));
    SaveScreenshot(sheet, "result_page_dragged");
    PressSheetButton(sheet, "finish");
}

class CalibrationEndToEnd : public GuiTest, public ::testing::WithParamInterface<bool> {
protected:
    bool ReferenceMode() const { return GetParam(); }
};

TEST_P(CalibrationEndToEnd, TheSavedCalibrationPlacesTheEnginesPlaneOnTheRenderedRoad) {
    // A 400 by 300 picture of a three-lane road; its scene is the truth the saved file is checked
    // against.
    const RenderedRoad road = RenderRoad(400, 300, kLanes);
    const AffixmentScene& truth = road.scene;
    QTemporaryDir dir;
    const QString picture = dir.filePath("road.png");
    ASSERT_TRUE(road.picture.save(picture));
    const QString result = dir.filePath("calibration.xml");

    // Answered in order: the picture dialog, the starting-file dialog, the wizard's sheet and the
    // result dialog; Shown() == 4 below confirms each one came.
    ModalScripts scripts({
        Choose(picture),
        Cancel,  // no starting file
        [&](QWidget& sheet) {
            if (ReferenceMode()) {
                PlaceReferencePoints(sheet, truth);
            } else {
                TypeCamera(sheet, road.camera);
            }
            PressSheetButton(sheet, "next");
            MarkZone(sheet, truth);
            PressSheetButton(sheet, "next");
            Settle();
            DragSeparatorAndFinish(sheet);
        },
        Choose(result),
    });
    EXPECT_EQ(RunCalibrationTool(), 0);
    EXPECT_EQ(scripts.Shown(), 4);

    AffixmentScene scene{};
    AffixmentCamera camera{};
    ASSERT_EQ(SCN_LoadFromFileW(result.toStdWString().c_str(), &scene, &camera), 1);
    EXPECT_EQ(scene.lanes, static_cast<uint32_t>(kLanes));
    EXPECT_EQ(std::memcmp(scene.direction, truth.direction, sizeof scene.direction), 0);
    EXPECT_EQ(std::memcmp(scene.leftRoadEdge, truth.leftRoadEdge, sizeof scene.leftRoadEdge), 0);
    EXPECT_EQ(std::memcmp(scene.rightRoadEdge, truth.rightRoadEdge, sizeof scene.rightRoadEdge), 0);
    // Widths 111, 87 and 102 of 300 columns.
    const uint32_t shares[kLanes] = {37, 29, 34};
    // Shares are percentages of the 300 columns: 111 / 300 = 37, 87 / 300 = 29, 102 / 300 = 34,
    // summing to 100.
    EXPECT_EQ(std::memcmp(scene.laneWidth, shares, sizeof shares), 0);
    if (ReferenceMode()) {
        // In camera mode the image and earth points come from the tool rather than the truth, so
        // only reference mode compares them.
        EXPECT_EQ(std::memcmp(scene.image, truth.image, sizeof scene.image), 0);
        EXPECT_EQ(std::memcmp(scene.earth, truth.earth, sizeof scene.earth), 0);
    } else {
        // Camera mode must give back the typed camera bit for bit, which the 17-digit typing
        // allows.
        EXPECT_EQ(std::memcmp(&camera, &road.camera, sizeof camera), 0);
    }

    int32_t engine = 0;
    ASSERT_EQ(ORVEX_Create(&engine), ORVEX_OK);
    ORVEX_InitParams params{};
    params.frameWidth = road.picture.width();
    params.frameHeight = road.picture.height();
    params.frameRate = 25;
    params.scene = scene;
    EXPECT_EQ(ORVEX_Init(engine, &params), ORVEX_OK);
    // The engine's plane: 64 columns a lane, 8 rows a metre, its last row at the zone start.
    const int planeWidth = 64 * kLanes;
    // Rows 191 and 0 against columns 0 and 192 give the plane's four corners, each compared with
    // where the road's camera projects the matching ground point.
    for (const int row : {191, 0}) {
        for (const int column : {0, planeWidth}) {
            const ORVEX_Point plane{static_cast<int16_t>(column), static_cast<int16_t>(row)};
            ORVEX_Point shown{};
            ASSERT_EQ(ORVEX_PrjToScreen(engine, &plane, &shown), ORVEX_OK);
            const double x = column == 0 ? road.geometry.left : road.geometry.right;
            // Row 191 lies at zoneStart; row 0 lies 191 / 8 = 23.875 metres further along.
            const double y = road.geometry.zoneStart + (191 - row) / 8.0;
            double u = 0, v = 0;
            ASSERT_TRUE(road.geometry.camera.Project({x, y, 0}, u, v));
            // Allows for pixel rounding plus a share of the width: 1.5 + 0.004 * 400 = 3.1 pixels.
            const double tolerance = 1.5 + 0.004 * road.picture.width();
            EXPECT_NEAR(shown.x, u, tolerance) << "plane (" << column << ", " << row << ")";
            EXPECT_NEAR(shown.y, v, tolerance) << "plane (" << column << ", " << row << ")";
        }
    }
    ORVEX_Destroy(engine);
}

INSTANTIATE_TEST_SUITE_P(BothModes, CalibrationEndToEnd, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ReferencePoints" : "CameraParameters";
                         });

}  // namespace
