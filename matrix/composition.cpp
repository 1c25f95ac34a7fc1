#include "matrix/composition.h"

#include <utility>

namespace {
// A decomposition of the small matrices in use records fewer factors than this.
constexpr size_t kReservedFactors = 256;
}  // namespace

Composition::Composition() {
    factors_.reserve(kReservedFactors);
    sides_.reserve(kReservedFactors);
    direct_.reserve(kReservedFactors);
}

void Composition::append(std::unique_ptr<MElementaryMatrix> factor, FactorSide side, bool direct) {
    factors_.push_back(std::move(factor));
    sides_.push_back(side);
    direct_.push_back(direct);
}

std::unique_ptr<MElementaryMatrix> Composition::removeLast() {
    std::unique_ptr<MElementaryMatrix> last = std::move(factors_.back());
    factors_.pop_back();
    sides_.pop_back();
    direct_.pop_back();
    return last;
}
