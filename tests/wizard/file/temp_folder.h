// A fresh folder under /tmp for one test, removed with everything in it afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place and creates the folder for its owner only; if
        // it fails, path_ stays empty.
        char pattern[] = "/tmp/scenecal_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        // Owner rights come back first so that a test that took them away does not block
        // remove_all. Errors go into ignored instead of being thrown from the destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string File(const char* name) const { return (path_ / name).string(); }
    // The folder's name is ASCII, so widening byte by byte is exact.
    std::wstring WideFile(const char* name) const {
        const std::string file = File(name);
        return std::wstring(file.begin(), file.end());
    }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    // Reads every byte unchanged; a file that cannot be opened reads as empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& fileName, const std::string& bytes) {
    // Creates or truncates the file; a failed write is not reported.
    std::ofstream(fileName, std::ios::binary) << bytes;
}
