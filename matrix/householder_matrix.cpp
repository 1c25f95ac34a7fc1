/*
 * Builds v so that H = I + beta v v^T reflects a segment onto a multiple of its first axis, and
 * applies H to the trailing v.size() entries, rows or columns of its argument, from offset o =
 * size - v.size().
 */
#include <cmath>

#include "matrix/orthogonal_matrices.h"

MHouseholderMatrix::MHouseholderMatrix(int32_t order, VectorIter x)
    : MOrthogonalElementaryMatrix(order, order) {
    for (VectorIter it = x, end = x.end(); it != end; ++it) {
        v_.push_back(*it);
    }
    double sigma = 0.0;
    for (double value : v_) {
        sigma += value * value;
    }
    const double norm = std::sqrt(sigma);
    // A zero segment gives v = e_0 and beta = -2, so H only negates the first coordinate and no
    // division by zero occurs.
    if (norm == 0.0) {
        v_.assign(v_.size(), 0.0);
        v_[0] = 1.0;
        beta_ = -2.0;
        return;
    }
    // Adding |x| with the sign of x_0 avoids cancellation; e.g. x = (3, 4): norm 5, alpha 8, v =
    // (1, 0.5), v.v = 1.25, beta = -1.6, and H x = (-5, 0).
    const double alpha = v_[0] + (v_[0] >= 0.0 ? norm : -norm);
    for (double& value : v_) {
        value /= alpha;
    }
    v_[0] = 1.0;
    double vv = 0.0;
    for (double value : v_) {
        vv += value * value;
    }
    beta_ = -2.0 / vv;
}

void MHouseholderMatrix::multiply(VectorIter x) const {
    const size_t o = x.size() - v_.size();
    double dot = 0.0;
    for (size_t j = 0; j < v_.size(); ++j) {
        dot += x[o + j] * v_[j];
    }
    const double t = beta_ * dot;
    for (size_t j = 0; j < v_.size(); ++j) {
        x[o + j] = t * v_[j] + x[o + j];
    }
}

void MHouseholderMatrix::multiplyLeft(const MatrixIter& m) const {
    const size_t rows = m.blockRows();
    const size_t o = rows - v_.size();
    for (size_t c = 0; c < m.columns(); ++c) {
        double w = 0.0;
        for (size_t r = o; r < rows; ++r) {
            w += (v_[r - o] * beta_) * m.element(r, c);
        }
        for (size_t r = o; r < rows; ++r) {
            m.element(r, c) = v_[r - o] * w + m.element(r, c);
        }
    }
}

void MHouseholderMatrix::multiplyRight(const MatrixIter& m) const {
    const size_t cols = m.columns();
    const size_t o = cols - v_.size();
    for (size_t r = 0; r < m.blockRows(); ++r) {
        double w = 0.0;
        for (size_t c = o; c < cols; ++c) {
            w += (m.element(r, c) * beta_) * v_[c - o];
        }
        for (size_t c = o; c < cols; ++c) {
            m.element(r, c) = v_[c - o] * w + m.element(r, c);
        }
    }
}
