/*
 * Holds the default behaviour of an operator's optional methods and the map that turns a type name
 * into a new operator. Factories are stored first, and creation then looks up the description's
 * type and calls the factory found.
 */
#include "research/sorvik/learning/nelvo/registry.h"

#include "base/logging.h"

namespace sorvik {
namespace nelvo {
namespace {
constexpr char kRegistrySource[] = "research/sorvik/learning/nelvo/registry";
}  // namespace

Operator::~Operator() = default;

int32_t Operator::NumOperations(const std::vector<const GenericTensor*>&,
                                const std::vector<GenericTensor*>&) const {
  return 0;
}

bool Operator::GetQuantizationRanges(std::vector<float>*, std::vector<float>*,
                                     std::vector<float>*, std::vector<float>*) const {
  return false;
}

void Operator::SetFlag(bool) {}

bool Operator::ExportWeights(Tensor<float>*) const { return false; }

bool Operator::InferShapes(const std::vector<HeldShape>&, std::vector<HeldShape>*,
                           int64_t*) const {
  return false;
}

// Building the map inside the function lets static initialisers register in whatever order they
// run, and leaving it allocated keeps it usable during exit.
Registry::Map& Registry::GetRegistry() {
  static Map* registry_ = [] {
    Map* map = new Map;
    map->max_load_factor(1.0f);
    return map;
  }();
  return *registry_;
}

void Registry::Register(const std::string& name, Factory factory) {
  GetRegistry()[name] = factory;
}

std::unique_ptr<Operator> Registry::CreateOperator(const OperatorProto& proto) {
  Map& registry_ = GetRegistry();
  const std::string& key = proto.type();
  // Must precede the lookup, whose result is dereferenced without comparing it to end().
  CHECK_AT(kRegistrySource, 31, registry_.count(key) != 0) << "Key " << key << " not found.";
  return registry_.find(key)->second(proto);
}

}  // namespace nelvo
}  // namespace sorvik
