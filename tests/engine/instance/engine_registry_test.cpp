/*
 * Checks C_EngineRegistry's handles: they come from a counter that only moves forward, removing
 * one leaves the others findable, and the counter crosses the signed 32-bit range through zero.
 */
#include "engine/engine_registry.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace {

TEST(EngineRegistry, HandlesCountUpAndAreNeverReused) {
    C_EngineRegistry registry;
    EXPECT_EQ(registry.Add(), 1);
    EXPECT_EQ(registry.Add(), 2);
    registry.Remove(1);
    EXPECT_EQ(registry.Find(1), nullptr);
    EXPECT_NE(registry.Find(2), nullptr);
    // 3 and not 1: a removed handle is never issued again.
    EXPECT_EQ(registry.Add(), 3);
    registry.Remove(99);  // unknown: ignored
    EXPECT_NE(registry.Find(3), nullptr);
    registry.Remove(2);
    registry.Remove(3);
}

TEST(EngineRegistry, CounterWrapsThroughZeroWithoutOverflow) {
    // Read as int32, counter values 0xFFFFFFFE and 0xFFFFFFFF give handles -2 and -1, then the
    // counter wraps to 0 and 1.
    C_EngineRegistry registry(0xFFFFFFFEu);
    EXPECT_EQ(registry.Add(), -2);
    EXPECT_EQ(registry.Add(), -1);
    EXPECT_EQ(registry.Add(), 0);
    EXPECT_EQ(registry.Add(), 1);
    for (int32_t h : {-2, -1, 0, 1}) {
        EXPECT_NE(registry.Find(h), nullptr) << h;
        registry.Remove(h);
    }
}

}  // namespace
