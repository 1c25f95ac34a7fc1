/*
 * Owns heap-allocated engines keyed by int32 handles, guarding the map with one mutex shared by
 * Find, Add and Remove. Add creates the engine first, then picks the next handle not in use.
 * Remove deletes the engine and erases its entry.
 */
#include "engine/engine_registry.h"

#include <memory>
#include <new>

#include "engine/engine.h"

C_EngineRegistry::~C_EngineRegistry() = default;

C_Engine* C_EngineRegistry::Find(int32_t handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_engines.find(handle);
    return it == m_engines.end() ? nullptr : it->second;
}

std::optional<int32_t> C_EngineRegistry::Add() {
    std::lock_guard lock(m_mutex);
    try {
        auto engine = std::make_unique<C_Engine>();
        // After a wrap of the counter, a handle still in use is never handed out again.
        while (m_engines.count(static_cast<int32_t>(m_nextHandle)) != 0) {
            ++m_nextHandle;
        }
        const auto handle = static_cast<int32_t>(m_nextHandle);
        m_engines.emplace(handle, engine.get());
        // Ownership passes to the map only after emplace has succeeded; if emplace throws
        // bad_alloc, the unique_ptr still frees the engine.
        engine.release();
        ++m_nextHandle;
        return handle;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

void C_EngineRegistry::Remove(int32_t handle) {
    std::lock_guard lock(m_mutex);
    const auto it = m_engines.find(handle);
    if (it == m_engines.end()) {
        return;
    }
    delete it->second;
    m_engines.erase(it);
}
