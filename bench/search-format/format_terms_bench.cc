// Laying out a twelve-term address against joining the same texts as they
// stand: what deduplication, run collapsing and separator choice cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "offline/search/format/term_formatter.h"

namespace {

using termformatter::Literal;
using termformatter::Newline;
using termformatter::Separator;
using termformatter::Term;

// A house number, street, city, a repeated city, county, postal code and country, with two breaks.
std::vector<std::unique_ptr<Term>> MakeAddress() {
  std::vector<std::unique_ptr<Term>> terms;
  auto literal = [&terms](const char* text) {
    auto out = std::make_unique<Literal>(text);
    out->language = "en";
    terms.push_back(std::move(out));
  };
  literal("12");
  terms.push_back(std::make_unique<Separator>(" ", 1));
  literal("Main St");
  terms.push_back(std::make_unique<Separator>(", ", 2));
  literal("Springfield");
  terms.push_back(std::make_unique<Newline>(Separator(", ", 1), 3));
  literal("Springfield");
  terms.push_back(std::make_unique<Separator>(", ", 1));
  literal("Springfield County");
  terms.push_back(std::make_unique<Newline>(Separator(", ", 1), 2));
  literal("12345");
  literal("United States");
  return terms;
}

void BM_FormatTerms(benchmark::State& state) {
  const termformatter::SeparatorTable table = termformatter::AddressSeparatorTable();
  std::vector<std::unique_ptr<Term>> owned = MakeAddress();
  for (auto _ : state) {
    std::vector<Term*> list;
    for (const auto& term : owned) list.push_back(term.get());
    termformatter::FormatTerms(2, false, "en", table, true, &list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_FormatTerms);

void BM_PlainJoin(benchmark::State& state) {
  std::vector<std::unique_ptr<Term>> owned = MakeAddress();
  for (auto _ : state) {
    std::string text;
    for (const auto& term : owned) text += term->text();
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_PlainJoin);

}  // namespace
