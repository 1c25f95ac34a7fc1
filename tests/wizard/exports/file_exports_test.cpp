/*
 * Checks the scene file exports: SCN_SaveToFileW and SCN_SaveToFileA write a scene and a camera
 * record to a wide or a UTF-8 narrow path, SCN_LoadFromFileW and SCN_LoadFromFileA read them back,
 * and each returns 1 on success and 0 on failure. Every test gets a fresh folder under /tmp, made
 * by mkdtemp in SetUp and removed in TearDown, plus a scene and a camera with a few nonzero
 * fields. The tests cover null arguments, round trips through both kinds of path, a missing file,
 * paths that cannot be encoded and the errno a failed save leaves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scenecal64.h"

namespace {

namespace fs = std::filesystem;

class FileExports : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp creates the folder and writes its name over the Xs in pattern.
        char pattern[] = "/tmp/scenecal_api_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Nonzero values in several fields, one earth coordinate negative, so a round trip shows
        // each of them written and read.
        scene_.lanes = 3;
        scene_.direction[1] = 1;
        scene_.laneWidth[0] = 33, scene_.laneWidth[1] = 33, scene_.laneWidth[2] = 34;
        scene_.earth[2] = {-1250, 3000};
        scene_.rightRoadEdge[0] = {700, 570};
        camera_.effectivePixelsWidth = 752;
        camera_.cellWidth = 6.5;
        camera_.cameraHeight = 7.25;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }
    // The folder's name is ASCII; the standard library cannot convert other names in the "C"
    // locale of the test.
    std::wstring WidePath(const wchar_t* name) const {
        const std::string folder = folder_.string();
        return std::wstring(folder.begin(), folder.end()) + L"/" + name;
    }

    fs::path folder_;
    AffixmentScene scene_{};
    AffixmentCamera camera_{};
};

TEST_F(FileExports, NullArgumentsFail) {
    const std::wstring wide = WidePath(L"a.xml");
    const std::string narrow = Path("a.xml");
    AffixmentScene scene{};
    AffixmentCamera camera{};
    // Each null argument gives 0 before anything is written, as the check for a.xml below shows.
    EXPECT_EQ(SCN_SaveToFileW(nullptr, &scene, &camera), 0);
    EXPECT_EQ(SCN_SaveToFileW(wide.c_str(), nullptr, &camera), 0);
    EXPECT_EQ(SCN_SaveToFileW(wide.c_str(), &scene, nullptr), 0);
    EXPECT_EQ(SCN_SaveToFileA(nullptr, &scene, &camera), 0);
    EXPECT_EQ(SCN_SaveToFileA(narrow.c_str(), nullptr, &camera), 0);
    EXPECT_EQ(SCN_SaveToFileA(narrow.c_str(), &scene, nullptr), 0);
    EXPECT_FALSE(fs::exists(folder_ / "a.xml"));

    // The file now exists, so the load failures below come from the null arguments alone.
    ASSERT_EQ(SCN_SaveToFileW(wide.c_str(), &scene, &camera), 1);
    EXPECT_EQ(SCN_LoadFromFileW(nullptr, &scene, &camera), 0);
    EXPECT_EQ(SCN_LoadFromFileW(wide.c_str(), nullptr, &camera), 0);
    EXPECT_EQ(SCN_LoadFromFileW(wide.c_str(), &scene, nullptr), 0);
    EXPECT_EQ(SCN_LoadFromFileA(nullptr, &scene, &camera), 0);
    EXPECT_EQ(SCN_LoadFromFileA(narrow.c_str(), nullptr, &camera), 0);
    EXPECT_EQ(SCN_LoadFromFileA(narrow.c_str(), &scene, nullptr), 0);
}

TEST_F(FileExports, WideSaveAndLoadRoundTrip) {
    const std::wstring path = WidePath(L"сцена.xml");
    ASSERT_EQ(SCN_SaveToFileW(path.c_str(), &scene_, &camera_), 1);
    AffixmentScene scene;
    AffixmentCamera camera;
    // Filled with 0x5A, so a field the load leaves unwritten fails the comparison.
    std::memset(&scene, 0x5A, sizeof scene);
    std::memset(&camera, 0x5A, sizeof camera);
    ASSERT_EQ(SCN_LoadFromFileW(path.c_str(), &scene, &camera), 1);
    EXPECT_EQ(std::memcmp(&scene, &scene_, sizeof scene), 0);
    EXPECT_EQ(std::memcmp(&camera, &camera_, sizeof camera), 0);
}

// The test process keeps the "C" locale, as a program that never sets one: its UTF-8 names
// must still reach the same files as the wide paths.
TEST_F(FileExports, NarrowPathsNameTheSameFilesAsWidePaths) {
    const std::string narrow = Path("\xD1\x81\xD1\x86\xD0\xB5\xD0\xBD\xD0\xB0.xml");  // "сцена"
    const std::wstring wide = WidePath(L"сцена.xml");
    // Saved through the narrow path, then read through the wide one and through the narrow one.
    ASSERT_EQ(SCN_SaveToFileA(narrow.c_str(), &scene_, &camera_), 1);
    AffixmentScene scene{};
    AffixmentCamera camera{};
    ASSERT_EQ(SCN_LoadFromFileW(wide.c_str(), &scene, &camera), 1);
    EXPECT_EQ(std::memcmp(&scene, &scene_, sizeof scene), 0);

    AffixmentScene viaNarrow{};
    AffixmentCamera cameraViaNarrow{};
    ASSERT_EQ(SCN_LoadFromFileA(narrow.c_str(), &viaNarrow, &cameraViaNarrow), 1);
    EXPECT_EQ(std::memcmp(&viaNarrow, &scene_, sizeof viaNarrow), 0);
    EXPECT_EQ(std::memcmp(&cameraViaNarrow, &camera_, sizeof cameraViaNarrow), 0);
}

TEST_F(FileExports, MissingFileFailsAndLeavesRecords) {
    // The records start as copies of the fixture's, so the comparisons below show the failed loads
    // wrote nothing into them.
    AffixmentScene scene = scene_;
    AffixmentCamera camera = camera_;
    EXPECT_EQ(SCN_LoadFromFileW(WidePath(L"none.xml").c_str(), &scene, &camera), 0);
    EXPECT_EQ(SCN_LoadFromFileA(Path("none.xml").c_str(), &scene, &camera), 0);
    EXPECT_EQ(std::memcmp(&scene, &scene_, sizeof scene), 0);
    EXPECT_EQ(std::memcmp(&camera, &camera_, sizeof camera), 0);
}

TEST_F(FileExports, UnencodablePathsFail) {
    // A lone high surrogate has no UTF-8 form, and the byte 0xFF never occurs in UTF-8, so both
    // paths fail with EILSEQ and the folder stays empty.
    const std::wstring surrogate = WidePath(L"x") + L'\xD800';
    EXPECT_EQ(SCN_SaveToFileW(surrogate.c_str(), &scene_, &camera_), 0);
    EXPECT_EQ(errno, EILSEQ);
    const std::string invalidUtf8 = Path("\xFF.xml");
    EXPECT_EQ(SCN_SaveToFileA(invalidUtf8.c_str(), &scene_, &camera_), 0);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_TRUE(fs::is_empty(folder_));
}

// A caller learns from errno why a save failed, to tell the operator.
TEST_F(FileExports, AFailedSaveLeavesItsReasonInErrno) {
    // No such folder gives ENOENT, a folder as the target EISDIR, and a null path EINVAL.
    EXPECT_EQ(SCN_SaveToFileW(WidePath(L"missing/scene.xml").c_str(), &scene_, &camera_), 0);
    EXPECT_EQ(errno, ENOENT);
    fs::create_directory(folder_ / "sub");
    EXPECT_EQ(SCN_SaveToFileA(Path("sub").c_str(), &scene_, &camera_), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(SCN_SaveToFileW(nullptr, &scene_, &camera_), 0);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace
