// What a save flushes to the disk and when, seen through the C library calls that this
// executable intercepts: the new file before it takes the target's place, the folder after,
// and both before the save answers; and what a save in place leaves when it is killed
// before any of these calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_records.h"
#include "temp_folder.h"
#include "unprivileged_child.h"
#include "wizard/affixment_file.h"

namespace {

struct DiskCalls {
    bool recording = false;
    int folderFlushError = 0;      // the error a flush of a folder fails with; 0 lets it run
    size_t killBefore = SIZE_MAX;  // the recorded call, counted from 0, that the process dies at
    std::vector<std::string> calls;
};
DiskCalls g_disk;

// Notes a call that is about to run, or kills the process there when it is the one to die at.
void Record(const char* call) {
    if (g_disk.calls.size() == g_disk.killBefore) {
        kill(getpid(), SIGKILL);
    }
    g_disk.calls.push_back(call);
}

template <class Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool IsFolder(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int(int)>("fsync");
    if (g_disk.recording) {
        const bool folder = IsFolder(fd);
        Record(folder ? "flush folder" : "flush file");
        if (folder && g_disk.folderFlushError != 0) {
            errno = g_disk.folderFlushError;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int syncfs(int fd) noexcept {
    static const auto next = Next<int(int)>("syncfs");
    if (g_disk.recording) {
        Record("flush file system");
    }
    return next(fd);
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder,
                        const char* newName) noexcept {
    static const auto next = Next<int(int, const char*, int, const char*)>("renameat");
    if (g_disk.recording) {
        Record("replace");
    }
    return next(oldFolder, oldName, newFolder, newName);
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
    static const auto next = Next<int(int, off_t)>("ftruncate");
    if (g_disk.recording) {
        Record("truncate");
    }
    return next(fd, length);
}

namespace {

class AffixmentFileFlush : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(folder_.File("scene.xml"), "the previous calibration"); }
    void TearDown() override { g_disk = DiskCalls(); }
    bool Save() {
        g_disk.recording = true;
        const bool saved =
            SaveAffixmentFile(folder_.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera());
        g_disk.recording = false;
        return saved;
    }
    TempFolder folder_;
};

TEST_F(AffixmentFileFlush, TheFileIsFlushedBeforeItReplacesTheTargetAndTheFolderAfter) {
    ASSERT_TRUE(Save());
    EXPECT_EQ(g_disk.calls, (std::vector<std::string>{"flush file", "replace", "flush folder"}));
}

TEST_F(AffixmentFileFlush, AFolderFlushThatFailsFailsTheSave) {
    g_disk.folderFlushError = EIO;
    EXPECT_FALSE(Save());
    EXPECT_EQ(errno, EIO);
    // A file system that cannot flush folders keeps them by other means.
    g_disk.folderFlushError = EINVAL;
    EXPECT_TRUE(Save());
}

// Without the right to read the folder, it cannot be flushed by itself: its file system is.
TEST_F(AffixmentFileFlush, AFolderThatCannotBeReadIsFlushedWithItsFileSystem) {
    namespace fs = std::filesystem;
    fs::permissions(folder_.path(), fs::perms::owner_write | fs::perms::owner_exec |
                                        fs::perms::group_write | fs::perms::group_exec |
                                        fs::perms::others_write | fs::perms::others_exec);
    fs::permissions(folder_.File("scene.xml"), fs::perms::all);
    const int status = WaitStatusOfUnprivileged([&] {
        const bool saved = Save();
        const auto& calls = g_disk.calls;
        return saved && !calls.empty() && calls.back() == "flush file system" &&
                       std::count(calls.begin(), calls.end(), "flush folder") == 0
                   ? 0
                   : 1;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The records that a file or a text reads as, written out again so that equal records give
// equal texts; empty when they do not read.
std::string LoadedText(const std::wstring& fileName) {
    AffixmentScene scene{};
    AffixmentCamera camera{};
    return LoadAffixmentFile(fileName.c_str(), scene, camera) ? FormatAffixmentText(scene, camera)
                                                              : std::string();
}
std::string ParsedText(const std::string& text) {
    AffixmentScene scene{};
    AffixmentCamera camera{};
    return ParseAffixmentText(text.data(), text.size(), scene, camera)
               ? FormatAffixmentText(scene, camera)
               : std::string();
}

// A folder that refuses new files has its calibration written in place. Killed before any of
// that save's disk calls, with new content shorter or longer than the old, the file holds the
// new calibration whole: before the file is cut to its length, with blanks ending in a
// newline where the old content went on.
TEST_F(AffixmentFileFlush, AKilledSaveInPlaceLeavesTheNewCalibrationWhole) {
    namespace fs = std::filesystem;
    const std::string sampleText = FormatAffixmentText(SampleScene(), SampleCamera());
    const std::string zeroText = FormatAffixmentText(AffixmentScene{}, AffixmentCamera{});
    ASSERT_LT(zeroText.size(), sampleText.size());
    const std::vector<std::string> calls = {"flush file", "truncate", "flush file"};
    const struct {
        const char* moment;
        size_t killBefore;
        bool truncated;
    } moments[] = {
        {"after the write", 0, false},
        {"before the truncation", 1, false},
        {"after the truncation", 2, true},
        {"never", SIZE_MAX, true},
    };
    for (const bool shorter : {true, false}) {
        const std::string& oldText = shorter ? sampleText : zeroText;
        const std::string& newText = shorter ? zeroText : sampleText;
        const std::string padding =
            shorter ? std::string(oldText.size() - newText.size() - 1, ' ') + "\n" : "";
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string(shorter ? "shorter" : "longer") + ", killed " + m.moment);
            fs::permissions(folder_.path(), fs::perms::all);
            WriteBytes(folder_.File("scene.xml"), oldText);
            fs::permissions(folder_.File("scene.xml"), fs::perms::all);
            fs::permissions(folder_.path(), fs::perms::all & ~fs::perms::owner_write &
                                                ~fs::perms::group_write & ~fs::perms::others_write);
            const int status = WaitStatusOfUnprivileged([&] {
                g_disk.killBefore = m.killBefore;
                const AffixmentScene scene = shorter ? AffixmentScene{} : SampleScene();
                const AffixmentCamera camera = shorter ? AffixmentCamera{} : SampleCamera();
                g_disk.recording = true;
                const bool saved =
                    SaveAffixmentFile(folder_.WideFile("scene.xml").c_str(), scene, camera);
                return saved && g_disk.calls == calls ? 0 : 1;
            });
            if (m.killBefore < calls.size()) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            EXPECT_EQ(LoadedText(folder_.WideFile("scene.xml")), ParsedText(newText));
            EXPECT_EQ(ReadBytes(folder_.File("scene.xml")),
                      m.truncated ? newText : newText + padding);
        }
    }
}

}  // namespace
