/*
 * Times the making of spoken guidance texts for a synthetic route. One pair sets a single continue
 * message against the same pattern run through an ICU formatter built once; the other sets the
 * events of a whole route against merely copying the texts of its steps. The generators are given
 * the addresses of the step list, the context and the localization, so these are declared before
 * them and outlive them.
 */
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "i18n/identifiers/iculocaleconverter.h"
#include "offline/routing/describer/continue_text.h"
#include "offline/routing/describer/guidance_events.h"
#include "offline/routing/describer/testing/guidance_step.h"
#include "offline/routing/describer/testing/test_localization.h"
#include "unicode/fmtable.h"
#include "unicode/msgfmt.h"

namespace {

using wendric::GuidanceStepSpec;

const wendric::StepTextContext kVoice{wendric::kFullText, nullptr, wendric::kVoiceMode, false};

// A route of `n` steps: a depart, turns of 300 m to 4 km and the destination.
wendric::StepList MakeRoute(wendric::Localization* localization, int n) {
  wendric::StepList steps;
  for (int i = 0; i < n; ++i) {
    GuidanceStepSpec s;
    // The depart test comes first, so n = 1 gives a lone depart, and n = 2 a depart and a
    // destination with no turn between.
    s.maneuver = i == 0 ? wendric::kManeuverDepart
                 : i == n - 1 ? wendric::kManeuverDestination
                              : wendric::kManeuverTurn;
    // Side and wording agree: even steps get side 1 and "left", odd steps side 2 and "right".
    s.side = 1 + i % 2;
    // Lengths vary but repeat from run to run, within 300 to 3999 m: step 1 gets 1237 m, and step
    // 4 gets 300 + 3748 % 3700 = 348 m.
    s.meters = 300 + (i * 937) % 3700;
    s.seconds = s.meters / 12;
    s.text = "Turn " + std::string(i % 2 ? "right" : "left") + " onto Road " + std::to_string(i);
    s.short_text = "Turn " + std::string(i % 2 ? "right" : "left");
    steps.push_back(wendric::MakeGuidanceStep(localization, s));
  }
  return steps;
}

void BM_ContinueForText(benchmark::State& state) {
  wendric::FakeLocalization english;
  wendric::StepList steps = MakeRoute(&english, 2);
  // MakeRoute gives step 0 only 300 m, so the length is raised before the generator is built on
  // the list.
  steps[0]->set_length_meters(4200);
  wendric::VehicularGuidanceEventGenerator generator(&steps, &kVoice, &english, 100, 10);
  wendric::GuidanceEvent event;
  event.step = steps[0].get();
  for (auto _ : state) benchmark::DoNotOptimize(wendric::ContinueForText(generator, event));
}
BENCHMARK(BM_ContinueForText);

// The same message through one formatter built once.
void BM_ContinueForTextCachedFormatter(benchmark::State& state) {
  // Comes first because the formatter below needs ICU's common data.
  i18n_identifiers::RegisterIcuCommonData();
  const char* pattern = wendric::ContinueMessage(
      carmo_directions::SpokenDistanceConverter::kKilometers, false).text;
  UErrorCode status = U_ZERO_ERROR;
  icu::MessageFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale("en"), status);
  const icu::UnicodeString names[] = {"road_name", "number_of_distance_units"};
  for (auto _ : state) {
    // Values pair with names by index: an empty road name and 4 distance units.
    icu::Formattable values[] = {icu::Formattable(icu::UnicodeString()), icu::Formattable(4.0)};
    icu::UnicodeString out;
    format.format(names, values, 2, out, status);
    std::string text;
    out.toUTF8String(text);
    benchmark::DoNotOptimize(text.data());
  }
  // One check is enough: ICU calls do nothing once status holds a failure, so an error from the
  // constructor or from any pass is still there.
  if (U_FAILURE(status)) state.SkipWithError("ICU failed");
}
BENCHMARK(BM_ContinueForTextCachedFormatter);

void BM_Generate(benchmark::State& state) {
  wendric::FakeLocalization english;
  const wendric::StepList steps = MakeRoute(&english, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Built anew in each pass, so its construction is part of the time.
    wendric::DrivingGuidanceEventGenerator generator(&steps, &kVoice, &english, 10);
    benchmark::DoNotOptimize(generator.Generate({"DE"}).size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Generate)->Arg(500);

// Copying the texts the events of the same steps take.
void BM_CopyStepTexts(benchmark::State& state) {
  wendric::FakeLocalization english;
  const wendric::StepList steps = MakeRoute(&english, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Starts empty and without a reserve, so the time includes the vector's growth as well as the
    // string copies: 1500 strings for 500 steps.
    std::vector<std::string> texts;
    for (const auto& s : steps) {
      texts.push_back(s->short_voice_instruction());
      texts.push_back(s->destination_arrival_voice());
      texts.push_back(s->voice_instruction());
    }
    benchmark::DoNotOptimize(texts.data());
  }
  // Items are steps, as in BM_Generate, so the two rates compare per step.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyStepTexts)->Arg(500);

}  // namespace
