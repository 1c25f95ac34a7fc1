// Views on the element array of a dense matrix: one strided vector (a row or a column) and one
// rectangular block. Both are also iterators over what they describe.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

class VectorIter {
public:
    VectorIter(std::vector<double>& array, size_t start, size_t size, size_t stride)
        : array_(&array), start_(start), size_(size), stride_(stride) {}

    // Element k of the vector, whatever the current position.
    double& operator[](size_t k) const { return (*array_)[start_ + k * stride_]; }
    double& operator*() const { return (*this)[position_]; }
    VectorIter& operator++() {
        ++position_;
        return *this;
    }
    VectorIter end() const {
        VectorIter copy = *this;
        copy.position_ = size_;
        return copy;
    }
    // The end test of a walk: the array and the size take no part.
    bool operator==(const VectorIter& other) const {
        return position_ == other.position_ && stride_ == other.stride_ && start_ == other.start_;
    }

    size_t size() const { return size_; }
    size_t position() const { return position_; }
    void setPosition(size_t position) { position_ = position; }

private:
    std::vector<double>* array_;
    size_t start_;
    size_t size_;
    size_t stride_;
    size_t position_ = 0;
};

class MatrixIter {
public:
    // lengths: columns, then rows of the block; strides: between columns, then between rows.
    MatrixIter(std::vector<double>& array, size_t start, std::array<size_t, 2> lengths,
               std::array<size_t, 2> strides)
        : array_(&array), start_(start), lengths_(lengths), strides_(strides) {}

    VectorIter row(size_t r) const {
        return VectorIter(*array_, start_ + r * strides_[1], lengths_[0], strides_[0]);
    }
    VectorIter column(size_t c) const {
        return VectorIter(*array_, start_ + c * strides_[0], lengths_[1], strides_[1]);
    }
    double& element(size_t r, size_t c) const {
        return (*array_)[start_ + c * strides_[0] + r * strides_[1]];
    }
    size_t columns() const { return lengths_[0]; }
    size_t blockRows() const { return lengths_[1]; }

    // A block without columns starts at its end: advancing could never reach the next row.
    MatrixIter begin() const { return at(lengths_[0] == 0 ? lengths_[1] : 0); }
    MatrixIter end() const { return at(lengths_[1]); }
    double& operator*() const { return element(i_, j_); }
    MatrixIter& operator++() {
        if (++j_ == lengths_[0]) {
            j_ = 0;
            ++i_;
        }
        return *this;
    }
    // The array and the strides take no part.
    bool operator==(const MatrixIter& other) const {
        return i_ == other.i_ && j_ == other.j_ && start_ == other.start_ &&
               lengths_ == other.lengths_;
    }
    size_t currentRow() const { return i_; }
    size_t currentColumn() const { return j_; }

protected:
    MatrixIter() = default;

    std::vector<double>* array_ = nullptr;
    size_t start_ = 0;
    std::array<size_t, 2> lengths_{0, 0};
    std::array<size_t, 2> strides_{1, 0};
    size_t i_ = 0;
    size_t j_ = 0;

private:
    MatrixIter at(size_t row) const {
        MatrixIter copy = *this;
        copy.i_ = row;
        copy.j_ = 0;
        return copy;
    }
};
