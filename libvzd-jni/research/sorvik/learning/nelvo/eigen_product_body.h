// The body of the float product through Eigen, C = A x B^T over row-major
// contiguous arrays, for the two sources that build it, each for its own
// instruction set: each includes it inside an unnamed namespace (so that the
// two copies never merge) after including Eigen. No include guard: it is
// meant to be included once per source.
void EigenGemm(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c) {
  using RowMajor = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  Eigen::Map<const RowMajor> a_map(a, m, k);
  Eigen::Map<const RowMajor> b_map(b, n, k);
  Eigen::Map<RowMajor> c_map(c, m, n);
  c_map.noalias() = a_map * b_map.transpose();
}

// The length of the depth blocks Eigen sums separately (and then adds into
// C one after the other) in that product. Eigen computes C^T = B x A^T, so
// B's n rows are the rows of its blocked kernel.
int64_t EigenDepthBlock(int32_t m, int32_t n, int32_t k) {
  Eigen::Index kc = k, mc = n, nc = m;
  Eigen::internal::computeProductBlockingSizes<float, float, 1>(kc, mc, nc, Eigen::Index(1));
  return kc;
}
