// SCN_Show: decoding, the records on every way out, and the guards around a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPushButton>
#include <QtTest/QTest>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>

#include "gui_test_support.h"
#include "wizard/platform/image_view.h"
#include "wizard/resources.h"
#include "wizard/scenecal64.h"
#include "wizard/wizard_run.h"
#include "wizard_pages.h"

namespace {

// Every byte of the scene is set from its index (i * 7 + 3, wrapping at 256), so a memcmp against
// a saved copy catches a write to any byte, including padding. Lanes is then reset to 0 so the
// work-zone page starts with no edges.
AffixmentScene PatternScene() {
    AffixmentScene scene;
    auto* bytes = reinterpret_cast<uint8_t*>(&scene);
    for (size_t i = 0; i < sizeof scene; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    scene.lanes = 0;  // unmarked, so the page starts with no edges
    return scene;
}

// All six camera values are nonzero, since the camera page refuses a zero and PassCameraPage takes
// the values it shows.
AffixmentCamera PatternCamera() {
    return AffixmentCamera{752, 582, 6.5, 6.25, 8.0, 7.5};
}

// Records are compared as raw bytes, so every field, including padding, must match.
bool SameBytes(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// Unlike PressSheetButton, no Settle follows the click. The modal run or the caller's next step
// handles what the click sets off.
void ClickButton(QWidget& sheet, const char* name) {
    Settle();
    QTest::mouseClick(Control<QPushButton>(sheet, name), Qt::LeftButton);
}

// Passes the camera page and marks the work zone.
void MarkTwoEdges(QWidget& sheet) {
    PassCameraPage(sheet);
    // Control 1018 is looked up on page 103, which PassCameraPage has just checked is showing; ids
    // repeat between pages.
    QWidget* view = PageControl(sheet, 1018);
    // In order, the clicks give the left edge's two points and then the right edge's. The finish
    // test reads the first x (100) back in leftRoadEdge[0] and the last (250) in rightRoadEdge[1].
    for (const QPoint point :
         {QPoint(100, 250), QPoint(150, 40), QPoint(350, 260), QPoint(250, 40)}) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point);
    }
    Settle();
}

class WizardRunTest : public GuiTest {};

TEST_F(WizardRunTest, ShowsThePictureOfEveryFormat) {
    const QImage picture = TestPicture();
    for (const char* format : {"bmp", "gif", "jpg", "png", "tif"}) {
        SCOPED_TRACE(format);
        const QByteArray bytes = EncodePicture(picture, format);
        AffixmentScene scene = PatternScene();
        AffixmentCamera camera = PatternCamera();
        const AffixmentScene sceneBefore = scene;
        const AffixmentCamera cameraBefore = camera;
        QImage shown;
        // The sheet's view is grabbed before cancelling, because after the run no sheet remains to
        // read. Only the PNG case saves a screenshot.
        WhenModalShown([&](QWidget& sheet) {
            shown = PageControl(sheet, 1024)->grab().toImage();
            if (std::strcmp(format, "png") == 0) {
                SaveScreenshot(sheet, "page1_test_picture");
            }
            ClickButton(sheet, "cancel");
        });
        EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
        // A cancelled run must leave both records byte for byte as they were passed in.
        EXPECT_TRUE(SameBytes(&scene, &sceneBefore, sizeof scene));
        EXPECT_TRUE(SameBytes(&camera, &cameraBefore, sizeof camera));
        // The view shows the picture's top-left 400 x 300 pixels 1:1.
        ASSERT_EQ(shown.size(), QSize(400, 300));
        // A point inside the picture's top-left block must read as strong blue with little red
        // once decoded, in every format, lossy ones included.
        const QColor block = shown.pixelColor(40, 30);
        EXPECT_LT(block.red(), 40);
        EXPECT_GT(block.blue(), 150);
    }
}

TEST_F(WizardRunTest, RefusesMissingEmptyBrokenAndOversizedPictures) {
    const QByteArray png = EncodePicture(TestPicture(64, 48), "png");
    // A bitmap header that claims 30000 x 30000 pixels of 24-bit colour.
    QByteArray huge(54, '\0');
    // Writes a 32-bit value at a byte offset in the header, in the host's byte order.
    auto put32 = [&huge](int offset, uint32_t value) {
        std::memcpy(huge.data() + offset, &value, 4);
    };
    huge[0] = 'B';
    huge[1] = 'M';
    // The size fields claim a 70-byte file with pixels at byte 54, yet 30000 x 30000 pixels at 24
    // bits need about 2.7 GB. Only 16 pixel bytes follow, so the picture must be refused by its
    // claimed size.
    put32(2, 54 + 16);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    huge[26] = 1;
    huge[28] = 24;
    huge.append(16, '\x7f');
    // The cases are: no bytes, text that is no picture, a PNG cut after 30 bytes, and the
    // oversized bitmap.
    const QByteArray cases[] = {QByteArray(), QByteArray("not a picture at all"), png.left(30),
                                huge};
    for (const QByteArray& bytes : cases) {
        AffixmentScene scene = PatternScene();
        AffixmentCamera camera = PatternCamera();
        const AffixmentScene sceneBefore = scene;
        EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
        EXPECT_TRUE(SameBytes(&scene, &sceneBefore, sizeof scene));
        // A refused picture must open no sheet: no modal widget may remain once the call returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    // A null picture, scene or camera each answers 0 before any sheet opens. No modal script is
    // set for these calls.
    EXPECT_EQ(SCN_Show(nullptr, nullptr, 10, &scene, &camera), 0);
    EXPECT_EQ(SCN_Show(nullptr, png.constData(), png.size(), nullptr, &camera), 0);
    EXPECT_EQ(SCN_Show(nullptr, png.constData(), png.size(), &scene, nullptr), 0);
}

TEST_F(WizardRunTest, DecodingComposesTransparencyOverBlackAndKeepsStoredOrientation) {
    QImage transparent(8, 4, QImage::Format_ARGB32);
    transparent.fill(qRgba(200, 100, 50, 0));
    // Pixel (0, 0) stays fully transparent, (1, 1) is opaque and (2, 1) has alpha 128. Composed
    // over black, the half-transparent red 200 becomes 200 * 128 / 255 ≈ 100, hence the tolerance
    // of 1.
    transparent.setPixel(1, 1, qRgba(200, 100, 50, 255));
    transparent.setPixel(2, 1, qRgba(200, 100, 50, 128));
    const QByteArray png = EncodePicture(transparent, "png");
    const Bitmap decoded = DecodeImageBitmap(png.constData(), png.size());
    ASSERT_FALSE(decoded.IsNull());
    EXPECT_EQ(decoded.Image().pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(decoded.Image().pixel(1, 1), qRgb(200, 100, 50));
    EXPECT_NEAR(qRed(decoded.Image().pixel(2, 1)), 100, 1);

    // A camera picture tagged as rotated keeps its stored width and height.
    const QByteArray rotated = WithExifOrientation(EncodePicture(TestPicture(64, 32), "jpg"), 6);
    QBuffer honoured;
    honoured.setData(rotated);
    QImageReader turning(&honoured);
    // A reader that honours the tag turns 64 x 32 into 32 x 64. That proves the tag is written, so
    // the decoder's unchanged 64 x 32 shows that it ignores the tag.
    turning.setAutoTransform(true);
    ASSERT_EQ(turning.read().size(), QSize(32, 64));  // the tag is there and readable
    const Bitmap upright = DecodeImageBitmap(rotated.constData(), rotated.size());
    ASSERT_FALSE(upright.IsNull());
    EXPECT_EQ(upright.Image().size(), QSize(64, 32));
}

TEST_F(WizardRunTest, CancelLeavesTheRecordsUntouched) {
    const QByteArray bytes = EncodePicture(TestPicture(), "png");
    // Both ways out are tried after edges are marked, so the work done in the sheet must be thrown
    // away, not copied back.
    for (const bool byEscape : {false, true}) {
        AffixmentScene scene = PatternScene();
        AffixmentCamera camera = PatternCamera();
        const AffixmentScene sceneBefore = scene;
        const AffixmentCamera cameraBefore = camera;
        WhenModalShown([&](QWidget& sheet) {
            MarkTwoEdges(sheet);
            if (byEscape) {
                QTest::keyClick(&sheet, Qt::Key_Escape);
            } else {
                ClickButton(sheet, "cancel");
            }
        });
        EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
        EXPECT_TRUE(SameBytes(&scene, &sceneBefore, sizeof scene));
        EXPECT_TRUE(SameBytes(&camera, &cameraBefore, sizeof camera));
    }
}

TEST_F(WizardRunTest, FinishCopiesTheWorkingRecordsBackTwiceInARow) {
    const QByteArray bytes = EncodePicture(TestPicture(), "jpg");
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    WhenModalShown([](QWidget& sheet) {
        MarkTwoEdges(sheet);
        ClickButton(sheet, "next");
        FinishOnResultPage(sheet);
    });
    // Finish answers 1, and the caller's records then equal the globals g_scene and g_camera byte
    // for byte.
    ASSERT_EQ(ShowWizard(bytes, scene, camera), 1);
    EXPECT_TRUE(SameBytes(&scene, &g_scene, sizeof scene));
    EXPECT_TRUE(SameBytes(&camera, &g_camera, sizeof camera));
    // The two marked edges give one lane.
    EXPECT_EQ(scene.lanes, 1u);
    EXPECT_EQ(scene.leftRoadEdge[0].x, 100);
    EXPECT_EQ(scene.rightRoadEdge[1].x, 250);
    // The camera page was passed with the values it showed, so the camera record comes back as it
    // went in.
    const AffixmentCamera cameraBefore = PatternCamera();
    EXPECT_TRUE(SameBytes(&camera, &cameraBefore, sizeof camera));
    // The decoded picture is released before the run returns.
    EXPECT_TRUE(g_imageBitmap.IsNull());

    // The second run starts from the marked scene, so the work-zone page offers Next at once.
    const AffixmentScene first = scene;
    // Next is read straight after the camera page, before any click on the work-zone view. It can
    // only be enabled if the loaded scene already holds the edges.
    bool nextOffered = false;
    WhenModalShown([&](QWidget& sheet) {
        PassCameraPage(sheet);
        nextOffered = Control<QPushButton>(sheet, "next")->isEnabled();
        ClickButton(sheet, "next");
        FinishOnResultPage(sheet);
    });
    ASSERT_EQ(ShowWizard(bytes, scene, camera), 1);
    EXPECT_TRUE(nextOffered);
    // Finishing without changes must give back the first run's scene unchanged.
    EXPECT_TRUE(SameBytes(&scene, &first, sizeof scene));
}

TEST_F(WizardRunTest, RefusesASecondRunWhileOneIsOpen) {
    const QByteArray bytes = EncodePicture(TestPicture(), "bmp");
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    std::optional<int> nested;
    std::optional<int> otherThread;
    WhenModalShown([&](QWidget& sheet) {
        AffixmentScene innerScene = PatternScene();
        AffixmentCamera innerCamera = PatternCamera();
        // The nested call is made from inside the open modal sheet. The other thread is joined
        // before cancelling, so both attempts happen while the first run is still open.
        nested = ShowWizard(bytes, innerScene, innerCamera);
        std::thread other([&] { otherThread = ShowWizard(bytes, innerScene, innerCamera); });
        other.join();
        ClickButton(sheet, "cancel");
    });
    EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(otherThread, 0);
    // The run is over: a new one may start.
    WhenModalShown([](QWidget& sheet) { ClickButton(sheet, "cancel"); });
    EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
}

TEST_F(WizardRunTest, TheSheetShowsTheWizardsIcon) {
    QImage shown;
    WhenModalShown([&shown](QWidget& sheet) {
        shown = sheet.windowIcon().pixmap(32).toImage();
        ClickButton(sheet, "cancel");
    });
    const QByteArray bytes = EncodePicture(TestPicture(), "png");
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
    ASSERT_FALSE(shown.isNull());
    // The sheet's icon must be resource 101, and resource 100 loads as a null icon.
    EXPECT_EQ(shown, LoadIcon(101).pixmap(32).toImage());
    EXPECT_TRUE(LoadIcon(100).isNull());
}

TEST_F(WizardRunTest, TheSheetBelongsToTheOwnerWindowOnlyDuringTheRun) {
    QWidget owner;
    owner.show();
    QWidget* parent = nullptr;
    WhenModalShown([&parent](QWidget& sheet) {
        // The parent is read while the sheet is open; once it closes, no QDialog may remain among
        // the owner's children.
        parent = sheet.parentWidget();
        ClickButton(sheet, "cancel");
    });
    const QByteArray bytes = EncodePicture(TestPicture(), "png");
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    EXPECT_EQ(SCN_Show(&owner, bytes.constData(), bytes.size(), &scene, &camera), 0);
    EXPECT_EQ(parent, &owner);
    EXPECT_TRUE(owner.findChildren<QDialog*>().isEmpty());
}

// Without an application of the host's, the run makes its own and ends it before returning.
std::function<void()> g_onApplicationStart;

TEST(WizardRunWithoutApplication, MakesAndEndsItsOwnApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // Pre-routines run when a QCoreApplication is constructed, so the modal script is set up
    // inside the application the run makes. std::exchange clears the hook so it runs only once.
    qAddPreRoutine([] {
        if (g_onApplicationStart) {
            std::exchange(g_onApplicationStart, nullptr)();
        }
    });
    bool shown = false;
    g_onApplicationStart = [&shown] {
        WhenModalShown([&shown](QWidget& sheet) {
            shown = true;
            ClickButton(sheet, "cancel");
        });
    };
    const QByteArray bytes = EncodePicture(TestPicture(), "png");
    AffixmentScene scene = PatternScene();
    AffixmentCamera camera = PatternCamera();
    // Qt takes the process locale from the environment; the host's own must survive the run.
    setenv("LC_ALL", "C.UTF-8", 1);
    ASSERT_STREQ(std::setlocale(LC_ALL, "C"), "C");
    EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
    unsetenv("LC_ALL");
    EXPECT_TRUE(shown);
    // No application may outlive the run that made it.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// Where Qt could start no GUI platform it would end the process: the run answers 0 instead,
// and the host lives on.
TEST(WizardRunWithoutApplication, AnswersZeroWhereNoGuiPlatformCanStart) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"};
    // The display variables are saved and restored around the cases, so later tests in the process
    // see the environment as it was.
    std::optional<std::string> saved[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) {
        if (const char* value = std::getenv(names[i])) {
            saved[i] = value;
        }
    }
    const struct {
        const char* what;
        const char* display;
        const char* wayland;
        const char* session;
        const char* platform;
    } cases[] = {
        {"no display", nullptr, nullptr, nullptr, nullptr},
        // A forwarding that has ended: no server answers.
        {"an X display without a server", ":9999", nullptr, nullptr, nullptr},
        {"a platform that is not installed", nullptr, nullptr, nullptr, "orvex-no-platform"},
        {"none of the listed platforms", nullptr, nullptr, nullptr, "orvex-no-platform;xcb"},
        {"a Wayland display without a compositor", nullptr, "orvex-no-compositor", nullptr,
         nullptr},
        {"a Wayland session without a compositor", nullptr, nullptr, "wayland", "wayland"},
    };
    const QByteArray bytes = EncodePicture(TestPicture(), "png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const char* values[] = {c.display, c.wayland, c.session, c.platform};
        for (size_t i = 0; i < std::size(names); ++i) {
            // A null value unsets the variable, so each case starts from exactly the four values
            // it lists.
            values[i] != nullptr ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        }
        AffixmentScene scene = PatternScene();
        AffixmentCamera camera = PatternCamera();
        // Each case must answer 0 without ending the process and without leaving an application
        // behind.
        EXPECT_EQ(ShowWizard(bytes, scene, camera), 0);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
    for (size_t i = 0; i < std::size(names); ++i) {
        saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
    }
}

}  // namespace
