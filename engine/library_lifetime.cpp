// Library start-up and unload: the handle registry exists before the processor class of the
// image primitives is chosen, and both exist before any export can be called.
#include <new>

#include "engine/engine_registry.h"
#include "engine/primitives/processor_dispatch.h"

namespace {

alignas(C_EngineRegistry) unsigned char g_registryStorage[sizeof(C_EngineRegistry)];
C_EngineRegistry* g_registry = nullptr;

struct LibraryLifetime {
    LibraryLifetime() {
        g_registry = new (g_registryStorage) C_EngineRegistry();
        SelectProcessorClass();
    }
    // Frees the registry's table; instances the host did not destroy are left alone.
    ~LibraryLifetime() { g_registry->~C_EngineRegistry(); }
};

const LibraryLifetime g_lifetime;

}  // namespace

C_EngineRegistry& TheEngineRegistry() {
    return *g_registry;
}
