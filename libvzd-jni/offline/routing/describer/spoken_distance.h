// Distances as spoken guidance says them: never exact, but rounded to one
// of a few amounts per range (50 feet, a quarter mile, one and a half
// kilometers, 3 miles) with the type of message that says the amount.
#ifndef VZD_OFFLINE_ROUTING_DESCRIBER_SPOKEN_DISTANCE_H_
#define VZD_OFFLINE_ROUTING_DESCRIBER_SPOKEN_DISTANCE_H_

#include <stdint.h>

#include <memory>
#include <vector>

namespace carmo_directions {

class SpokenDistanceConverter {
 public:
  enum DistanceMessageType : int32_t {
    kFeet = 0,
    kMeters = 2,
    kKilometers = 3,
    kMiles = 4,
    kOneAndAHalfKilometers = 5,
    kQuarterMile = 6,
    kHalfMile = 7,
    kThreeQuartersOfAMile = 8,
    kOneAndAHalfMiles = 9,
  };

  // Applies to distances strictly below its threshold.
  class Rule {
   public:
    explicit Rule(float threshold_meters) : threshold_meters(threshold_meters) {}
    virtual ~Rule() = default;
    virtual DistanceMessageType Convert(float meters, double* amount,
                                        DistanceMessageType* type) const = 0;

    float threshold_meters;
  };

  // The imperial converter for unit system 2, the metric one for any other;
  // both are built on first use and live as long as the process.
  static const SpokenDistanceConverter* ForUnitSystem(int32_t unit_system);

  // `rules` ascend by threshold.
  explicit SpokenDistanceConverter(std::vector<std::unique_ptr<Rule>> rules)
      : rules_(std::move(rules)) {}

  // The first rule whose threshold lies above the distance decides; a
  // distance no rule takes (NaN) is said in kilometers.
  DistanceMessageType Convert(float meters, double* amount, DistanceMessageType* type) const;

 private:
  std::vector<std::unique_ptr<Rule>> rules_;
};

}  // namespace carmo_directions

#endif  // VZD_OFFLINE_ROUTING_DESCRIBER_SPOKEN_DISTANCE_H_
