/*
 * Renders the scene and camera records as affixment file text and saves it. Each field of the
 * shared table, in table order, becomes one tab-indented element whose value is read from its
 * record at the field's byte offset. SaveAffixmentFile converts the wide path to UTF-8 and then
 * passes the text to ReplaceFileContents.
 */
#include <cerrno>
#include <cstring>

#include "wizard/affixment_file.h"
#include "wizard/affixment_file_fields.h"
#include "wizard/c_number_text.h"
#include "wizard/path_encoding.h"
#include "wizard/replace_file.h"

namespace {

constexpr char kRoot[] = "AFFIXMENT";
constexpr char kLineEnd[] = "\r\n";

void AppendValue(std::string& out, const AffixmentField& field, const unsigned char* record) {
    // The value is copied out with memcpy instead of being read through a pointer cast to its
    // type, because the offset need not suit that type's alignment.
    const unsigned char* at = record + field.offset;
    switch (field.kind) {
        case AffixmentValueKind::Int16: {
            int16_t value;
            std::memcpy(&value, at, sizeof value);
            AppendDecimal(out, int32_t{value});
            break;
        }
        case AffixmentValueKind::UInt32: {
            uint32_t value;
            std::memcpy(&value, at, sizeof value);
            AppendDecimal(out, value);
            break;
        }
        case AffixmentValueKind::Double: {
            double value;
            std::memcpy(&value, at, sizeof value);
            AppendFixed6(out, value);
            break;
        }
    }
}

void AppendElementLine(std::string& out, const char* name, const auto& appendValue) {
    out += kLineEnd;
    out += '\t';
    out += '<';
    out += name;
    out += '>';
    appendValue();
    out += "</";
    out += name;
    out += '>';
}

}  // namespace

std::string FormatAffixmentText(const AffixmentScene& scene, const AffixmentCamera& camera) {
    // A UTF-8 byte order mark and the XML declaration come first, and the three line ends leave
    // two blank lines before the root element.
    std::string out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    out += kLineEnd;
    out += kLineEnd;
    out += kLineEnd;
    out += '<';
    out += kRoot;
    out += '>';
    out += kLineEnd;
    // VERSION is always written as 1, the only version the reader accepts, and comes before the
    // table's fields.
    AppendElementLine(out, "VERSION", [&] { AppendDecimal(out, uint32_t{1}); });
    for (const AffixmentField& field : AffixmentFields()) {
        const auto* record = field.record == AffixmentRecord::Scene
                                 ? reinterpret_cast<const unsigned char*>(&scene)
                                 : reinterpret_cast<const unsigned char*>(&camera);
        AppendElementLine(out, field.name, [&] { AppendValue(out, field, record); });
    }
    // Each element line starts with its own line end, so the last one has none after it. These two
    // line ends leave one blank line before the closing tag.
    out += kLineEnd;
    out += kLineEnd;
    out += "</";
    out += kRoot;
    out += '>';
    out += kLineEnd;
    return out;
}

bool SaveAffixmentFile(const wchar_t* path, const AffixmentScene& scene,
                       const AffixmentCamera& camera) {
    try {
        std::string fileName;
        if (!WideToUtf8(path, fileName)) {
            // Callers learn the reason from errno: EILSEQ for a path that does not convert, and
            // ENOMEM for any exception.
            errno = EILSEQ;
            return false;
        }
        return ReplaceFileContents(fileName, FormatAffixmentText(scene, camera));
    } catch (...) {
        errno = ENOMEM;
        return false;
    }
}
