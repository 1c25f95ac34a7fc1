// The affixment file: one scene and one camera record as a small UTF-8 XML document with
// root "AFFIXMENT" and one element per value.
#pragma once

#include <wchar.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/affixment.h"

namespace pugi {
class xml_document;
}

// Type codes of ReadXmlValue: how the element's text is converted and how many bytes of the
// destination it fills.
enum XmlValueType : uint32_t {
    kXmlInt8 = 1,
    kXmlInt16 = 2,
    kXmlInt16Too = 3,
    kXmlInt32Too = 4,
    kXmlInt32 = 5,
    kXmlDouble = 6,
};

// The whole file, byte for byte: byte-order mark, CR LF line ends, one tab-indented line
// per value.
std::string FormatAffixmentText(const AffixmentScene& scene, const AffixmentCamera& camera);

// Writes the file through a new file beside it that replaces the target only after a
// complete, flushed write, so a failed save leaves an existing calibration intact (see
// ReplaceFileContents); on failure errno says why.
bool SaveAffixmentFile(const wchar_t* path, const AffixmentScene& scene,
                       const AffixmentCamera& camera);

// Reads a document held in memory. Fails, writing nothing, unless it is well-formed XML whose
// "AFFIXMENT/VERSION" reads as 1 in its low 8 bits; then every other value present is stored
// in its field and the absent ones keep theirs.
bool ParseAffixmentText(const void* data, size_t size, AffixmentScene& scene,
                        AffixmentCamera& camera);

// ParseAffixmentText on the content of a regular file.
bool LoadAffixmentFile(const wchar_t* path, AffixmentScene& scene, AffixmentCamera& camera);

// Converts the text of the first node on path (relative to the document), which must be a
// text node, and stores it at destination: the low 8, 16 or all 32 bits of a 32-bit integer
// reading, or a double.
bool ReadXmlValue(const pugi::xml_document& document, const char* path, void* destination,
                  uint32_t type);
