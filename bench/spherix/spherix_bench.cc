/*
 * Times cell id conversion along a Hilbert curve, point orientation tests, edge crossings along a
 * chain and the covering of a cap. Most library calls are paired with a plain loop or formula
 * doing the same job on the same points, while the collinear triples and the covering stand alone.
 * Fixed seeds and shared helpers give both halves of a pair equal input, built before the timed
 * loop. Where points or ids are cycled, their count is a power of two, so a mask wraps the index.
 */
#include <random>
#include <vector>

#include "benchmark/benchmark.h"
#include "util/geometry/spherix_cellid.h"
#include "util/geometry/spherix_coverer.h"
#include "util/geometry/spherix_edge.h"
#include "util/geometry/spherix_latlng.h"
#include "util/geometry/spherix_predicates.h"

namespace {

// Rows are orientations: bit 0 swaps i and j, bit 1 inverts both. An entry holds i's bit above j's
// bit, and each row is a permutation of 0 to 3, so the search in NaiveFromFaceIJ always finds its
// position.
const int kPosToIJ[4][4] = {{0, 1, 3, 2}, {0, 2, 3, 1}, {3, 2, 0, 1}, {3, 1, 0, 2}};
// XORed into the orientation after each step: the first child swaps the axes, the middle two keep
// them, the last swaps and inverts.
const int kPosToOrientation[4] = {1, 0, 0, 3};

std::vector<SpherixPoint> RandomPoints(int n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g;
  std::vector<SpherixPoint> points;
  for (int i = 0; i < n; ++i) points.push_back(SpherixPoint(g(rng), g(rng), g(rng)).Normalize());
  return points;
}

// The 30-step loop the lookup tables replace.
uint64_t NaiveFromFaceIJ(int face, int i, int j) {
  int orientation = face & 1;
  uint64_t id = static_cast<uint64_t>(face);
  for (int level = 1; level <= 30; ++level) {
    int ij = 2 * ((i >> (30 - level)) & 1) + ((j >> (30 - level)) & 1);
    int pos = 0;
    while (kPosToIJ[orientation][pos] != ij) ++pos;
    id = (id << 2) | static_cast<uint64_t>(pos);
    orientation ^= kPosToOrientation[pos];
  }
  // The result is 3 face bits, 30 two-bit positions and a closing 1 bit. Face 0 with i = j = 0
  // gives position 0 at each level and the id 1; face 1 gives 2^61 + 1.
  return (id << 1) | 1;
}

void NaiveToFaceIJ(uint64_t id, int* i, int* j) {
  int o = static_cast<int>(id >> 61) & 1;
  *i = *j = 0;
  for (int l = 1; l <= 30; ++l) {
    // Level 1 sits in bits 60 and 59 and level 30 in bits 2 and 1, just above the closing 1 bit.
    int pos = static_cast<int>((id >> (61 - 2 * l)) & 3);
    int ij = kPosToIJ[o][pos];
    *i |= (ij >> 1) << (30 - l);
    *j |= (ij & 1) << (30 - l);
    o ^= kPosToOrientation[pos];
  }
}

void BM_CellIdFromPoint(benchmark::State& state) {
  std::vector<SpherixPoint> points = RandomPoints(1024, 1);
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SpherixCellId::FromPoint(points[k++ & 1023]));
  }
}
BENCHMARK(BM_CellIdFromPoint);

void BM_CellIdFromPointNaive(benchmark::State& state) {
  std::vector<SpherixPoint> points = RandomPoints(1024, 1);
  size_t k = 0;
  for (auto _ : state) {
    double u, v;
    int face = Spherix::XYZtoFaceUV(points[k++ & 1023], &u, &v);
    benchmark::DoNotOptimize(NaiveFromFaceIJ(face, Spherix::STtoIJ(Spherix::UVtoST(u)),
                                             Spherix::STtoIJ(Spherix::UVtoST(v))));
  }
}
BENCHMARK(BM_CellIdFromPointNaive);

void BM_CellIdToPoint(benchmark::State& state) {
  std::vector<SpherixCellId> ids;
  for (const SpherixPoint& p : RandomPoints(1024, 2)) ids.push_back(SpherixCellId::FromPoint(p));
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ids[k++ & 1023].ToPoint());
}
BENCHMARK(BM_CellIdToPoint);

void BM_CellIdToPointNaive(benchmark::State& state) {
  std::vector<SpherixCellId> ids;
  for (const SpherixPoint& p : RandomPoints(1024, 2)) ids.push_back(SpherixCellId::FromPoint(p));
  size_t k = 0;
  for (auto _ : state) {
    SpherixCellId id = ids[k++ & 1023];
    int i, j;
    NaiveToFaceIJ(id.id(), &i, &j);
    // The centre of leaf cell i is (i + 0.5) / 2^30, written as (2i + 1) / 2^31; i = 0 gives
    // 2^-31.
    double u = Spherix::STtoUV((2.0 * i + 1) / (1u << 31));
    double v = Spherix::STtoUV((2.0 * j + 1) / (1u << 31));
    benchmark::DoNotOptimize(Spherix::FaceUVtoXYZ(id.face(), u, v).Normalize());
  }
}
BENCHMARK(BM_CellIdToPointNaive);

void BM_RobustOrientationRandom(benchmark::State& state) {
  std::vector<SpherixPoint> p = RandomPoints(3 * 1024, 3);
  size_t k = 0;
  for (auto _ : state) {
    size_t n = 3 * (k++ & 1023);
    benchmark::DoNotOptimize(Spherix::RobustOrientation(p[n], p[n + 1], p[n + 2]));
  }
}
BENCHMARK(BM_RobustOrientationRandom);

void BM_PlainDeterminantRandom(benchmark::State& state) {
  std::vector<SpherixPoint> p = RandomPoints(3 * 1024, 3);
  size_t k = 0;
  for (auto _ : state) {
    size_t n = 3 * (k++ & 1023);
    // Seed 3 gives the same triples as BM_RobustOrientationRandom; here only the sign of the
    // rounded determinant is taken, with no error bound.
    double det = p[n].CrossProd(p[n + 1]).DotProd(p[n + 2]);
    benchmark::DoNotOptimize(det > 0 ? 1 : (det < 0 ? -1 : 0));
  }
}
BENCHMARK(BM_PlainDeterminantRandom);

// Exactly collinear triples (on the equator): exact and symbolic steps run.
void BM_RobustOrientationDegenerate(benchmark::State& state) {
  std::vector<SpherixPoint> p;
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> lng(-3, 3);
  for (int n = 0; n < 3 * 256; ++n) p.push_back(SpherixLatLng(0, lng(rng)).ToPoint());
  // z is forced to exactly 0 so that each triple shares one plane through the origin and its
  // determinant is exactly 0.
  for (SpherixPoint& q : p) q.z = 0;
  size_t k = 0;
  for (auto _ : state) {
    size_t n = 3 * (k++ & 255);
    benchmark::DoNotOptimize(Spherix::RobustOrientation(p[n], p[n + 1], p[n + 2]));
  }
}
BENCHMARK(BM_RobustOrientationDegenerate);

std::vector<SpherixPoint> Chain(int n) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-0.02, 0.02);
  std::vector<SpherixPoint> chain;
  for (int i = 0; i < n; ++i) chain.push_back(SpherixLatLng(d(rng), d(rng)).ToPoint());
  return chain;
}

void BM_EdgeCrosserChain(benchmark::State& state) {
  std::vector<SpherixPoint> chain = Chain(10000);
  SpherixPoint a = SpherixLatLng(-0.01, -0.01).ToPoint(), b = SpherixLatLng(0.01, 0.012).ToPoint();
  for (auto _ : state) {
    SpherixEdgeCrosser crosser(&a, &b, &chain[0]);
    int crossings = 0;
    // Each call passes only the next vertex, the edge's other end being the previous one, hence
    // 9999 edges from 10,000 vertices.
    for (size_t i = 1; i < chain.size(); ++i) crossings += crosser.CrossingSign(&chain[i]) > 0;
    benchmark::DoNotOptimize(crossings);
  }
  state.SetItemsProcessed(state.iterations() * 9999);
}
BENCHMARK(BM_EdgeCrosserChain);

void BM_PerEdgeOrientationChain(benchmark::State& state) {
  std::vector<SpherixPoint> chain = Chain(10000);
  SpherixPoint a = SpherixLatLng(-0.01, -0.01).ToPoint(), b = SpherixLatLng(0.01, 0.012).ToPoint();
  for (auto _ : state) {
    int crossings = 0;
    for (size_t i = 1; i < chain.size(); ++i) {
      const SpherixPoint& c = chain[i - 1];
      const SpherixPoint& d = chain[i];
      // acb and bda agree when c and d lie on opposite sides of ab: orientations -1 and 1 give 1
      // and 1. The later two tests ask the same of a and b about cd, and all four must agree for a
      // crossing. Nothing is kept between edges, so d is tested against ab again when it becomes
      // c.
      int acb = -Spherix::RobustOrientation(a, b, c);
      int bda = Spherix::RobustOrientation(a, b, d);
      if (acb != bda) continue;
      int cbd = -Spherix::RobustOrientation(c, d, b);
      int dac = Spherix::RobustOrientation(c, d, a);
      crossings += (cbd == acb && dac == acb);
    }
    benchmark::DoNotOptimize(crossings);
  }
  state.SetItemsProcessed(state.iterations() * 9999);
}
BENCHMARK(BM_PerEdgeOrientationChain);

void BM_CoverCap10kmLevel14(benchmark::State& state) {
  // 10,000 m over a radius in metres is an angle of about 0.00157 radians.
  SpherixCap cap(SpherixLatLng::FromDegrees(37.4, -122.1).ToPoint(),
                 SpherixAngle(10000 / 6371010.0));
  SpherixRegionCoverer coverer;
  coverer.SetMaxLevel(14);
  std::vector<SpherixCellId> covering;
  for (auto _ : state) {
    coverer.GetCovering(cap, &covering);
    benchmark::DoNotOptimize(covering.data());
  }
}
BENCHMARK(BM_CoverCap10kmLevel14);

}  // namespace
