/*
 * Builds the driver's parsed state from domain text for pass tests. The sections, plus helper
 * actions whose preconditions carry the goal and the initial state, are parsed twice into
 * gloaded_pl2ops and gloaded_ops. The helpers are then cut off both lists. run_front_end must
 * follow load_front_end and runs the passes in order up to a chosen step.
 */
#include "pddl/front_end_support.h"

#include <cstring>

#include "base/settings.h"
#include "grounding/numeric.h"
#include "pddl/parse.h"
#include "pddl/reader_support.h"

namespace {

// Takes the helper action at the head of `*list` out and returns it.
PlOperator* pop_head(PlOperator** list) {
  PlOperator* op = *list;
  *list = op->next;
  op->next = nullptr;
  return op;
}

}  // namespace

void load_front_end(const std::string& sections, const std::string& goal, const std::string& init) {
  reset_reader_globals();
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  gcmd_line.info_level = 0;
  std::string text = sections;
  if (!init.empty()) text += "(:action init-holder :precondition " + init + ")";
  if (!goal.empty()) text += "(:action goal-holder :precondition " + goal + ")";
  text = domain_with(text);
  load_domain_text(text);
  // The first parse is kept as the full copy. clear_parser_globals is needed before the second
  // parse, because a load without it appends to the lists already built.
  gloaded_pl2ops = gloaded_ops;
  gderived_pl2predicates = gderived_predicates;
  clear_parser_globals();
  load_domain_text(text);
  // The helper actions were defined last, so they head both lists.
  if (!goal.empty()) {
    // Operators are kept newest first, so goal-holder, defined after init-holder, must be popped
    // first.
    gorig_goal_facts = pop_head(&gloaded_ops)->preconds;
    pop_head(&gloaded_pl2ops);
  }
  if (!init.empty()) {
    gorig_initial_facts = pop_head(&gloaded_ops)->preconds;
    pop_head(&gloaded_pl2ops);
  }
  RvR.derived_predicates = gnum_derived_predicates != 0;
}

bool run_front_end(int last_step) {
  prepare_effects();
  // For example, last_step 14 runs every pass but make_adl_domain and returns true without the ADL
  // check.
  if (last_step < 14) return true;
  allocate_after_parser();
  reduce_pddl2_to_pddl1();
  build_orig_constant_list();
  if (last_step < 15) return true;
  return make_adl_domain();
}

PlOperator* find_op(PlOperator* list, const char* name) {
  for (; list != nullptr; list = list->next)
    if (list->name != nullptr && strcmp(list->name, name) == 0) return list;
  return nullptr;
}

std::string fact_list_text(const FactList* list) {
  std::string s;
  for (; list != nullptr; list = list->next) {
    if (!s.empty()) s += " ; ";
    std::string w;
    for (const TokenList* t = list->item; t != nullptr; t = t->next) {
      if (!w.empty()) w += " ";
      w += t->item != nullptr ? t->item : "NULL";
    }
    s += w;
  }
  return s;
}
