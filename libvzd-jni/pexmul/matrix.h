// Matrix and vector views shared by every stage of the 8-bit product.
#ifndef PEXMUL_MATRIX_H_
#define PEXMUL_MATRIX_H_

#include <cstdint>

namespace pexmul {

// Storage order of a matrix: column-major puts (r, c) at r + c * stride,
// row-major at r * stride + c.
enum MapOrder : int { ColMajor = 0, RowMajor = 1 };

template <typename Scalar, MapOrder Order>
struct MatrixView {
  Scalar* data;
  int32_t rows;
  int32_t cols;
  int32_t stride;

  static constexpr MapOrder kOrder = Order;

  Scalar* At(int32_t r, int32_t c) const {
    return Order == ColMajor ? data + r + int64_t{c} * stride
                             : data + int64_t{r} * stride + c;
  }
  // Rows [r, r + n), all columns; the stride is unchanged.
  MatrixView RowBlock(int32_t r, int32_t n) const {
    return {Order == ColMajor ? data + r : data + int64_t{r} * stride, n, cols, stride};
  }
  // Columns [c, c + n), all rows.
  MatrixView ColBlock(int32_t c, int32_t n) const {
    return {Order == ColMajor ? data + int64_t{c} * stride : data + c, rows, n, stride};
  }
};

// The part of a result that one unpack or one task writes.
struct ResultBlock {
  int32_t start_row;
  int32_t start_col;
  int32_t rows;
  int32_t cols;
};

// What an offset vector is indexed by: 0 the result row, 1 the result column.
enum VectorShape : int { PerRow = 0, PerColumn = 1 };

template <typename Scalar, VectorShape Shape>
struct VectorMap {
  const Scalar* data;
  int32_t size;
  static constexpr bool kUniform = false;
  Scalar operator()(int32_t i) const { return data[i]; }
};

template <typename Scalar, VectorShape Shape>
struct VectorDup {
  Scalar value;
  int32_t size;
  static constexpr bool kUniform = true;
  Scalar operator()(int32_t) const { return value; }
};

}  // namespace pexmul

#endif  // PEXMUL_MATRIX_H_
