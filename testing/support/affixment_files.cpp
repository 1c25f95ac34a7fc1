#include "testing/support/affixment_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testing_support {
namespace {

// File names arrive as bytes in the locale's encoding; the wizard library takes wide text.
bool Widen(const std::string& path, std::wstring& out) {
    std::setlocale(LC_CTYPE, "");
    std::vector<wchar_t> buffer(path.size() + 1);
    const size_t count = std::mbstowcs(buffer.data(), path.c_str(), buffer.size());
    if (count == static_cast<size_t>(-1)) {
        return false;
    }
    out.assign(buffer.data(), count);
    return true;
}

// The system's reason why the file cannot be read, empty when it can: the wizard library answers
// only whether it loaded a file. Opening without blocking keeps a pipe from hanging the read.
std::string UnreadableReason(const std::string& path) {
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return std::strerror(errno);
    }
    char byte;
    const bool failed = read(file, &byte, 1) < 0 && errno != EAGAIN;
    const int reason = errno;
    close(file);
    return failed ? std::strerror(reason) : "";
}

}  // namespace

AffixmentFiles::AffixmentFiles(const std::string& library) : library_(library) {
    if (!library_.IsOpen()) {
        error_ = library_.Error();
        return;
    }
    load_ = library_.Find<LoadFunction>("SCN_LoadFromFileW");
    save_ = library_.Find<SaveFunction>("SCN_SaveToFileW");
    if (load_ == nullptr || save_ == nullptr) {
        error_ = library_.Error();
    }
}

std::string AffixmentFiles::Load(const std::string& path, AffixmentScene& scene,
                                 AffixmentCamera& camera) {
    std::wstring wide;
    if (!error_.empty()) {
        return error_;
    }
    const std::string unreadable = UnreadableReason(path);
    if (!unreadable.empty()) {
        return "cannot read " + path + ": " + unreadable;
    }
    if (!Widen(path, wide)) {
        return "cannot convert the file name " + path;
    }
    if (load_(wide.c_str(), &scene, &camera) != 1) {
        return path + " is not an affixment file (XML with the root AFFIXMENT and a VERSION of 1)";
    }
    return {};
}

std::string AffixmentFiles::Save(const std::string& path, const AffixmentScene& scene,
                                 const AffixmentCamera& camera) {
    std::wstring wide;
    if (!error_.empty()) {
        return error_;
    }
    if (!Widen(path, wide)) {
        return "cannot convert the file name " + path;
    }
    if (save_(wide.c_str(), &scene, &camera) != 1) {
        return "cannot write " + path;
    }
    return {};
}

}  // namespace testing_support
