// Short forms of the hard-template printers until the full dumps are linked.
#include <cstdio>

#include "grounding/stage_links.h"

__attribute__((weak)) void print_MixedOperator(const MixedOperator* m) {
  printf("\n%s", m->operator_->name);
}
__attribute__((weak)) void print_PseudoAction(const PseudoAction* p) {
  printf("\n%s", p->operator_->name);
}
