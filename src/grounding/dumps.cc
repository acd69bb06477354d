/*
 * Prints one ground action for the relevant-facts dumps: a header with its name and bound
 * constants, the preconditions, then each effect's conditions, adds and deletes, each fact printed
 * by print_ft_name on a line of its own.
 */
#include "grounding/dumps.h"

#include <cstdio>

#include "base/fatal.h"
#include "pddl/pddl.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "grounding/ground_output.h"

static void print_ft_lines(const int32_t* facts, int n) {
  for (int i = 0; i < n; i++) {
    print_ft_name(facts[i]);
    printf("\n");
  }
}

void print_Action(const Action* a) {
  // An action with neither a normalized operator nor a pseudo action behind it is the artificial
  // goal action, which has no name constants.
  if (a->norm_operator != nullptr || a->pseudo_action != nullptr) {
    printf("\n\nAction %s", a->name);
    for (int i = 0; i < a->num_name_vars && i < MAX_VARS; i++) printf(" %s", gconstants[a->name_inst_table[i]]);
  } else {
    printf("\n\nAction REACH-GOAL");
  }
  printf("\n\nPreconds:\n");
  print_ft_lines(a->preconds, a->num_preconds);
  printf("\n\nEffects:");
  for (int i = 0; i < a->num_effects; i++) {
    const ActionEffect* e = &a->effects[i];
    printf("\n\neffect %d", i);
    printf("\n\nConditions\n");
    print_ft_lines(e->conditions, e->num_conditions);
    printf("\nAdds\n");
    print_ft_lines(e->adds, e->num_adds);
    printf("\nDels\n");
    print_ft_lines(e->dels, e->num_dels);
  }
}
