// What a save flushes to the disk and when, seen through the C library calls that this
// executable intercepts: the new file before it takes the target's place, the folder after,
// and both before the save answers; and what a save in place leaves when it is killed
// before or after any of these calls or its writes, or when a flush of the file fails.
#include <dlfcn.h>
#include <fcntl.h>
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
#include <utility>
#include <vector>

#include "sample_records.h"
#include "temp_folder.h"
#include "unprivileged_child.h"
#include "wizard/affixment_file.h"

namespace {

struct DiskCalls {
    bool recording = false;
    int folderFlushError = 0;  // the error a flush of a folder fails with; 0 lets it run
    int fileFlushError = 0;    // the error the next flush of a file fails with, once
    size_t killAt = SIZE_MAX;  // the moment, counted from 0, that the process dies at
    size_t moments = 0;        // before and after each recorded call
    std::vector<std::string> calls;
};
DiskCalls g_disk;

void Moment() {
    if (g_disk.moments++ == g_disk.killAt) {
        kill(getpid(), SIGKILL);
    }
}

// Runs a call, noting it while a save is recorded, with a moment before and after it.
template <class Call>
auto Recorded(const char* name, Call call) {
    if (!g_disk.recording) {
        return call();
    }
    Moment();
    g_disk.calls.push_back(name);
    const auto result = call();
    Moment();
    return result;
}

template <class Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool IsOfType(int fd, mode_t type) {
    struct stat status;
    return fstat(fd, &status) == 0 && (status.st_mode & S_IFMT) == type;
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int(int)>("fsync");
    const bool folder = g_disk.recording && IsOfType(fd, S_IFDIR);
    return Recorded(folder ? "flush folder" : "flush file", [&] {
        if (folder && g_disk.folderFlushError != 0) {
            errno = g_disk.folderFlushError;
            return -1;
        }
        if (!folder && g_disk.recording && g_disk.fileFlushError != 0) {
            errno = std::exchange(g_disk.fileFlushError, 0);
            return -1;
        }
        return next(fd);
    });
}

extern "C" int syncfs(int fd) noexcept {
    static const auto next = Next<int(int)>("syncfs");
    return Recorded("flush file system", [&] { return next(fd); });
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder,
                        const char* newName) noexcept {
    static const auto next = Next<int(int, const char*, int, const char*)>("renameat");
    return Recorded("replace", [&] { return next(oldFolder, oldName, newFolder, newName); });
}

extern "C" int ftruncate(int fd, off_t length) noexcept {
    static const auto next = Next<int(int, off_t)>("ftruncate");
    return Recorded("truncate", [&] { return next(fd, length); });
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    static const auto next = Next<ssize_t(int, const void*, size_t, off_t)>("pwrite");
    return Recorded("write", [&] { return next(fd, data, size, offset); });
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
    EXPECT_EQ(g_disk.calls,
              (std::vector<std::string>{"write", "flush file", "replace", "flush folder"}));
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

// A calibration to be saved in place: the file holds oldText and is writable, in a folder that
// refuses new files.
void PrepareInPlace(const TempFolder& folder, const std::string& oldText) {
    namespace fs = std::filesystem;
    fs::permissions(folder.path(), fs::perms::all);
    WriteBytes(folder.File("scene.xml"), oldText);
    fs::permissions(folder.File("scene.xml"), fs::perms::all);
    fs::permissions(folder.path(), fs::perms::all & ~fs::perms::owner_write &
                                       ~fs::perms::group_write & ~fs::perms::others_write);
}

// A folder that refuses new files has its calibration written in place. Killed before or
// after any call of that save that touches the file, whether the new calibration is shorter
// than the old, as long or longer, the file holds one of the two whole and never a zero byte,
// which would make it unreadable to a conforming reader of XML. Left to its end, the save
// lengthens the file with blanks and flushes them where it grows, then writes and flushes the
// padded calibration, and only then cuts it to length and flushes again.
TEST_F(AffixmentFileFlush, AKilledSaveInPlaceLeavesTheOldOrTheNewCalibrationWhole) {
    for (const LengthChange& c : LengthChanges()) {
        const std::string& oldText = c.before;
        const std::string newText = FormatAffixmentText(c.after, SampleCamera());
        ASSERT_NE(ParsedText(oldText), ParsedText(newText));
        std::vector<std::string> calls = {"write", "flush file", "truncate", "flush file"};
        if (newText.size() > oldText.size()) {
            calls.insert(calls.begin(), {"write", "flush file"});
        }
        for (size_t moment = 0;; ++moment) {
            SCOPED_TRACE(std::string(c.newContent) + ", to be killed at moment " +
                         std::to_string(moment));
            ASSERT_LT(moment, 100u);
            PrepareInPlace(folder_, oldText);
            const int status = WaitStatusOfUnprivileged([&] {
                g_disk.killAt = moment;
                g_disk.recording = true;
                const bool saved = SaveAffixmentFile(folder_.WideFile("scene.xml").c_str(), c.after,
                                                     SampleCamera());
                g_disk.recording = false;
                // A write that the system cuts short is followed by one for the rest.
                auto& made = g_disk.calls;
                made.erase(std::unique(made.begin(), made.end()), made.end());
                return saved && made == calls ? 0 : 1;
            });
            const std::string bytes = ReadBytes(folder_.File("scene.xml"));
            EXPECT_EQ(bytes.find('\0'), std::string::npos) << bytes;
            const std::string loaded = LoadedText(folder_.WideFile("scene.xml"));
            EXPECT_TRUE(loaded == ParsedText(oldText) || loaded == ParsedText(newText)) << bytes;
            if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                EXPECT_EQ(bytes, newText);
                break;
            }
        }
    }
}

// Where the file system reports a lack of space only when the data is flushed, the flush of a
// growth fails the save before the old calibration changes, and it stays byte for byte. A save
// that needs no growth flushes first after its write: the file then holds the new calibration.
TEST_F(AffixmentFileFlush, AFileFlushThatFailsInPlaceLeavesTheOldCalibrationUntilTheWrite) {
    for (const LengthChange& c : LengthChanges()) {
        SCOPED_TRACE(c.newContent);
        const std::string newText = FormatAffixmentText(c.after, SampleCamera());
        PrepareInPlace(folder_, c.before);
        const int status = WaitStatusOfUnprivileged([&] {
            g_disk.fileFlushError = EIO;
            g_disk.recording = true;
            const bool saved =
                SaveAffixmentFile(folder_.WideFile("scene.xml").c_str(), c.after, SampleCamera());
            return !saved && errno == EIO ? 0 : 1;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        if (newText.size() > c.before.size()) {
            EXPECT_EQ(ReadBytes(folder_.File("scene.xml")), c.before);
        } else {
            EXPECT_EQ(LoadedText(folder_.WideFile("scene.xml")), ParsedText(newText));
        }
    }
}

}  // namespace
