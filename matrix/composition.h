// The factors of a factorisation in the order they were produced, each with the side on which
// it acted on the working matrix W and whether W became F W / W F (direct) or F^-1 W / W F^-1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "matrix/matrix.h"

enum class FactorSide : int32_t { kLeft = 0, kRight = 1, kBoth = 2 };

class Composition {
public:
    Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;
    virtual ~Composition() = default;
    // Text form kept in the interface; nothing prints a composition.
    virtual void print(std::ostream& /*out*/) const {}

    void append(std::unique_ptr<MElementaryMatrix> factor, FactorSide side, bool direct);
    // Takes the last factor out of all three lists; it then belongs to the caller.
    std::unique_ptr<MElementaryMatrix> removeLast();

    size_t size() const { return factors_.size(); }
    const MElementaryMatrix& factor(size_t t) const { return *factors_[t]; }
    FactorSide side(size_t t) const { return sides_[t]; }
    bool isDirect(size_t t) const { return direct_[t]; }

private:
    std::vector<std::unique_ptr<MElementaryMatrix>> factors_;
    std::vector<FactorSide> sides_;
    std::vector<bool> direct_;
};
