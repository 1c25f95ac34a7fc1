// The platform layer where the pages rely on exact behaviour: pixel edges of the drawing
// context, templates turned into controls, the wizard sheet's answers and the modal dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>
#include <initializer_list>
#include <set>
#include <string>

#include "gui_test_support.h"
#include "wizard/platform/drawing_context.h"
#include "wizard/platform/modal_dialog.h"
#include "wizard/platform/wizard_sheet.h"
#include "wizard/resources.h"

namespace {

constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);

// White background, so any pixel the drawing did not touch reads `kWhite`.
QImage Canvas(int width = 24, int height = 24) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

// A red outline with a yellow fill, so the checks can tell a shape's border from its inside.
void SelectMarker(DrawingContext& dc) {
    dc.SelectPen(Pen{PenStyle::Solid, 0, kRed});
    dc.SelectBrush(Brush{kYellow});
}

struct PixelIs {
    int x, y;
    QRgb colour;
};

// On a mismatch, the failing coordinates are printed.
void ExpectPixels(const QImage& image, std::initializer_list<PixelIs> pixels) {
    for (const PixelIs& p : pixels) {
        EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << ", " << p.y;
    }
}

// `Rectangle(2, 2, 8, 6)` covers columns 2..7 and rows 2..5. Its border pixels are red at (2, 2)
// and (7, 5), its inside is yellow, and (8, 2) and (2, 6) stay white. The line from x 0 to 10
// paints 0..9.
TEST(DrawingContext, ShapesLinesAndClipsLeaveOutTheirRightAndBottomEdges) {
    QImage image = Canvas();
    {
        // Each context lives in its own block and is gone before the image is checked.
        DrawingContext dc(&image);
        SelectMarker(dc);
        dc.Rectangle(2, 2, 8, 6);
        dc.MoveTo(0, 20);
        dc.LineTo(10, 20);
    }
    ExpectPixels(image, {{2, 2, kRed},
                         {7, 5, kRed},
                         {4, 4, kYellow},
                         {8, 2, kWhite},
                         {2, 6, kWhite},
                         {0, 20, kRed},
                         {9, 20, kRed},
                         {10, 20, kWhite}});

    QImage ellipse = Canvas();
    {
        DrawingContext dc(&ellipse);
        SelectMarker(dc);
        // The box 7..14 leaves out column and row 14. The outline therefore lies on 7 and 13
        // around the centre (10, 10), and 6 and 14 stay white.
        dc.Ellipse(10 - 3, 10 - 3, 10 + 4, 10 + 4);  // the wizard's point marker
        // The clip 0..5 keeps columns and rows 0..4. Inside it, (4, 4) is fill, while (5, 4) and
        // (4, 5) are untouched.
        dc.SetClipRect(0, 0, 5, 5);
        dc.Rectangle(0, 0, 20, 20);
    }
    ExpectPixels(ellipse, {{10, 10, kYellow},
                           {7, 10, kRed},
                           {13, 10, kRed},
                           {10, 7, kRed},
                           {10, 13, kRed},
                           {6, 10, kWhite},
                           {14, 10, kWhite},
                           {4, 4, kYellow},
                           {5, 4, kWhite},
                           {4, 5, kWhite}});
}

// Stretching 2×2 onto 6×4 repeats each source column three times and each row twice. For example,
// (4, 3) takes source (4/3, 3/2) = (1, 1).
TEST(DrawingContext, StretchRepeatsWholePixelsAndRecordingsReplayTheSame) {
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(10, 0, 0));
    source.setPixel(1, 0, qRgb(20, 0, 0));
    source.setPixel(0, 1, qRgb(30, 0, 0));
    source.setPixel(1, 1, qRgb(40, 0, 0));
    QImage image = Canvas(6, 4);
    {
        DrawingContext dc(&image);
        dc.StretchBitmap(0, 0, 6, 4, Bitmap(source), 0, 0, 2, 2);
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(image.pixel(x, y), source.pixel(x / 3, y / 2)) << x << ", " << y;
        }
    }

    // The same drawing goes once straight onto an image and once into a recording that is later
    // played back. The two results must match pixel for pixel.
    auto draw = [](DrawingContext& dc) {
        SelectMarker(dc);
        dc.MoveTo(1, 1);
        dc.LineTo(20, 15);
        const QPoint arrow[] = {{5, 5}, {15, 5}, {10, 18}};
        dc.Polygon(arrow, 3);
    };
    QImage direct = Canvas();
    {
        DrawingContext dc(&direct);
        draw(dc);
    }
    Recording recording;
    {
        DrawingContext dc(&recording.Picture());
        draw(dc);
    }
    QImage replayed = Canvas();
    {
        DrawingContext dc(&replayed);
        dc.Play(recording);
    }
    EXPECT_EQ(replayed, direct);
}

// The expected values fit scaling by 3/2 across and 13/8 down, rounded to nearest. For example, 7
// gives 10.5 → 11 across and 11.375 → 11 down.
TEST(DialogUnits, ConvertWithOneFixedBaseUnit) {
    EXPECT_EQ(DialogUnitsToPixelsX(450), 675);
    EXPECT_EQ(DialogUnitsToPixelsY(238), 387);
    EXPECT_EQ(DialogUnitsToPixelsX(7), 11);
    EXPECT_EQ(DialogUnitsToPixelsY(7), 11);
}

// A small template: two radio groups, a digits-only edit and the two buttons of a dialog.
const ControlTemplate kControls[] = {
    {11, ControlKind::RadioButton, "a1", 5, 5, 30, 10, kStyleGroup},
    {12, ControlKind::RadioButton, "a2", 5, 17, 30, 10},
    {kNoControlId, ControlKind::Label, "", 40, 5, 5, 8, kStyleGroup},
    {21, ControlKind::RadioButton, "b1", 50, 5, 30, 10},
    {22, ControlKind::RadioButton, "b2", 50, 17, 30, 10},
    {30, ControlKind::Edit, "", 5, 30, 40, 12, kStyleDigitsOnly},
    {1, ControlKind::DefPushButton, "OK", 5, 50, 40, 14},
    {3, ControlKind::PushButton, "Stop", 50, 50, 40, 14},
};
// 100×70 dialog units. The group flag on the label ends group a, so radio buttons 21 and 22 form a
// second group.
const DialogTemplate kTemplate{900, "Test", 100, 70, kControls};

std::vector<DialogMessage> g_received;

// Each message is recorded and answered with true. Only commands from 1 (OK) and 3 (Stop) end the
// dialog, with that id as its result, so Cancel and Close leave it open.
bool RecordingProc(DialogWindow& dialog, const DialogMessage& message) {
    g_received.push_back(message);
    if (message.kind == DialogMessage::Command &&
        (message.controlId == 1 || message.controlId == 3)) {
        EndDialog(dialog, message.controlId);
    }
    return true;
}

class PlatformGuiTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // Each test starts with no recorded messages.
        g_received.clear();
    }
};

TEST_F(PlatformGuiTest, TemplatesBecomeControlsAtTheirPlacesWithTheirGroups) {
    DialogWindow dialog(kTemplate, RecordingProc, nullptr);
    // Control 21 sits at (50, 5) dialog units, giving (75, 8.125 → 8). The dialog is 100×70,
    // giving 150×113.75 → 114.
    EXPECT_EQ(dialog.ItemRect(21).topLeft(), QPoint(75, 8));
    EXPECT_EQ(dialog.size(), QSize(150, 114));
    dialog.show();
    QTest::mouseClick(dialog.Item(11), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dialog.Item(22), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog.IsChecked(11));
    // 11 and 22 are in different groups, so both stay checked. Clicking 12 later clears only 11.
    EXPECT_TRUE(dialog.IsChecked(22));
    QTest::mouseClick(dialog.Item(12), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(dialog.IsChecked(11));
    EXPECT_TRUE(dialog.IsChecked(22));
    // Three clicks give three messages, and the third one comes from control 12.
    ASSERT_EQ(g_received.size(), 3u);
    EXPECT_EQ(g_received[2].kind, DialogMessage::Command);
    EXPECT_EQ(g_received[2].controlId, 12);
    dialog.SetChecked(12, false);  // an exclusive group still lets the code clear it
    EXPECT_FALSE(dialog.IsChecked(12));

    // The digits-only edit drops the 'a' and keeps 123. Once the text is empty, reading a number
    // fails.
    QTest::keyClicks(dialog.Item(30), "12a3");
    uint32_t value = 0;
    EXPECT_TRUE(dialog.GetItemUInt(30, value));
    EXPECT_EQ(value, 123u);
    dialog.SetItemText(30, QString());
    EXPECT_FALSE(dialog.GetItemUInt(30, value));
}

// Escape only sends a Cancel command and close() only sends Close. Neither ends the dialog,
// because RecordingProc ignores both. Return in edit 30 presses the default OK, which ends the
// dialog with 1.
TEST_F(PlatformGuiTest, AModalDialogEndsOnlyThroughItsProcedure) {
    WhenModalShown([](QWidget& modal) {
        QTest::keyClick(&modal, Qt::Key_Escape);
        modal.close();
        Settle();
        EXPECT_TRUE(modal.isVisible());
        QTest::keyClick(modal.findChild<QLineEdit*>("30"), Qt::Key_Return);  // the default button
    });
    EXPECT_EQ(RunModalDialog(nullptr, kTemplate, RecordingProc), 1);
    // At least four messages arrive, because OK's command follows the first three.
    ASSERT_GE(g_received.size(), 4u);
    EXPECT_EQ(g_received[0].kind, DialogMessage::InitDialog);
    EXPECT_EQ(g_received[1].kind, DialogMessage::Command);
    EXPECT_EQ(g_received[1].controlId, IDCANCEL);
    EXPECT_EQ(g_received[2].kind, DialogMessage::Close);
}

// Two pages: the first refuses Next once and posts two button sets in one handler, the
// second offers Finish.
int g_refusals = 0;
// Each entry pairs a page (0 for 901, 1 for 902) with a notification it received.
std::vector<std::pair<int, Notification>> g_notified;

// Returns false for anything but Notify. On SetActive, the first page posts two button sets in a
// row. On WizNext, the post-decrement refuses while `g_refusals` is still positive: with 1, the
// first Next is refused, and the counter then drops to 0 and below, so later ones pass.
bool PageProc(DialogWindow& page, const DialogMessage& message) {
    if (message.kind != DialogMessage::Notify) {
        return false;
    }
    const bool first = page.Template().id == 901;
    g_notified.emplace_back(first ? 0 : 1, message.code);
    // The page's top-level window is the sheet.
    auto* sheet = dynamic_cast<WizardSheet*>(page.window());
    if (message.code == Notification::SetActive) {
        if (first) {
            sheet->PostWizButtons(PSWIZB_BACK);
            sheet->PostWizButtons(PSWIZB_BACK | PSWIZB_NEXT);
        } else {
            sheet->PostWizButtons(PSWIZB_BACK | PSWIZB_FINISH);
        }
    }
    if (message.code == Notification::WizNext && g_refusals-- > 0) {
        page.SetMessageResult(-1);
    }
    return true;
}

const DialogTemplate kPage1{901, "First", 100, 50, {}};
const DialogTemplate kPage2{902, "Second", 100, 50, {}};
const SheetPage kPages[] = {{&kPage1, PageProc}, {&kPage2, PageProc}};

TEST_F(PlatformGuiTest, TheSheetAsksThePageAndHonoursItsAnswers) {
    g_refusals = 1;
    g_notified.clear();
    WizardSheet sheet(nullptr, kPages);
    WhenModalShown([&sheet](QWidget&) {
        auto* next = sheet.findChild<QPushButton*>("next");
        auto* finish = sheet.findChild<QPushButton*>("finish");
        // Of the two sets posted on SetActive, Back | Next is the one in effect.
        EXPECT_TRUE(next->isEnabled());  // the last posted flags won
        EXPECT_EQ(sheet.windowTitle(), "First");
        // The refused Next sends WizNext but stays on 901. The second Next moves to 902, which
        // posts Back | Finish, so Next hides and Finish shows.
        QTest::mouseClick(next, Qt::LeftButton);  // refused
        EXPECT_EQ(sheet.ActivePage()->Template().id, 901);
        QTest::mouseClick(next, Qt::LeftButton);
        Settle();
        EXPECT_EQ(sheet.ActivePage()->Template().id, 902);
        EXPECT_FALSE(next->isVisible());
        EXPECT_TRUE(finish->isVisible());
        QTest::mouseClick(sheet.findChild<QPushButton*>("back"), Qt::LeftButton);
        Settle();
        EXPECT_EQ(sheet.ActivePage()->Template().id, 901);
        QTest::mouseClick(next, Qt::LeftButton);
        Settle();
        QTest::mouseClick(sheet.findChild<QPushButton*>("help"), Qt::LeftButton);
        QTest::mouseClick(finish, Qt::LeftButton);
    });
    // Both pages share one procedure, so `g_notified` holds the full order across the two pages.
    EXPECT_EQ(sheet.Run(), WizardSheet::kFinished);
    using N = Notification;
    const std::vector<std::pair<int, Notification>> expected = {
        {0, N::SetActive}, {0, N::WizNext},   {0, N::WizNext}, {1, N::SetActive},
        {1, N::WizBack},   {0, N::SetActive}, {0, N::WizNext}, {1, N::SetActive},
        {1, N::Help},      {1, N::WizFinish}};
    EXPECT_EQ(g_notified, expected);
}

}  // namespace

namespace {

// For each wizard template, the ids other than `kNoControlId` must be unique. Each such control
// must exist and sit at its position converted from dialog units.
TEST_F(PlatformGuiTest, EveryWizardTemplateBuildsWithDistinctIds) {
    for (const DialogTemplate* dialogTemplate :
         {&kDialog102, &kDialog103, &kDialog104, &kDialog105}) {
        SCOPED_TRACE(dialogTemplate->id);
        DialogWindow dialog(*dialogTemplate, nullptr, nullptr);
        std::set<int> ids;
        for (const ControlTemplate& control : dialogTemplate->controls) {
            if (control.id == kNoControlId) {
                continue;
            }
            EXPECT_TRUE(ids.insert(control.id).second) << control.id;
            ASSERT_NE(dialog.Item(control.id), nullptr) << control.id;
            EXPECT_EQ(dialog.ItemRect(control.id).topLeft(),
                      QPoint(DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y)));
        }
        SaveScreenshot(dialog, "template_" + std::to_string(dialogTemplate->id));
    }
}

}  // namespace

namespace {

TEST(Bitmap, TwentyFourBitPixelsKeepTheirPaddedRowsAndColourOrder) {
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            image.setPixel(x, y, qRgb(10 * x + 1, 20 * y + 2, 3));
        }
    }
    const Bitmap bitmap(image);
    // Three pixels of 3 bytes make 9 bytes, padded to 12. Two rows therefore make 24 bytes.
    ASSERT_EQ(Bitmap::Stride24(3), 12);
    const std::vector<uint8_t> pixels = bitmap.CopyPixels24();
    ASSERT_EQ(pixels.size(), 24u);
    // Pixel (2, 1) holds red 10·2+1 = 21, green 20·1+2 = 22 and blue 3. It starts at 12 + 3·2 and
    // is stored blue first.
    EXPECT_EQ(pixels[12 + 3 * 2 + 0], 3);   // blue of (2, 1)
    EXPECT_EQ(pixels[12 + 3 * 2 + 1], 22);  // green
    EXPECT_EQ(pixels[12 + 3 * 2 + 2], 21);  // red
    EXPECT_EQ(Bitmap::FromPixels24(pixels.data(), 3, 2).Image(), bitmap.Image());
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(bitmap.GetSize(width, height));
    EXPECT_EQ(width, 3);
    // A default Bitmap has no size to report.
    EXPECT_FALSE(Bitmap().GetSize(width, height));
}

}  // namespace
