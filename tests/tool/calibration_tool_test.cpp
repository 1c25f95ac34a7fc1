// The calibration tool from the operator's side: its three file dialogs, the wizard between
// them and the file it leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "gui_test_support.h"
#include "operator_scripts.h"
#include "tool/calibration_tool.h"
#include "wizard/platform/application_scope.h"
#include "wizard/scenecal64.h"

namespace {

// The camera that a new calibration gets on the camera calibration page.
const AffixmentCamera kTypedCamera{752, 582, 6.5, 6.25, 8.0, 7.5};

// Types the camera into the camera calibration page, marks a two-lane zone on the work-zone
// page, passes both and finishes on the result page.
void MarkZoneAndFinish(QWidget& sheet) {
    // These texts carry kTypedCamera's values, 1120 taking its camera height 7.5 and 1121 its
    // focus 8 as in TypeCamera's pairs, so the saved camera can be compared with that record byte
    // for byte.
    const std::pair<const char*, const char*> camera[] = {{"1120", "7.5"}, {"1121", "8"},
                                                          {"1122", "752"}, {"1123", "582"},
                                                          {"1125", "6.5"}, {"1126", "6.25"}};
    for (const auto& [name, text] : camera) {
        auto* edit = Shown<QLineEdit>(sheet, name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    PressSheetButton(sheet, "next");
    Settle();
    QWidget* view = Shown(sheet, "1018");
    // The left edge's ends, then the right edge's: the tests later find 100 as leftRoadEdge[0].x
    // and 250 as rightRoadEdge[1].x.
    for (const QPoint point :
         {QPoint(100, 250), QPoint(150, 40), QPoint(350, 260), QPoint(250, 40)}) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, point);
    }
    // One step down from the box's first entry chooses two lanes, the count the saved file is
    // checked for.
    QTest::keyClick(Shown<QComboBox>(sheet, "1012"), Qt::Key_Down);
    PressSheetButton(sheet, "next");
    PressSheetButton(sheet, "finish");
}

class CalibrationToolTest : public GuiTest {
protected:
    QString PathOf(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    // The file closes when it goes out of scope, so its bytes are written before the tool reads
    // them; the path is returned for a dialog script to choose.
    QString Write(const char* name, const QByteArray& bytes) {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    QString Picture() { return Write("road.png", EncodePicture(TestPicture(), "png")); }
    bool Load(const QString& path, AffixmentScene& scene, AffixmentCamera& camera) {
        return SCN_LoadFromFileW(path.toStdWString().c_str(), &scene, &camera) == 1;
    }
    // Both letter cases are listed, so the tests see a result saved as out.XML as well as
    // calib.xml, and notice any extra result file.
    QStringList Results() const { return QDir(dir_.path()).entryList({"*.xml", "*.XML"}); }

private:
    QTemporaryDir dir_;
};

TEST_F(CalibrationToolTest, CancellingThePictureEndsAtOnce) {
    ModalScripts scripts({Cancel});
    EXPECT_EQ(RunCalibrationTool(), 0);
    EXPECT_EQ(scripts.Shown(), 1);
}

TEST_F(CalibrationToolTest, ANewCalibrationIsSavedUnderTheChosenNameWithXmlAppended) {
    QPoint pictureDialogAt;
    QPoint centredAt;
    QString resultFilter;
    ModalScripts scripts({
        [&](QWidget& modal) {
            QFileDialog& dialog = AsFileDialog(modal);
            const QSize screen = dialog.screen()->geometry().size();
            const QSize frame = dialog.frameGeometry().size();
            pictureDialogAt = dialog.frameGeometry().topLeft();
            // Where a centred frame would start: a 1920 by 1080 screen and a 600 by 400 frame give
            // (660, 340).
            centredAt = QPoint((screen.width() - frame.width()) / 2,
                               (screen.height() - frame.height()) / 2);
            SaveScreenshot(dialog, "picture_dialog");
            Choose(Picture())(modal);
        },
        Cancel,  // no starting file: a new calibration from zeros
        MarkZoneAndFinish,
        [&](QWidget& modal) {
            resultFilter = AsFileDialog(modal).selectedNameFilter();
            Choose(PathOf("calib"))(modal);
        },
    });
    EXPECT_EQ(RunCalibrationTool(), 0);
    EXPECT_EQ(scripts.Shown(), 4);
    EXPECT_EQ(pictureDialogAt, centredAt);
    EXPECT_TRUE(resultFilter.startsWith("XML Files (*.xml)"));
    // "calib" has no .xml ending, so the tool appended one and wrote no other result.
    EXPECT_EQ(Results(), QStringList{"calib.xml"});

    AffixmentScene scene{};
    AffixmentCamera camera{};
    ASSERT_TRUE(Load(PathOf("calib.xml"), scene, camera));
    EXPECT_EQ(scene.lanes, 2u);
    EXPECT_EQ(scene.leftRoadEdge[0].x, 100);
    EXPECT_EQ(scene.rightRoadEdge[1].x, 250);
    EXPECT_EQ(std::memcmp(&camera, &kTypedCamera, sizeof camera), 0);
}

TEST_F(CalibrationToolTest, AStartingFileSeedsTheWizardAndAnExistingResultIsReplaced) {
    AffixmentScene start{};
    start.lanes = 3;
    start.direction[1] = 1;
    start.leftRoadEdge[0] = {100, 250};
    start.leftRoadEdge[1] = {150, 40};
    start.rightRoadEdge[0] = {350, 260};
    start.rightRoadEdge[1] = {250, 40};
    start.laneWidth[0] = 30;
    start.laneWidth[1] = 30;
    start.laneWidth[2] = 40;
    const AffixmentCamera camera{752, 582, 6.5, 6.25, 8.0, 7.5};
    const QString startPath = PathOf("start.xml");
    ASSERT_EQ(SCN_SaveToFileW(startPath.toStdWString().c_str(), &start, &camera), 1);
    // An old result under the name to be chosen; it already ends in .XML, so the save must
    // overwrite it rather than write out.XML.xml.
    Write("out.XML", "an older result");

    bool nextOffered = false;
    QString lanesShown;
    ModalScripts scripts({
        Choose(Picture()),
        Choose(startPath),
        [&](QWidget& sheet) {
            PressSheetButton(sheet, "next");  // the file's camera passes the camera page
            Settle();
            // Read on the work-zone page: the file's edges and lane count already let the operator
            // go on.
            nextOffered = sheet.findChild<QPushButton*>("next")->isEnabled();
            lanesShown = Shown<QComboBox>(sheet, "1012")->currentText();
            PressSheetButton(sheet, "next");
            PressSheetButton(sheet, "finish");
        },
        Choose(PathOf("out.XML")),
    });
    EXPECT_EQ(RunCalibrationTool(), 0);
    EXPECT_EQ(scripts.Shown(), 4);
    EXPECT_TRUE(nextOffered);
    EXPECT_EQ(lanesShown, "3");

    AffixmentScene scene{};
    AffixmentCamera result{};
    ASSERT_TRUE(Load(PathOf("out.XML"), scene, result));
    // Camera-parameter mode makes the edge ends the reference points, placed by the camera.
    AffixmentScene expected = start;
    // The expected scene is the starting one with its four edge ends as image points; the earth
    // points are taken from the result, because the camera computes them, so the whole-record
    // comparison checks every other field.
    const AffixmentPoint ends[4] = {start.leftRoadEdge[0], start.leftRoadEdge[1],
                                    start.rightRoadEdge[0], start.rightRoadEdge[1]};
    std::memcpy(expected.image, ends, sizeof ends);
    std::memcpy(expected.earth, scene.earth, sizeof scene.earth);
    EXPECT_EQ(std::memcmp(&scene, &expected, sizeof scene), 0);
    EXPECT_GT(scene.earth[1].y, scene.earth[0].y);  // the upper end lies further out
    EXPECT_EQ(std::memcmp(&result, &camera, sizeof camera), 0);
    EXPECT_FALSE(QFile::exists(PathOf("out.XML.xml")));
}

TEST_F(CalibrationToolTest, CancellingTheWizardOrTheResultSavesNothing) {
    {
        // Cancelling the wizard's sheet ends the tool before the result dialog: three modals
        // instead of four.
        ModalScripts scripts({Choose(Picture()), Cancel, Cancel});
        EXPECT_EQ(RunCalibrationTool(), 0);
        EXPECT_EQ(scripts.Shown(), 3);
    }
    {
        ModalScripts scripts({Choose(Picture()), Cancel, MarkZoneAndFinish, Cancel});
        EXPECT_EQ(RunCalibrationTool(), 0);
        EXPECT_EQ(scripts.Shown(), 4);
    }
    EXPECT_TRUE(Results().isEmpty());
}

// Permissions do not bind the superuser: while this lives, the process acts as "nobody".
class WithoutSuperuserRights {
public:
    // Only a process running as the superuser changes identity; the group goes first, since after
    // seteuid away from root the process may no longer change its group, and dropped_ is set only
    // if both calls succeed.
    WithoutSuperuserRights() {
        if (geteuid() == 0) {
            dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
        }
    }
    ~WithoutSuperuserRights() {
        // Reverse order: the user id comes back first, since only the superuser may set the group
        // back.
        if (dropped_) {
            EXPECT_EQ(seteuid(0), 0);
            EXPECT_EQ(setegid(0), 0);
        }
    }

private:
    bool dropped_ = false;
};

// A save into a folder that takes no new file fails: the operator learns why and chooses
// again, and the calibration is saved where the second choice points, or given up on Cancel.
TEST_F(CalibrationToolTest, AFailedSaveSaysWhyAndAsksAgain) {
    namespace fs = std::filesystem;
    const QString locked = PathOf("locked");
    ASSERT_TRUE(QDir().mkdir(locked));
    // Read and search but no write for anyone, so no file can be created in it once the
    // superuser's rights are dropped.
    fs::permissions(locked.toStdString(), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    // The temporary folder is opened to all, so the second choice can be saved there while acting
    // as nobody.
    fs::permissions(PathOf("").toStdString(), fs::perms::all);
    const QString picture = Picture();
    // The locked choice is followed once by Cancel and once by a writable path.
    for (const bool secondChoiceSaves : {false, true}) {
        SCOPED_TRACE(secondChoiceSaves);
        QString message;
        ModalScripts scripts({
            Choose(picture),
            Cancel,
            MarkZoneAndFinish,
            Choose(locked + "/calib"),
            [&message](QWidget& box) {
                // The message box's text is kept, and accepting the box lets the tool show its
                // file dialog again.
                message = Control<QLabel>(box, "qt_msgbox_label")->text();
                static_cast<QDialog&>(box).accept();
            },
            secondChoiceSaves ? Choose(PathOf("calib")) : Cancel,
        });
        {
            // The dropped rights cover only the tool's run; the checks below and the folder's
            // removal work with the test's own rights.
            const WithoutSuperuserRights nobody;
            EXPECT_EQ(RunCalibrationTool(), 0);
        }
        // Picture, starting file, sheet, locked save, message box and second choice: six modals.
        EXPECT_EQ(scripts.Shown(), 6);
        // The message names the full path with .xml appended and the system's text for EACCES.
        EXPECT_TRUE(message.contains(locked + "/calib.xml")) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLocal8Bit(std::strerror(EACCES))))
            << message.toStdString();
        EXPECT_TRUE(fs::is_empty(locked.toStdString()));
        EXPECT_EQ(Results(), secondChoiceSaves ? QStringList{"calib.xml"} : QStringList{});
    }
    AffixmentScene scene{};
    AffixmentCamera camera{};
    ASSERT_TRUE(Load(PathOf("calib.xml"), scene, camera));
    EXPECT_EQ(scene.lanes, 2u);
    EXPECT_EQ(scene.leftRoadEdge[0].x, 100);
}

TEST_F(CalibrationToolTest, AnEmptyPictureShowsNoWizardAndAHugeOneIsUnreadable) {
    {
        // The empty file gives no picture: the second modal is cancelled and no wizard sheet
        // follows.
        ModalScripts scripts({Choose(Write("empty.png", QByteArray())), Cancel});
        EXPECT_EQ(RunCalibrationTool(), 0);
        EXPECT_EQ(scripts.Shown(), 2);
    }
    // 4 GiB of holes: the byte count cannot carry it, so it is never read.
    QFile huge(PathOf("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 2^32 bytes, one more than the largest 32-bit unsigned count.
    ASSERT_TRUE(huge.resize(qint64{1} << 32));
    huge.close();
    {
        ModalScripts scripts({Choose(huge.fileName())});
        EXPECT_EQ(RunCalibrationTool(), 0);
        // Only the picture dialog shows: the tool ends before asking for a starting file.
        EXPECT_EQ(scripts.Shown(), 1);
    }
}

TEST(ToolApplication, IsNamedAfterTheTool) {
    // No application may exist yet, so the scope creates the one whose name is checked.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const ApplicationScope application(kToolName);
    ASSERT_TRUE(application.Ready());
    EXPECT_EQ(QCoreApplication::applicationName(), "scenetool64");
}

TEST(ResultFileName, AppendsXmlUnlessTheNameAlreadyEndsSo) {
    // The ending is matched without regard to case, and a name that is only ".xml", alone or after
    // a folder, still gets the extension appended; "calib.xml.txt" ends in .txt and gets it too.
    const std::pair<const char*, const char*> cases[] = {
        {"calib", "calib.xml"},
        {"calib.XML", "calib.XML"},
        {".xml", ".xml.xml"},
        {"a.xm", "a.xm.xml"},
        {"a.xml", "a.xml"},
        {"/tmp/r.Xml", "/tmp/r.Xml"},
        {"/tmp/.xml", "/tmp/.xml.xml"},  // the dialog answers with the folder before the name
        {"/tmp/a.xm", "/tmp/a.xm.xml"},
        {"calib.xml.txt", "calib.xml.txt.xml"},
    };
    for (const auto& [chosen, stored] : cases) {
        EXPECT_EQ(ResultFileName(QString::fromUtf8(chosen)), QString::fromUtf8(stored)) << chosen;
    }
}

}  // namespace
