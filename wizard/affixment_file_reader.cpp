#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <pugixml.hpp>

#include "wizard/affixment_file.h"
#include "wizard/affixment_file_fields.h"
#include "wizard/c_number_text.h"
#include "wizard/path_encoding.h"

namespace {

// Comments and processing instructions are kept as nodes so that an element whose first
// child is one of them has no text value. Text outside the root is kept as well, to be
// refused. pugixml expands only the predefined and numeric character references: it never
// loads a DTD or an external entity.
constexpr unsigned kParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

constexpr uint32_t TypeOf(AffixmentValueKind kind) {
    switch (kind) {
        case AffixmentValueKind::Int16:
            return kXmlInt16;
        case AffixmentValueKind::UInt32:
            return kXmlInt32;
        case AffixmentValueKind::Double:
            return kXmlDouble;
    }
    return 0;
}

// pugixml accepts several top-level elements and text beside them; XML allows exactly one
// element and, outside it, nothing but comments, processing instructions and white space.
bool HasOneDocumentElement(const pugi::xml_document& document) {
    int elements = 0;
    for (const pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            return false;
        }
        elements += node.type() == pugi::node_element;
    }
    return elements == 1;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// An affixment file takes under 2 KB; a file far larger is another kind of file picked by
// mistake, such as a video, and is refused before it is read into memory.
constexpr size_t kMaxFileBytes = size_t{16} << 20;

// Whole content of a regular file; anything else (a folder, a pipe, a device) is no
// affixment file, and opening without blocking keeps a pipe from hanging the read.
bool ReadRegularFile(const std::string& fileName, std::string& content) {
    const FileDescriptor file(open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uint64_t>(status.st_size) > kMaxFileBytes) {
        return false;
    }
    content.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.append(buffer, static_cast<size_t>(got));
        if (content.size() > kMaxFileBytes) {
            return false;
        }
    }
}

}  // namespace

bool ReadXmlValue(const pugi::xml_document& document, const char* path, void* destination,
                  uint32_t type) {
    if (path == nullptr || destination == nullptr) {
        return false;
    }
    pugi::xml_node text;
    try {
        text = document.select_nodes(path).first().node().first_child();
    } catch (const pugi::xpath_exception&) {
        return false;
    }
    if (text.type() != pugi::node_pcdata || type < kXmlInt8 || type > kXmlDouble) {
        return false;
    }
    if (type == kXmlDouble) {
        const double value = ParseDouble(text.value());
        std::memcpy(destination, &value, sizeof value);
        return true;
    }
    // The integer conversion reads 32 bits; the narrower types keep the low bits, which on a
    // little-endian machine are the first bytes.
    const int32_t value = ParseLong32(text.value());
    const size_t bytes = type == kXmlInt8 ? 1 : type <= kXmlInt16Too ? 2 : 4;
    std::memcpy(destination, &value, bytes);
    return true;
}

bool ParseAffixmentText(const void* data, size_t size, AffixmentScene& scene,
                        AffixmentCamera& camera) {
    pugi::xml_document document;
    if (!document.load_buffer(data, size, kParseOptions) || !HasOneDocumentElement(document)) {
        return false;
    }
    uint8_t version;
    if (!ReadXmlValue(document, "AFFIXMENT/VERSION", &version, kXmlInt8) || version != 1) {
        return false;
    }
    // Work on copies so that the caller's records change only when the whole read succeeds.
    AffixmentScene readScene = scene;
    AffixmentCamera readCamera = camera;
    std::string path;
    for (const AffixmentField& field : AffixmentFields()) {
        auto* record = field.record == AffixmentRecord::Scene
                           ? reinterpret_cast<unsigned char*>(&readScene)
                           : reinterpret_cast<unsigned char*>(&readCamera);
        path = "AFFIXMENT/";
        path += field.name;
        ReadXmlValue(document, path.c_str(), record + field.offset, TypeOf(field.kind));
    }
    scene = readScene;
    camera = readCamera;
    return true;
}

bool LoadAffixmentFile(const wchar_t* path, AffixmentScene& scene, AffixmentCamera& camera) {
    try {
        std::string fileName, content;
        return WideToUtf8(path, fileName) && ReadRegularFile(fileName, content) &&
               ParseAffixmentText(content.data(), content.size(), scene, camera);
    } catch (...) {
        return false;
    }
}
