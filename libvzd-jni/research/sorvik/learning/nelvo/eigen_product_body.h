// The body of the float product through Eigen, C = A x B^T over row-major
// contiguous arrays, for the two sources that build it, each for its own
// instruction set: each includes it inside an unnamed namespace (so that the
// two copies never merge) after including Eigen, <algorithm> and <cstring>.
// No include guard: it is meant to be included once per source.
//
// The blocked product runs as Eigen's product expression runs it (C set to
// zero, then Eigen's general product over the cache blocks), but with
// packing buffers kept by each thread: the expression allocates them afresh
// for every product, which costs page faults on every call of a large one.

// Eigen computes C^T = B x A^T: B's n rows are the rows of its blocked
// kernel, A's m rows its columns.
struct ProductBlocks {
  Eigen::Index depth;      // summed separately, then added into C in order
  Eigen::Index rows_of_b;  // packed together (Eigen's mc)
  Eigen::Index rows_of_a;  // packed together (Eigen's nc)
};

// Eigen's own blocks for the product.
ProductBlocks EigenBlocks(int32_t m, int32_t n, int32_t k) {
  Eigen::Index kc = k, mc = n, nc = m;
  Eigen::internal::computeProductBlockingSizes<float, float, 1>(kc, mc, nc, Eigen::Index(1));
  return {kc, mc, nc};
}

// Whether the expression takes the blocked product: not the coefficient-wise
// one (m + n + k below 20), the matrix-vector one or none at all.
bool TakesBlockedProduct(int32_t m, int32_t n, int32_t k) {
  return m > 1 && n > 1 && k > 0 && int64_t{m} + n + k >= 20;
}

// What each thread keeps for its packed blocks (a 1024 x 1024 x 1024 product
// packs 2.8 MB). Products that need more pack into buffers of their own,
// freed after the product, as the expression does.
constexpr size_t kKeptPackingBytes = size_t{4} << 20;

class PackingBuffers {
 public:
  PackingBuffers() = default;
  PackingBuffers(const PackingBuffers&) = delete;
  PackingBuffers& operator=(const PackingBuffers&) = delete;
  ~PackingBuffers() {
    Eigen::internal::aligned_free(b_);
    Eigen::internal::aligned_free(a_);
  }
  // Room for `b` and `a` floats; the earlier contents are not kept.
  void Reserve(size_t b, size_t a) {
    Grow(&b_, &b_size_, b);
    Grow(&a_, &a_size_, a);
  }
  float* b() const { return b_; }
  float* a() const { return a_; }

 private:
  static void Grow(float** p, size_t* size, size_t need) {
    if (need <= *size) return;
    Eigen::internal::aligned_free(*p);
    *p = static_cast<float*>(Eigen::internal::aligned_malloc(need * sizeof(float)));
    *size = need;
  }
  float* b_ = nullptr;
  float* a_ = nullptr;
  size_t b_size_ = 0;
  size_t a_size_ = 0;
};

class GivenBlocking : public Eigen::internal::level3_blocking<float, float> {
 public:
  GivenBlocking(const ProductBlocks& blocks, float* packed_b, float* packed_a) {
    m_kc = blocks.depth;
    m_mc = blocks.rows_of_b;
    m_nc = blocks.rows_of_a;
    m_blockA = packed_b;
    m_blockB = packed_a;
  }
};

// The blocked product over the given blocks (TakesBlockedProduct holds).
void BlockedEigenGemm(int32_t m, int32_t n, int32_t k, const float* a, const float* b, float* c,
                      const ProductBlocks& blocks) {
  std::memset(c, 0, sizeof(float) * static_cast<size_t>(m) * static_cast<size_t>(n));
  const size_t depth = static_cast<size_t>(blocks.depth);
  const size_t packed_b = depth * static_cast<size_t>(std::min<Eigen::Index>(n, blocks.rows_of_b));
  const size_t packed_a = depth * static_cast<size_t>(std::min<Eigen::Index>(m, blocks.rows_of_a));
  float* buffer_b = nullptr;
  float* buffer_a = nullptr;
  if ((packed_b + packed_a) * sizeof(float) <= kKeptPackingBytes) {
    thread_local PackingBuffers buffers;
    buffers.Reserve(packed_b, packed_a);
    buffer_b = buffers.b();
    buffer_a = buffers.a();
  }
  GivenBlocking blocking(blocks, buffer_b, buffer_a);
  Eigen::internal::general_matrix_matrix_product<Eigen::Index, float, Eigen::RowMajor, false, float,
                                                 Eigen::ColMajor, false, Eigen::RowMajor,
                                                 1>::run(m, n, k, a, k, b, k, c, 1, n, 1.0f,
                                                         blocking);
}
