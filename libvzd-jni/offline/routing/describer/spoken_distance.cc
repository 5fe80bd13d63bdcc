/*
 * Picks the rounded amount and message type for a distance from one of two rule tables, metric or
 * imperial. Each table is a list of rules with thresholds in meters, and Convert hands the
 * distance to the first rule whose threshold exceeds it. A rule either gives a fixed amount or
 * divides by a unit and rounds. ForUnitSystem builds both tables through RunOnce before it returns
 * a pointer to one of them.
 */
#include "offline/routing/describer/spoken_distance.h"

#include <math.h>

#include <limits>
#include <utility>

#include "base/run_once.h"

namespace carmo_directions {
namespace {

using Type = SpokenDistanceConverter::DistanceMessageType;
using Rule = SpokenDistanceConverter::Rule;

constexpr double kMetersPerFoot = 0.3048;
constexpr double kMetersPerMile = 1609.344;
// Every finite distance is below this, so the last rule of a table catches all that is left.
// Infinity and NaN are not below it and reach the fallback in Convert.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

class FixedValueRule : public Rule {
 public:
  FixedValueRule(float threshold_meters, double amount, Type type)
      : Rule(threshold_meters), amount(amount), type(type) {}
  Type Convert(float, double* out_amount, Type* out_type) const override {
    *out_amount = amount;
    *out_type = type;
    return type;
  }

  double amount;
  Type type;
};

class WholeUnitsRule : public Rule {
 public:
  WholeUnitsRule(float threshold_meters, float unit_meters, Type type)
      : Rule(threshold_meters), unit_meters(unit_meters), type(type) {}
  // The quotient decides: 2499 m in kilometers is 2.499 and gives 2, while 2500 m is 2.5 and gives
  // 3.
  Type Convert(float meters, double* out_amount, Type* out_type) const override {
    *out_amount = roundf(meters / unit_meters);  // halves away from zero
    *out_type = type;
    return type;
  }

  float unit_meters;
  Type type;
};

using Rules = std::vector<std::unique_ptr<Rule>>;

void AddMetric(Rules* rules, double threshold_meters, double amount) {
  rules->push_back(std::make_unique<FixedValueRule>(static_cast<float>(threshold_meters), amount,
                                                    SpokenDistanceConverter::kMeters));
}

// Only the threshold is converted to meters; the amount stays in feet. A threshold of 95 feet
// becomes 28.956 m, below which 50 feet is said.
void AddFeet(Rules* rules, double threshold_feet, double amount) {
  rules->push_back(std::make_unique<FixedValueRule>(
      static_cast<float>(threshold_feet * kMetersPerFoot), amount, SpokenDistanceConverter::kFeet));
}

void AddMiles(Rules* rules, double threshold_miles, Type type, double amount) {
  rules->push_back(std::make_unique<FixedValueRule>(
      static_cast<float>(threshold_miles * kMetersPerMile), amount, type));
}

void AddWholeUnits(Rules* rules, float threshold_meters, float unit_meters, Type type) {
  rules->push_back(std::make_unique<WholeUnitsRule>(threshold_meters, unit_meters, type));
}

base::OnceWord metric_once;
base::OnceWord imperial_once;
const SpokenDistanceConverter* metric = nullptr;
const SpokenDistanceConverter* imperial = nullptr;

void BuildMetric() {
  Rules rules;
  // Pairs of threshold and amount, which must ascend because the first match wins: 120 m is not
  // below 95 but is below 145, so it is said as 100 meters.
  const double fixed[][2] = {{95, 50},   {145, 100}, {190, 150}, {280, 200}, {370, 300},
                             {460, 400}, {550, 500}, {750, 600}, {950, 800}};
  for (const auto& f : fixed) AddMetric(&rules, f[0], f[1]);
  AddWholeUnits(&rules, 1300, 1000, SpokenDistanceConverter::kKilometers);
  // Has to stand between the two whole-kilometer rules: without it 1400 m would round to 1 and
  // 1600 m to 2. Below 1300 m the quotient rounds to 1, and from 1850 m on it starts at 2.
  rules.push_back(std::make_unique<FixedValueRule>(
      1850.0f, 1.5, SpokenDistanceConverter::kOneAndAHalfKilometers));
  AddWholeUnits(&rules, kNoLimit, 1000, SpokenDistanceConverter::kKilometers);
  metric = new SpokenDistanceConverter(std::move(rules));
}

void BuildImperial() {
  Rules rules;
  // Not a copy of the metric numbers: the 600 row ends at 740 instead of 750, and a row for 1000
  // follows. The last threshold, 1300 feet or 396.24 m, is where the quarter mile begins.
  const double fixed[][2] = {{95, 50},   {145, 100}, {190, 150}, {280, 200}, {370, 300},
                             {460, 400}, {550, 500}, {740, 600}, {950, 800}, {1300, 1000}};
  for (const auto& f : fixed) AddFeet(&rules, f[0], f[1]);
  AddMiles(&rules, 0.45, SpokenDistanceConverter::kQuarterMile, 0.25);
  AddMiles(&rules, 0.7, SpokenDistanceConverter::kHalfMile, 0.5);
  AddMiles(&rules, 0.95, SpokenDistanceConverter::kThreeQuartersOfAMile, 0.75);
  const float mile = static_cast<float>(kMetersPerMile);
  AddWholeUnits(&rules, static_cast<float>(1.3 * kMetersPerMile), mile,
                SpokenDistanceConverter::kMiles);
  AddMiles(&rules, 1.8, SpokenDistanceConverter::kOneAndAHalfMiles, 1.5);
  AddWholeUnits(&rules, kNoLimit, mile, SpokenDistanceConverter::kMiles);
  imperial = new SpokenDistanceConverter(std::move(rules));
}

}  // namespace

const SpokenDistanceConverter* SpokenDistanceConverter::ForUnitSystem(int32_t unit_system) {
  // Both run whatever system is asked for, and before the pointers are read, since these are null
  // until their builder has run.
  base::RunOnce(&metric_once, &BuildMetric);
  base::RunOnce(&imperial_once, &BuildImperial);
  return unit_system == 2 ? imperial : metric;
}

SpokenDistanceConverter::DistanceMessageType SpokenDistanceConverter::Convert(
    float meters, double* amount, DistanceMessageType* type) const {
  for (const std::unique_ptr<Rule>& rule : rules_) {
    // The comparison is strict, so a distance equal to a threshold goes to the next rule: 95 m is
    // said as 100 meters, not 50.
    if (meters < rule->threshold_meters) return rule->Convert(meters, amount, type);
  }
  *amount = static_cast<float>(meters * 0.001);
  *type = kKilometers;
  return kKilometers;
}

}  // namespace carmo_directions
