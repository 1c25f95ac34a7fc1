// Reading and writing affixment files through the wizard library, the one reader and writer
// of that format.
#pragma once

#include <string>

#include "engine/affixment.h"
#include "testing/support/shared_library.h"

namespace testing_support {

class AffixmentFiles {
public:
    explicit AffixmentFiles(const std::string& library = "libscenecal64.so");

    // Empty when the wizard library and its file functions are there, else what is missing.
    const std::string& Error() const { return error_; }

    // Each returns an error text, empty on success. Load tells a file it cannot read, with the
    // system's reason, from one that is not an affixment file.
    std::string Load(const std::string& path, AffixmentScene& scene, AffixmentCamera& camera);
    std::string Save(const std::string& path, const AffixmentScene& scene,
                     const AffixmentCamera& camera);

private:
    using LoadFunction = int(const wchar_t*, AffixmentScene*, AffixmentCamera*);
    using SaveFunction = int(const wchar_t*, const AffixmentScene*, const AffixmentCamera*);

    SharedLibrary library_;
    LoadFunction* load_ = nullptr;
    SaveFunction* save_ = nullptr;
    std::string error_;
};

}  // namespace testing_support
