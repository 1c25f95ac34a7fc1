/*
 * Tests ParseAffixmentText, LoadAffixmentFile and ReadXmlValue by starting from records filled
 * with 0x5A and checking which bytes a read changes. The cases cover documents that must be
 * refused whole, the version check, how text becomes integers and doubles, elements that hold no
 * text, element order, entity declarations, trailing blanks and paths that cannot be read. A
 * failed read must leave all of both records as they were, while a read that succeeds changes only
 * the fields it finds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "sample_records.h"
#include "temp_folder.h"
#include "wizard/affixment_file.h"

namespace {

// Records filled with a pattern, so that every field a read leaves alone is visible.
struct Records {
    // Every Records starts with the same fill, which lets Untouched compare against a freshly
    // built one.
    Records() {
        std::memset(&scene, 0x5A, sizeof scene);
        std::memset(&camera, 0x5A, sizeof camera);
    }
    bool Parse(const std::string& text) {
        return ParseAffixmentText(text.data(), text.size(), scene, camera);
    }
    bool Untouched() const {
        // 140 is the size of both records together, the length that Bytes returns.
        return std::memcmp(Records().Bytes().data(), Bytes().data(), 140) == 0;
    }
    std::string Bytes() const {
        return std::string(reinterpret_cast<const char*>(&scene), sizeof scene) +
               std::string(reinterpret_cast<const char*>(&camera), sizeof camera);
    }
    AffixmentScene scene;
    AffixmentCamera camera;
};

// Gives the smallest document shape the reader accepts once VERSION reads as 1.
std::string Document(const std::string& children) {
    return "<?xml version=\"1.0\"?><AFFIXMENT>" + children + "</AFFIXMENT>";
}

// Each case must fail without touching any byte, so the shape of the document and its version are
// checked before any field is written. For example, "version 2" carries a valid LANES that still
// must not reach the record. "version 0x1" fails because the conversion stops at the x and yields
// 0. A version behind a comment or in CDATA fails because the first child of the element is not
// text. After the root, blanks alone are accepted, as the trailing blanks test shows, but the "1"
// here is not.
TEST(AffixmentFileRead, RejectedDocumentsLeaveTheRecords) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"version 2", Document("<VERSION>2</VERSION><LANES>3</LANES>")},
        {"version 0x1", Document("<VERSION>0x1</VERSION><LANES>3</LANES>")},
        {"version missing", Document("<LANES>3</LANES>")},
        {"version empty", Document("<VERSION></VERSION><LANES>3</LANES>")},
        {"version not text", Document("<VERSION><V>1</V></VERSION><LANES>3</LANES>")},
        {"version after a comment", Document("<VERSION><!--one-->1</VERSION>")},
        {"version in CDATA", Document("<VERSION><![CDATA[1]]></VERSION>")},
        {"version abc", Document("<VERSION>abc</VERSION>")},
        {"another root", "<SCENE><VERSION>1</VERSION><LANES>3</LANES></SCENE>"},
        {"root below another", "<X><AFFIXMENT><VERSION>1</VERSION></AFFIXMENT></X>"},
        {"unclosed root", "<AFFIXMENT><VERSION>1</VERSION><LANES>3</LANES>"},
        {"mismatched tags", "<AFFIXMENT><VERSION>1</LANES></AFFIXMENT>"},
        {"two roots", Document("<VERSION>1</VERSION>") + Document("<VERSION>1</VERSION>")},
        {"text before the root", "1<AFFIXMENT><VERSION>1</VERSION></AFFIXMENT>"},
        {"text after the root", Document("<VERSION>1</VERSION>") + "\r\n1\r\n"},
        {"CDATA outside the root", Document("<VERSION>1</VERSION>") + "<![CDATA[1]]>"},
        {"empty", ""},
        {"not XML", "VERSION=1\nLANES=3\n"},
        {"binary", std::string("\0\xFF\xFE\x01<", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        EXPECT_FALSE(records.Parse(c.text));
        EXPECT_TRUE(records.Untouched());
    }
}

// Conversion skips leading blanks, takes a sign and stops at the first non-digit, so " 1", "+1"
// and "1x" all give 1. 257 is 256 + 1, and -255 as 32 bits ends in the byte 01; both keep a low
// byte of 1.
TEST(AffixmentFileRead, VersionComparesOnlyItsLowEightBits) {
    for (const char* version : {"1", "257", " 1", "+1", "1x", "-255"}) {
        SCOPED_TRACE(version);
        Records records;
        EXPECT_TRUE(records.Parse(Document(std::string("<VERSION>") + version + "</VERSION>")));
    }
}

// A file holding only "VERSION" loads and leaves both records as they were.
TEST(AffixmentFileRead, OnlyVersionLeavesTheRecords) {
    Records records;
    EXPECT_TRUE(records.Parse(Document("<VERSION>1</VERSION>")));
    EXPECT_TRUE(records.Untouched());
}

// Text becomes a 32-bit long, clamped at its limits, and is then stored in the field's own type.
// For lanes, "-5" becomes 4294967296 - 5 = 4294967291, and "-99999999999" clamps to -2147483648,
// which is stored as 2147483648. For IMAGE_X1, "70000" keeps 70000 - 65536 = 4464, and "32768"
// wraps to -32768. Only decimal is read, so "0x10" stops after its 0. The character reference in
// "&#52;2" is expanded before conversion, giving "42".
TEST(AffixmentFileRead, IntegerTextConvertsAsA32BitLong) {
    const struct {
        const char* element;
        const char* text;
        int64_t expected;  // the field's value as its own type
    } cases[] = {
        {"LANES", "3", 3},
        {"LANES", "99999999999", 2147483647},
        {"LANES", "4294967295", 2147483647},
        {"LANES", "-5", 4294967291},
        {"LANES", "-99999999999", 2147483648},
        {"LANES", "abc", 0},
        {"LANES", "12x", 12},
        {"LANES", " \t\n 7 ", 7},
        {"LANES", "+8", 8},
        {"LANES", "0x10", 0},
        {"LANES", "1.9", 1},
        {"LANES", "- 4", 0},
        {"LANES", "&#52;2", 42},
        {"IMAGE_X1", "70000", 4464},
        {"IMAGE_X1", "-1250", -1250},
        {"IMAGE_X1", "32768", -32768},
        {"IMAGE_X1", "99999999999", -1},  // low 16 bits of 2147483647
        {"IMAGE_X1", "-99999999999", 0},  // low 16 bits of -2147483648
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.text);
        Records records;
        ASSERT_TRUE(records.Parse(Document(std::string("<VERSION>1</VERSION><") + c.element + ">" +
                                           c.text + "</" + c.element + ">")));
        if (std::string(c.element) == "LANES") {
            // The braces would reject a narrowing conversion at compile time, so the value is
            // compared exactly as the field stores it.
            EXPECT_EQ(uint32_t{records.scene.lanes}, c.expected);
        } else {
            EXPECT_EQ(int16_t{records.scene.image[0].x}, c.expected);
        }
    }
}

// Numbers are read with a dot whatever the locale, so "6,5" stops at the comma and gives 6.0.
// "1e999" overflows to HUGE_VAL, and the hexadecimal "0x1p3" is 1 * 2^3 = 8, unlike the integer
// case, where "0x10" gives 0.
TEST(AffixmentFileRead, DoubleTextConvertsAsStrtodInTheCLocale) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"6.500000", 6.5},   {"6,5", 6.0},          {"  -0.25e1m", -2.5}, {"abc", 0.0},
        {"1e999", HUGE_VAL}, {"-1e999", -HUGE_VAL}, {"0x1p3", 8.0},       {"inf", HUGE_VAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Records records;
        ASSERT_TRUE(records.Parse(
            Document(std::string("<VERSION>1</VERSION><FOCUS>") + c.text + "</FOCUS>")));
        EXPECT_EQ(double{records.camera.focus}, c.expected);
    }
    Records records;
    // NaN never equals itself, so isnan checks it instead.
    ASSERT_TRUE(records.Parse(Document("<VERSION>1</VERSION><FOCUS>nan</FOCUS>")));
    EXPECT_TRUE(std::isnan(double{records.camera.focus}));
}

// A value is read from the element's first child only when that is text; otherwise the field
// keeps its value and the read goes on.
TEST(AffixmentFileRead, ElementsWithoutATextValueLeaveTheirField) {
    // In every form the first child of LANES is not text: it is absent, an element, a comment, a
    // processing instruction or a CDATA section. Lanes then keeps its fill, and the FOCUS after it
    // is still read.
    for (const char* lanes :
         {"<LANES/>", "<LANES></LANES>", "<LANES>  </LANES>", "<LANES><N>3</N></LANES>",
          "<LANES><!--x-->3</LANES>", "<LANES><?pi?>3</LANES>", "<LANES><![CDATA[3]]></LANES>"}) {
        SCOPED_TRACE(lanes);
        Records records;
        ASSERT_TRUE(records.Parse(
            Document(std::string("<VERSION>1</VERSION>") + lanes + "<FOCUS>2</FOCUS>")));
        EXPECT_EQ(uint32_t{records.scene.lanes}, 0x5A5A5A5Au);
        EXPECT_EQ(double{records.camera.focus}, 2.0);
    }
}

// Elements in another order, with extra elements, attributes, comments and a second copy of
// an element between them read the same: each path's first element in document order counts.
TEST(AffixmentFileRead, OrderAndExtraElementsDoNotMatter) {
    const std::string sample = ReadBytes(SampleFileName());
    Records expected;
    ASSERT_TRUE(expected.Parse(sample));

    // Each CRLF line between the first VERSION and the blank line before the closing tag holds one
    // element.
    const size_t begin = sample.find("\t<VERSION>");
    const size_t end = sample.find("\r\n\r\n</AFFIXMENT>");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string reordered;
    size_t lineStart = begin;
    // Each line is put in front of what has been built so far, which reverses the order. lineEnd
    // is clamped so that the last line stops at end, and +2 steps over the CRLF.
    while (lineStart < end) {
        size_t lineEnd = sample.find("\r\n", lineStart);
        lineEnd = lineEnd > end ? end : lineEnd;
        const std::string line = sample.substr(lineStart, lineEnd - lineStart);
        reordered = line + "<EXTRA a=\"1\">5</EXTRA><!-- note -->\n" + reordered;
        lineStart = lineEnd + 2;
    }
    // A second LANES and a nested AFFIXMENT/LANES follow the reversed lines; neither may change
    // lanes, since the sample's LANES comes first and the nested one lies on another path.
    const std::string text =
        Document(reordered + "<LANES>6</LANES><AFFIXMENT><LANES>5</LANES></AFFIXMENT>");
    Records records;
    ASSERT_TRUE(records.Parse(text));
    EXPECT_EQ(records.Bytes(), expected.Bytes());
}

// No DTD and no external entity is ever loaded: a declared entity stays unexpanded text,
// so neither a file's content nor an internal replacement text reaches a field.
TEST(AffixmentFileRead, EntityDeclarationsAreNotProcessed) {
    // Loading the external entity would give lanes 5, and expanding "inside" and "lol" would give
    // 4 and 44444. Left unexpanded, text such as "&outside;" has no leading digit, so it converts
    // to 0.
    TempFolder folder;
    WriteBytes(folder.File("secret.txt"), "5");
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE AFFIXMENT [\n"
        "<!ENTITY outside SYSTEM \"file://" +
        folder.File("secret.txt") +
        "\">\n<!ENTITY inside \"4\">\n"
        "<!ENTITY lol \"&inside;&inside;&inside;&inside;&inside;\">\n]>\n"
        "<AFFIXMENT><VERSION>1</VERSION><LANES>&outside;</LANES>"
        "<DIRECTION_1>&inside;</DIRECTION_1><LANE_WIDTH_1>&lol;</LANE_WIDTH_1>"
        "</AFFIXMENT>";
    Records records;
    ASSERT_TRUE(records.Parse(text));
    EXPECT_EQ(uint32_t{records.scene.lanes}, 0u);
    EXPECT_EQ(uint32_t{records.scene.direction[0]}, 0u);
    EXPECT_EQ(uint32_t{records.scene.laneWidth[0]}, 0u);
}

// A save in place that is cut off before the file is cut to its length leaves the writer's
// text followed by blanks ending in a newline, as long as the rest of the old file was.
TEST(AffixmentFileRead, TheWritersFileLoadsWithTrailingBlanks) {
    const std::string text = FormatAffixmentText(SampleScene(), SampleCamera());
    Records expected;
    ASSERT_TRUE(expected.Parse(text));
    TempFolder folder;
    // The tails are none, a lone newline, and 4095 spaces plus a newline (4096 bytes). All three
    // must read like the bare text, whereas the "text after the root" case above fails because of
    // its non-blank 1.
    for (const std::string& blanks :
         {std::string(), std::string("\n"), std::string(4095, ' ') + "\n"}) {
        SCOPED_TRACE(blanks.size());
        WriteBytes(folder.File("scene.xml"), text + blanks);
        Records records;
        ASSERT_TRUE(
            LoadAffixmentFile(folder.WideFile("scene.xml").c_str(), records.scene, records.camera));
        EXPECT_EQ(records.Bytes(), expected.Bytes());
    }
}

// Each failing path must leave the records untouched, while a valid file in the same folder still
// loads, so these failures come from the paths themselves.
TEST(AffixmentFileRead, FilesThatCannotBeReadFail) {
    TempFolder folder;
    WriteBytes(folder.File("scene.xml"), Document("<VERSION>1</VERSION><LANES>3</LANES>"));
    // A valid start followed by 16 MiB of zeros, as a file of another kind picked by mistake.
    WriteBytes(folder.File("huge.xml"), Document("<VERSION>1</VERSION><LANES>3</LANES>"));
    // Pads the valid start with zero bytes to (16 << 20) + 1 = 16777217 bytes.
    std::filesystem::resize_file(folder.File("huge.xml"), (size_t{16} << 20) + 1);
    const struct {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"missing file", folder.WideFile("none.xml")},
        {"a huge file", folder.WideFile("huge.xml")},
        {"a folder", folder.WideFile("")},
        {"empty path", L""},
        {"a device", L"/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Records records;
        EXPECT_FALSE(LoadAffixmentFile(c.path.c_str(), records.scene, records.camera));
        EXPECT_TRUE(records.Untouched());
    }
    Records records;
    EXPECT_TRUE(
        LoadAffixmentFile(folder.WideFile("scene.xml").c_str(), records.scene, records.camera));
    EXPECT_EQ(uint32_t{records.scene.lanes}, 3u);
}

// ReadXmlValue finds an element by a slash path and stores its text at a width that the type code
// chooses. Codes 0 and 7 fail and leave all eight bytes as they were, codes 2 and 3 leave the same
// bytes, and so do 4 and 5. A missing element, a malformed path, a null destination or a null path
// each give false.
TEST(ReadXmlValue, TypeCodesChooseTheStoredWidth) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<R><V>-2</V></R>"));
    const struct {
        uint32_t type;
        bool read;
        const char* bytes;  // the destination afterwards, which starts as eight 0x5A bytes
    } cases[] = {
        {0, false, "\x5A\x5A\x5A\x5A\x5A\x5A\x5A\x5A"},
        {1, true, "\xFE\x5A\x5A\x5A\x5A\x5A\x5A\x5A"},
        {2, true, "\xFE\xFF\x5A\x5A\x5A\x5A\x5A\x5A"},
        {3, true, "\xFE\xFF\x5A\x5A\x5A\x5A\x5A\x5A"},
        {4, true, "\xFE\xFF\xFF\xFF\x5A\x5A\x5A\x5A"},
        {5, true, "\xFE\xFF\xFF\xFF\x5A\x5A\x5A\x5A"},
        {7, false, "\x5A\x5A\x5A\x5A\x5A\x5A\x5A\x5A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Eight bytes are enough for the widest destination, a double.
        char destination[8];
        std::memset(destination, 0x5A, sizeof destination);
        EXPECT_EQ(ReadXmlValue(document, "R/V", destination, c.type), c.read);
        EXPECT_EQ(std::memcmp(destination, c.bytes, 8), 0);
    }
    // Starting the value at 1 makes the read of -2 visible.
    double value = 1;
    EXPECT_TRUE(ReadXmlValue(document, "R/V", &value, kXmlDouble));
    EXPECT_EQ(value, -2.0);
    EXPECT_FALSE(ReadXmlValue(document, "R/W", &value, kXmlDouble));
    EXPECT_FALSE(ReadXmlValue(document, "R/[", &value, kXmlDouble));
    EXPECT_FALSE(ReadXmlValue(document, "R/V", nullptr, kXmlDouble));
    EXPECT_FALSE(ReadXmlValue(document, nullptr, &value, kXmlDouble));
}

}  // namespace
