// Long queries through a loaded generation over the stored region: the input,
// repeated with spaces between, fills a 10,000-byte query that is searched
// and suggested. A query must answer within a generous time budget and,
// under the address sanitizer, within a generous heap budget; the cost of a
// query must not grow with what is left past the words it reads.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "offline/search/feature/testing/region_fixture.h"
#include "offline/search/service/testing/loaded_region.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LONG_QUERY_HEAP_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define LONG_QUERY_HEAP_HOOKS 1
#endif

#ifdef LONG_QUERY_HEAP_HOOKS
// The sanitizer runtime's allocator interface (not every compiler ships its
// header).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

using namespace carmo_vzd_offline;
using namespace carmo_vzd_offline::search;

namespace {

constexpr size_t kQueryBytes = 10000;
// Far above what a query costs (a few milliseconds and about a megabyte in an
// optimised build), far below what reading every word cost.
constexpr double kBudgetSeconds = 2.0;
constexpr int64_t kBudgetHeapBytes = int64_t{256} << 20;

#ifdef LONG_QUERY_HEAP_HOOKS
int64_t g_live = 0;
int64_t g_peak = 0;
void OnMalloc(const volatile void*, size_t size) {
  g_live += static_cast<int64_t>(size);
  if (g_live > g_peak) g_peak = g_live;
}
void OnFree(const volatile void* p) {
  if (p != nullptr) g_live -= static_cast<int64_t>(__sanitizer_get_allocated_size(p));
}
#endif

LoadedRegion& GetRegion() {
  static const std::unique_ptr<LoadedRegion> loaded = [] {
    auto made = LoadedRegion::Create();
    if (!made.ok()) abort();
#ifdef LONG_QUERY_HEAP_HOOKS
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
#endif
    return std::move(made).value();
  }();
  return *loaded;
}

// Runs `body` and aborts when it takes longer or grows the heap more than
// the budgets allow.
template <typename Body>
void WithinBudget(const char* what, const Body& body) {
#ifdef LONG_QUERY_HEAP_HOOKS
  g_peak = g_live;
  const int64_t start_heap = g_live;
#endif
  const auto start = std::chrono::steady_clock::now();
  body();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (seconds > kBudgetSeconds) {
    fprintf(stderr, "%s of a long query took %.3f s\n", what, seconds);
    abort();
  }
#ifdef LONG_QUERY_HEAP_HOOKS
  if (g_peak - start_heap > kBudgetHeapBytes) {
    fprintf(stderr, "%s of a long query grew the heap by %lld bytes\n", what,
            static_cast<long long>(g_peak - start_heap));
    abort();
  }
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  LoadedRegion& loaded = GetRegion();
  const std::string piece(reinterpret_cast<const char*>(data), size);
  std::string query;
  while (query.size() < kQueryBytes) query += piece + " ";
  query.resize(kQueryBytes);

  const common::RequestContext context;
  vzd::TarvexSearchRequestProto search;
  search.set_query(query);
  *search.mutable_camera() = SpringfieldCamera();
  WithinBudget("A search", [&] {
    vzd::TarvexSearchResponseProto found;
    loaded.handler->Search(context, search, &found, nullptr);
  });
  vzd::TarvexSuggestRequestProto suggest;
  suggest.set_query(query);
  *suggest.mutable_camera() = SpringfieldCamera();
  WithinBudget("A suggestion", [&] {
    vzd::TarvexSuggestResponseProto suggested;
    loaded.handler->Suggest(context, suggest, &suggested, nullptr);
  });
  return 0;
}
