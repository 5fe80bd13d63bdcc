/*
 * Defines the virtual destructors of both interfaces, which let derived objects be deleted through
 * a base pointer.
 */
#include "nlp/tuxo/components/dependencies/mobile/parser_transitions.h"

namespace nlp_tuxo {
namespace mobile {

ParserTransitionState::~ParserTransitionState() = default;
ParserTransitionSystem::~ParserTransitionSystem() = default;

}  // namespace mobile
}  // namespace nlp_tuxo
