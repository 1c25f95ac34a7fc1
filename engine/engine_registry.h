// Process-wide map from handles to engine instances.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

class C_Engine;

class C_EngineRegistry {
public:
    explicit C_EngineRegistry(uint32_t firstHandle = 1) : m_nextHandle(firstHandle) {}
    ~C_EngineRegistry();  // frees the table, not the instances the host did not destroy
    C_EngineRegistry(const C_EngineRegistry&) = delete;
    C_EngineRegistry& operator=(const C_EngineRegistry&) = delete;

    C_Engine* Find(int32_t handle);
    // Creates and registers an instance; nothing when the heap is exhausted.
    std::optional<int32_t> Add();
    void Remove(int32_t handle);

private:
    std::mutex m_mutex;
    std::map<int32_t, C_Engine*> m_engines;
    uint32_t m_nextHandle;  // wraps through 2^32 creations; registered handles are skipped
};

// The registry of the loaded library; it exists from library start-up to unload.
C_EngineRegistry& TheEngineRegistry();
