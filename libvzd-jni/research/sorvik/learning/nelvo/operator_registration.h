// How operator classes join the registry while the library loads.
//
// Each operator source registers its names from one static initialiser:
//
//   const OperatorRegistration kRegistration({
//       {"Relu", &NewOperator<Relu>},
//       {"Relu6", &NewOperator<Relu6>},
//   });
//
// Initialisers run in link order, which is the order of the sources of
// vzd_nelvo_operators; a name registered again takes the later factory.
// Tests link that library whole (nelvo_operators_whole) so that every
// initialiser runs, as in the deliverable.
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_REGISTRATION_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_REGISTRATION_H_

#include <initializer_list>
#include <memory>

#include "research/sorvik/learning/nelvo/registry.h"

namespace sorvik {
namespace nelvo {

struct OperatorFactoryEntry {
  const char* name;
  Registry::Factory factory;
};

// Registers its entries, in order, when constructed.
class OperatorRegistration {
 public:
  explicit OperatorRegistration(std::initializer_list<OperatorFactoryEntry> entries) {
    for (const OperatorFactoryEntry& e : entries) Registry::Register(e.name, e.factory);
  }
  // A list kept in an array, for a group that registers more than once.
  OperatorRegistration(const OperatorFactoryEntry* begin, const OperatorFactoryEntry* end) {
    for (const OperatorFactoryEntry* e = begin; e != end; ++e) {
      Registry::Register(e->name, e->factory);
    }
  }
};

// The factory of a class built from its description alone: the class's
// constructor copies the description and reads its parameters.
template <class Op>
std::unique_ptr<Operator> NewOperator(const OperatorProto& proto) {
  return std::unique_ptr<Operator>(new Op(proto));
}

}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_OPERATOR_REGISTRATION_H_
