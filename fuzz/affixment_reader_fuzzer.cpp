// Feeds arbitrary bytes to the affixment-file reader and checks what it does with them: a
// rejected document leaves both records untouched; an accepted one, written again, reads back
// to its values as far as the file's number forms carry them, and from then on to the same
// records and the same bytes.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/affixment_file.h"
#include "wizard/affixment_file_fields.h"

namespace {

struct Records {
    AffixmentScene scene;
    AffixmentCamera camera;

    explicit Records(unsigned char fill) {
        std::memset(&scene, fill, sizeof scene);
        std::memset(&camera, fill, sizeof camera);
    }
    bool operator==(const Records& other) const {
        return std::memcmp(&scene, &other.scene, sizeof scene) == 0 &&
               std::memcmp(&camera, &other.camera, sizeof camera) == 0;
    }
    template <class Value>
    Value At(const AffixmentField& field) const {
        const auto* record = field.record == AffixmentRecord::Scene
                                 ? reinterpret_cast<const unsigned char*>(&scene)
                                 : reinterpret_cast<const unsigned char*>(&camera);
        Value value;
        std::memcpy(&value, record + field.offset, sizeof value);
        return value;
    }
};

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Parse(const std::string& text, Records& records) {
    return ParseAffixmentText(text.data(), text.size(), records.scene, records.camera);
}

// What a written file carries of a value: a 16-bit integer whole, an unsigned one up to the
// 2147483647 at which reading saturates, a double to six decimals.
bool CarriedOver(const AffixmentField& field, const Records& first, const Records& again) {
    switch (field.kind) {
        case AffixmentValueKind::Int16:
            return first.At<int16_t>(field) == again.At<int16_t>(field);
        case AffixmentValueKind::UInt32:
            return again.At<uint32_t>(field) == std::min(first.At<uint32_t>(field), 2147483647u);
        case AffixmentValueKind::Double: {
            const double value = first.At<double>(field);
            const double read = again.At<double>(field);
            if (!std::isfinite(value)) {
                return std::isnan(value) ? std::isnan(read) : read == value;
            }
            return std::fabs(read - value) <= 5e-7 + std::fabs(value) * DBL_EPSILON;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Records before(0x5A);
    Records read = before;
    if (!ParseAffixmentText(data, size, read.scene, read.camera)) {
        Require(read == before);
        return 0;
    }
    // Written out, every value is present, so no field keeps what the records held before.
    const std::string written = FormatAffixmentText(read.scene, read.camera);
    Records again(0xA5);
    Require(Parse(written, again));
    for (const AffixmentField& field : AffixmentFields()) {
        Require(CarriedOver(field, read, again));
    }
    const std::string rewritten = FormatAffixmentText(again.scene, again.camera);
    Records third(0x5A);
    Require(Parse(rewritten, third));
    Require(third == again);
    Require(FormatAffixmentText(third.scene, third.camera) == rewritten);
    return 0;
}
