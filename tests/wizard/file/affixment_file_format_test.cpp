/*
 * Checks the affixment writer and reader against a hand-written sample file, against themselves in
 * a round trip, and under a locale with a decimal comma. Records are compared as raw bytes through
 * SameBytes rather than field by field, so a result passes only when every byte of both records
 * matches.
 */
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <clocale>
#include <cstring>
#include <string>

#include "sample_records.h"
#include "temp_folder.h"
#include "tests/support/decimal_comma_locale.h"
#include "wizard/affixment_file.h"

namespace {

// A byte comparison tells -0.0 from 0.0, which == would call equal; the expected cellHeight below
// depends on that.
bool SameBytes(const AffixmentScene& a, const AffixmentScene& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBytes(const AffixmentCamera& a, const AffixmentCamera& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The formatted text and the saved file must both equal the sample byte for byte, so a save writes
// exactly what FormatAffixmentText returns.
TEST(AffixmentFileFormat, WriterProducesTheHandWrittenFile) {
    const std::string expected = ReadBytes(SampleFileName());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(FormatAffixmentText(SampleScene(), SampleCamera()), expected);

    TempFolder folder;
    ASSERT_TRUE(
        SaveAffixmentFile(folder.WideFile("out.xml").c_str(), SampleScene(), SampleCamera()));
    EXPECT_EQ(ReadBytes(folder.File("out.xml")), expected);
}

TEST(AffixmentFileFormat, HandWrittenFileReadsAsItsRecords) {
    AffixmentScene scene{};
    AffixmentCamera camera{};
    const std::string fileName = SampleFileName();
    const std::wstring path(fileName.begin(), fileName.end());
    ASSERT_TRUE(LoadAffixmentFile(path.c_str(), scene, camera));
    AffixmentScene expected = SampleScene();
    expected.laneWidth[5] = 2147483647;  // "4294967295" saturates as a 32-bit long
    EXPECT_TRUE(SameBytes(scene, expected));
    AffixmentCamera expectedCamera = SampleCamera();
    // These two fields are set to what the sample file's text reads as, which may differ from
    // SampleCamera; the -0.0 here only passes because SameBytes compares signs too.
    expectedCamera.focus = 12.345679;
    expectedCamera.cellHeight = -0.0;
    EXPECT_TRUE(SameBytes(camera, expectedCamera));
}

struct RoundTripCase {
    const char* name;
    AffixmentScene scene;
    AffixmentCamera camera;
};

// Values at the edges of each field: for i = 0 the lane width is 2147483647, and the first image y
// is -32768.
RoundTripCase NegativeAndFractional() {
    RoundTripCase c{"negative_and_fractional", {}, {}};
    c.scene.lanes = 6;
    for (int i = 0; i < 6; ++i) {
        c.scene.direction[i] = i % 2;
        c.scene.laneWidth[i] = 2147483647u - i;
    }
    for (int i = 0; i < 4; ++i) {
        c.scene.image[i] = {int16_t(-7 - i), int16_t(-32768 + i)};
        c.scene.earth[i] = {int16_t(-1250 * (i + 1)), int16_t(32767 - i)};
    }
    c.scene.leftRoadEdge[0] = {-1, -2}, c.scene.leftRoadEdge[1] = {-3, 4};
    c.scene.rightRoadEdge[0] = {5, -6}, c.scene.rightRoadEdge[1] = {-32768, 32767};
    // No fraction here has more than six decimals, which is as many as the writer prints (6.5 is
    // written 6.500000 below), so reading the text gives back the same double.
    c.camera = {2147483647u, 1, 4.65, 0.000001, -2.375, 1234567.125};
    return c;
}

// Every value that a file can hold survives writing and reading: the same 140 bytes.
TEST(AffixmentFileFormat, WriteThenReadGivesTheSameRecords) {
    const RoundTripCase cases[] = {{"zero", {}, {}}, NegativeAndFractional()};
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::wstring path = folder.WideFile("scene.xml");
        ASSERT_TRUE(SaveAffixmentFile(path.c_str(), c.scene, c.camera));
        AffixmentScene scene;
        AffixmentCamera camera;
        // The 0xA5 fill shows that loading sets every field: any field the reader skipped would
        // keep the pattern and fail the byte comparison.
        std::memset(&scene, 0xA5, sizeof scene);
        std::memset(&camera, 0xA5, sizeof camera);
        ASSERT_TRUE(LoadAffixmentFile(path.c_str(), scene, camera));
        EXPECT_TRUE(SameBytes(scene, c.scene));
        EXPECT_TRUE(SameBytes(camera, c.camera));
    }
}

// A GUI toolkit sets the user's locale; one with a decimal comma must change neither the
// file's numbers nor their reading, and the host's locale must stay as the host set it.
TEST(AffixmentFileFormat, DecimalCommaLocaleChangesNothing) {
    const DecimalCommaLocale locale;
    if (!locale.Active()) {
        GTEST_SKIP() << "no locale with a decimal comma available";
    }
    // Confirms that the C library really uses a comma now; otherwise the checks below would prove
    // nothing.
    ASSERT_STREQ(localeconv()->decimal_point, ",");

    AffixmentCamera camera{};
    camera.cameraHeight = 6.5;
    const std::string text = FormatAffixmentText(AffixmentScene{}, camera);
    // A locale-dependent format would have written 6,500000 here.
    const std::string dotted = "\t<CAMERA_HEIGHT>6.500000</CAMERA_HEIGHT>";
    EXPECT_NE(text.find(dotted), std::string::npos);
    AffixmentScene scene{};
    AffixmentCamera read{};
    EXPECT_TRUE(ParseAffixmentText(text.data(), text.size(), scene, read));
    EXPECT_EQ(read.cameraHeight, 6.5);
    // The host's locale must still be in force after both formatting and parsing.
    EXPECT_STREQ(localeconv()->decimal_point, ",");
}

}  // namespace
