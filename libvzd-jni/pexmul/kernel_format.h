// Compile-time description of the packed cells the kernels consume.
#ifndef PEXMUL_KERNEL_FORMAT_H_
#define PEXMUL_KERNEL_FORMAT_H_

namespace pexmul {

// Only depth-major cells occur: all widths of the first depth, then all
// widths of the second.
enum CellOrder : int { DepthMajor = 0 };

template <int Width, int Depth, CellOrder Order = DepthMajor>
struct CellFormat {
  static constexpr int kWidth = Width;
  static constexpr int kDepth = Depth;
  static constexpr CellOrder kOrder = Order;
};

template <typename Cell, int Cells>
struct KernelSideFormat {
  using CellType = Cell;
  static constexpr int kCells = Cells;
  static constexpr int kWidth = Cell::kWidth * Cells;
};

template <typename LhsFormat, typename RhsFormat>
struct KernelFormat {
  using Lhs = LhsFormat;
  using Rhs = RhsFormat;
};

// Family 0 multiplies 12 rows by 8 columns per kernel call, family 1 12 rows
// by one column (results with exactly one column).
enum KernelFamily : int { Family12x8 = 0, Family12x1 = 1 };

using LhsSideFormat = KernelSideFormat<CellFormat<4, 2>, 3>;
using KernelFormat12x8 = KernelFormat<LhsSideFormat, KernelSideFormat<CellFormat<4, 2>, 2>>;
using KernelFormat12x1 = KernelFormat<LhsSideFormat, KernelSideFormat<CellFormat<1, 2>, 1>>;

template <typename Format>
struct FamilyOf;
template <>
struct FamilyOf<KernelFormat12x8> {
  static constexpr KernelFamily kValue = Family12x8;
};
template <>
struct FamilyOf<KernelFormat12x1> {
  static constexpr KernelFamily kValue = Family12x1;
};

// Both operands are 8-bit.
struct DefaultL8R8BitDepthParams {
  static constexpr int kLhsBits = 8;
  static constexpr int kRhsBits = 8;
};

}  // namespace pexmul

#endif  // PEXMUL_KERNEL_FORMAT_H_
