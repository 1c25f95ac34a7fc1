// Roots of the matrix algorithms. A factorisation records its factors into a composition that
// the caller owns.
#pragma once

#include "matrix/composition.h"
#include "matrix/general_matrix.h"

class ALinearAlgebraAlgorithm {};

class AFactorizationAlgorithm : public ALinearAlgebraAlgorithm {
public:
    AFactorizationAlgorithm() = default;
    AFactorizationAlgorithm(const AFactorizationAlgorithm&) = delete;
    AFactorizationAlgorithm& operator=(const AFactorizationAlgorithm&) = delete;
    virtual void factorize(const MGeneralMatrix& /*a*/, Composition& composition) {
        composition_ = &composition;
    }
    virtual ~AFactorizationAlgorithm() = default;

protected:
    Composition* composition_ = nullptr;
};
