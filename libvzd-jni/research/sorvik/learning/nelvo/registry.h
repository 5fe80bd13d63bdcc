// The operator registry: factories by operator type name. The operator set
// registers every factory while the library loads (operator_registration.h);
// afterwards the map is only read, by any thread, without a lock.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_REGISTRY_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_REGISTRY_H_

#include <memory>
#include <string>
#include <unordered_map>

#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/operator.h"

namespace sorvik {
namespace nelvo {

class Registry {
 public:
  // Makes a new operator from its description; never null.
  using Factory = std::unique_ptr<Operator> (*)(const OperatorProto& proto);
  using Map = std::unordered_map<std::string, Factory>;

  // The map, made on the first call and never destroyed.
  static Map& GetRegistry();
  // Stores `factory` under `name`; a later registration of a name wins.
  static void Register(const std::string& name, Factory factory);
  // The operator for the description's type name; fatal when no factory is
  // registered under it (names are case-sensitive and exact).
  static std::unique_ptr<Operator> CreateOperator(const OperatorProto& proto);
};

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_REGISTRY_H_
