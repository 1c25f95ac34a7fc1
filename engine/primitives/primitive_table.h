// The entry points of one processor-class build of the image routines, and the builds.
#pragma once

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/kernels/band_bits_layout.h"

struct PrimitiveTable {
    decltype(&ImgAlloc8) alloc8;
    decltype(&ImgAlloc16) alloc16;
    decltype(&ImgAlloc32) alloc32;
    decltype(&ImgFree) free;
    decltype(&ImgFilterRow16) filterRow16;
    decltype(&ImgFilterColumn16) filterColumn16;
    decltype(&ImgSobelX8To16) sobelX8To16;
    decltype(&ImgSobelY8To16) sobelY8To16;
    decltype(&ImgAdd16Scaled) add16Scaled;
    decltype(&ImgSub16Scaled) sub16Scaled;
    decltype(&ImgAbs16) abs16;
    decltype(&ImgCompareConst16) compareConst16;
    decltype(&ImgAnd8) and8;
    decltype(&ImgSet16) set16;
    BandRowBitsFunction bandRowBits = nullptr;  // called through the table: no dispatch stub
};

// One table per build, each compiled from the same kernel source with its class's flags.
namespace primitive_builds {
namespace generic {
extern const PrimitiveTable kTable;
}
namespace sse3 {
extern const PrimitiveTable kTable;
}
namespace ssse3 {
extern const PrimitiveTable kTable;
}
namespace sse41 {
extern const PrimitiveTable kTable;
}
namespace avx {
extern const PrimitiveTable kTable;
}
namespace avx2 {
extern const PrimitiveTable kTable;
}
}  // namespace primitive_builds
