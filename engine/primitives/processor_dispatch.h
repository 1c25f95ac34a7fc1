// Processor classes of the image primitives and the choice of one build per class.
#pragma once

#include <cstdint>

#include "engine/primitives/image_primitives.h"
#include "engine/primitives/primitive_table.h"

enum ProcessorClass : int32_t {
    ProcessorGeneric = 0,
    ProcessorSse3 = 1,
    ProcessorSsse3 = 2,
    ProcessorSsse3Movbe = 3,
    ProcessorSse41 = 4,
    ProcessorAvx = 5,
    ProcessorAvx2Group = 6,
};
inline constexpr int32_t kProcessorClassCount = 7;

// A hook consulted before an AVX class is chosen; it always allows them.
int32_t AvxUseAllowed();
// The class rule on the result of the feature query and its mask.
ProcessorClass ProcessorClassFromFeatures(ImgStatus queryStatus, uint64_t mask, bool avxUseAllowed);
// Chooses the class of this processor and makes the dispatch stubs use it. The library runs it
// once at load, after the handle registry exists; until then every stub runs the class-0 build.
int32_t SelectProcessorClass();
ProcessorClass CurrentProcessorClass();
// Test hook: makes the stubs run the build of the given class, which this processor must be able
// to run. Tests that compare whole runs across classes use it; the library never does.
void UseProcessorClass(ProcessorClass processorClass);

// The build that serves a class, for the computing routines and for the allocators.
const PrimitiveTable& PrimitiveBuildOfClass(ProcessorClass processorClass);
const PrimitiveTable& AllocatorBuildOfClass(ProcessorClass processorClass);
