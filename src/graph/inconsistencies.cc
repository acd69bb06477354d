/*
 * Keeps the four flaw lists of the plan under repair: unsupported facts, threatened no-ops,
 * unsupported numeric comparisons and unsupported timed facts. Each list is an array of reusable
 * Inconsistence records whose live entries fill slots 0 .. count - 1. The node or comparison that
 * owns an entry stores its slot in false_position. Removal moves the last live entry into the
 * hole, rewrites the moved entry's back index and keeps the freed record as a spare. Insertions
 * into the first three lists also ask the heuristic for the flaw's relaxed plan.
 */
#include "graph/inconsistencies.h"

#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/graph_alloc.h"
#include "graph/heuristic_callbacks.h"
#include "graph/levels.h"
#include "graph/plans_callbacks.h"
#include "grounding/connectivity.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "grounding/names.h"
#include "grounding/numeric.h"
#include "model/queries.h"
#include "pddl/memory.h"
#include "grounding/ground_output.h"

Inconsistence* unsup_fact[MAX_FALSE];
Inconsistence* treated_c_l[MAX_FALSE];
Inconsistence* unsup_num_fact[MAX_FALSE];
Inconsistence* unsup_tmd_facts[MAX_FALSE];

namespace {

// The record at slot `count` of `list`, allocated on first use; ends the run
// when the insertion would bring the count to MAX_FALSE.
Inconsistence* slot_for_insertion(Inconsistence** list, int count) {
  if (count + 1 >= MAX_FALSE) tav_capacity_exceeded("for the false facts", "MAX_FALSE");
  // Records are allocated once per slot and reused by later insertions; none is freed.
  if (list[count] == nullptr) list[count] = graph_alloc<Inconsistence>(1, __LINE__);
  return list[count];
}

// num_try is STEP_UNSET while a graph is built, so fact traces stay silent until the search runs.
bool fact_trace(int threshold) { return RvR.verbose && RvR.info_search > threshold && num_try > 0; }
bool trace(int threshold) { return RvR.verbose && RvR.info_search > threshold; }

// The level is read through the owning level's number field, so an entry still finds its node
// after that level record moved to another index.
FactNode* fact_node_of(const Inconsistence* e) { return &vectlevel[*e->level]->fact[e->fact]; }
NoopNode* noop_node_of(const Inconsistence* e) { return &vectlevel[*e->level]->noop[e->fact]; }
int32_t* num_position_of(const Inconsistence* e) { return &vectlevel[*e->level]->numeric.false_position[e->fact]; }

void print_bug_warning() {
  printf("\n\nWarning:  The code contains a bug. \n   If the source code is not available, please contact the authors "
         "of TAV.\n");
}

// Whether level `below` supports fact f at the level above it: its action
// adds f at end, or the no-op of f is in use.
bool supported_from(const GraphLevel* below, int f) {
  // The action counts only while it is in the plan and the level holds one (position >= 0).
  if (below->action.w_is_used && below->action.position >= 0 &&
      is_fact_in_additive_effects(below->action.position, f))
    return true;
  return below->noop[f].w_is_used != 0;
}

}  // namespace

int inconsistency_count() {
  return RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts;
}

namespace {
// Lists fact node `node` (fact `f`) as unsupported.
void list_unsup_fact(FactNode* node, int f) {
  // The new entry takes slot `count`; the node's back index is set before the count grows.
  int slot = RvR.num_unsup_fact;
  Inconsistence* e = slot_for_insertion(unsup_fact, slot);
  e->fact = f;
  e->action = -1;
  e->kind = UNSUP_FACT;
  e->level = node->level;
  // Relaxed sets start empty, since a reused record may carry those of an earlier flaw; the
  // callback fills them.
  e->relaxed_facts = nullptr;
  e->relaxed_actions = nullptr;
  define_supported_fact_for_relaxed_plan_of_inconsistences(e, 1);
  node->false_position = slot;
  RvR.num_unsup_fact++;
  if (fact_trace(2)) printf("\n New False Fact: %s   Level %d ", print_ft_name_string(f, temp_name), *node->level);
}
}  // namespace

void insert_unsup_fact(FactNode* node) {
  int f = node->position;
  int type = gft_conn[f].fact_type;
  // Split preconditions and timed facts never enter this list here, and an already listed node is
  // not listed twice.
  if (type == FT_SPLIT_PRECOND || node->false_position >= 0 || type == FT_TIMED) return;
  list_unsup_fact(node, f);
}

namespace {
// Entries made by insert_unheld_timed_goal since they were last dropped.
int unheld_timed_goals_listed = 0;
}  // namespace

// A timed goal goes onto unsup_fact, not unsup_tmd_facts. The counter lets
// remove_unheld_timed_goals skip its scan when nothing was listed. Returns true only when an entry
// was made.
bool insert_unheld_timed_goal(FactNode* node) {
  const int f = node->position;
  if (f < 0 || gft_conn[f].fact_type != FT_TIMED || node->false_position >= 0) return false;
  list_unsup_fact(node, f);
  unheld_timed_goals_listed++;
  return true;
}

namespace {
// Takes entry `pos` of the unsupported facts (that of fact node `node`) off
// the list: the last entry moves into its place.
void drop_unsup_fact_entry(FactNode* node, int pos) {
  const int last = RvR.num_unsup_fact - 1;
  Inconsistence* removed = unsup_fact[pos];
  // Example: count 5, pos 1: the entry at slot 4 moves to slot 1, its node's false_position
  // becomes 1, and the removed record is parked at slot 4 as a spare.
  if (pos != last) {
    unsup_fact[pos] = unsup_fact[last];
    fact_node_of(unsup_fact[pos])->false_position = pos;
    unsup_fact[last] = removed;
  }
  removed->action = -1;
  removed->fact = -1;
  removed->kind = -1;
  node->false_position = -1;
  RvR.num_unsup_fact--;
}
}  // namespace

void remove_unheld_timed_goals() {
  if (unheld_timed_goals_listed == 0) return;
  unheld_timed_goals_listed = 0;
  // The scan runs downward, so the entry moved into a hole comes from a slot already examined and
  // needs no second look.
  for (int pos = RvR.num_unsup_fact - 1; pos >= 0; pos--) {
    Inconsistence* e = unsup_fact[pos];
    if (e == nullptr || e->fact < 0 || gft_conn[e->fact].fact_type != FT_TIMED) continue;
    drop_unsup_fact_entry(fact_node_of(e), pos);
  }
}

void remove_false_fact(FactNode* node) {
  int pos = node->false_position;
  if (pos < 0) return;
  int f = node->position;
  int l = *node->level;
  // A non-derived fact that is used above level 0 stays listed while the level below neither adds
  // it at end nor carries it by its no-op; only then is the call refused.
  if (gft_conn[f].fact_type != FT_DERIVED && node->w_is_used != 0 && l > 0 && !supported_from(vectlevel[l - 1], f))
    return;
  drop_unsup_fact_entry(node, pos);
  if (fact_trace(2)) printf("\n New True Fact: %s   Level %d ", print_ft_name_string(f, temp_name), l);
}

void insert_treated_noop_chain(ActionNode* action, int fact) {
  // The cell goes onto the front of the action's chain even when the no-op is already listed.
  IntList* cell = get_noop_cell(fact);
  cell->next = action->treated_noop_chain;
  action->treated_noop_chain = cell;
  insert_treated_fact(action, fact);
}

void insert_treated_fact(ActionNode* action, int fact) {
  int l = *action->level;
  NoopNode* noop = &vectlevel[l]->noop[fact];
  // One entry per no-op: a no-op already threatened keeps its first entry, and the action's
  // treated_position is then left unchanged.
  if (noop->false_position >= 0) return;
  int slot = RvR.num_treated_c_l;
  Inconsistence* e = slot_for_insertion(treated_c_l, slot);
  e->action = action->position;
  e->kind = TREATED_FACT;
  e->level = action->level;
  e->relaxed_facts = nullptr;
  e->relaxed_actions = nullptr;
  e->fact = fact;
  action->treated_position = slot;
  define_supported_fact_for_relaxed_plan_of_inconsistences(e, 1);
  RvR.num_treated_c_l++;
  // The slot fits int16_t since slot_for_insertion keeps it below MAX_FALSE.
  noop->false_position = static_cast<int16_t>(slot);
  if (fact_trace(2)) printf("\n New Treated Noop: %s   Level %d ", print_noop_name_string(fact, temp_name), l);
}

void remove_treated_noop(NoopNode* noop) {
  int pos = noop->false_position;
  if (pos < 0) return;
  // A listed no-op with an empty list prints the warning and changes nothing.
  if (RvR.num_treated_c_l <= 0) {
    print_bug_warning();
    return;
  }
  // Decrementing first makes `last` the slot of the last live entry.
  RvR.num_treated_c_l--;
  if (fact_trace(2))
    printf("\n New Not Treated Noop: %s   Level %d ", print_noop_name_string(noop->position, temp_name),
           *noop->level);
  int last = RvR.num_treated_c_l;
  Inconsistence* removed = treated_c_l[pos];
  if (pos != last) {
    treated_c_l[pos] = treated_c_l[last];
    noop_node_of(treated_c_l[pos])->false_position = static_cast<int16_t>(pos);
    treated_c_l[last] = removed;
  }
  removed->action = -1;
  removed->fact = -1;
  removed->kind = -1;
  noop->false_position = -1;
}

void insert_unsup_numeric_fact(int cvar, int level) {
  // An inertial comparison is reported under the verbose trace but is still listed.
  if (test_bit(gis_inertial, (size_t)cvar) && RvR.info_search >= 3 && RvR.verbose) {
    printf("\nERROR: inertial fact insert in unsup list\n");
    print_cvar_tree(cvar, level);
    printf("\n");
  }
  if (trace(3)) {
    printf("\n New False Numeric Fact: \n ");
    print_cvar_tree(cvar, level);
    printf("\n level %d, position %d", level, cvar);
  }
  GraphLevel* lev = vectlevel[level];
  // The trace above prints even when the comparison is already listed and nothing is inserted.
  if (lev->numeric.false_position[cvar] >= 0) return;
  int slot = RvR.num_unsup_num_fact;
  Inconsistence* e = slot_for_insertion(unsup_num_fact, slot);
  e->fact = cvar;
  e->action = -1;
  e->kind = UNSUP_NUM_FACT;
  e->level = &lev->level;
  lev->numeric.false_position[cvar] = slot;
  e->relaxed_facts = nullptr;
  e->relaxed_actions = nullptr;
  define_supported_fact_for_relaxed_plan_of_inconsistences(e, 1);
  RvR.num_unsup_num_fact++;
}

void remove_unsup_num_fact(int position) {
  int count = RvR.num_unsup_num_fact;
  // Out-of-range or empty positions are ignored.
  if (count <= 0 || position < 0 || position >= count || unsup_num_fact[position] == nullptr) return;
  Inconsistence* e = unsup_num_fact[position];
  if (trace(3)) {
    printf("\n New True Numeric Fact: \n ");
    print_cvar_tree(e->fact, *e->level);
    printf("\n level %d, position %d", *e->level, position);
  }
  int32_t* back = num_position_of(e);
  // The comparison's back index must name this slot; otherwise nothing is removed.
  if (*back != position) return;
  *back = -1;
  int last = count - 1;
  // Unlike the other lists, the record stays in its slot: the last entry's fields are copied into
  // it and that comparison's back index is pointed here.
  if (count > 1 && position != last) {
    const Inconsistence* moved = unsup_num_fact[last];
    e->fact = moved->fact;
    e->action = moved->action;
    e->kind = moved->kind;
    e->level = moved->level;
    *num_position_of(e) = position;
  }
  RvR.num_unsup_num_fact--;
}

// Only timed facts are accepted. No relaxed plan is computed for these entries.
void insert_unsup_timed_fact(int fact, int level) {
  if (fact < 0 || gft_conn[fact].fact_type != FT_TIMED) return;
  GraphLevel* lev = vectlevel[level];
  FactNode* node = &lev->fact[fact];
  if (node->false_position >= 0) return;
  int slot = RvR.num_unsup_tmd_facts;
  Inconsistence* e = slot_for_insertion(unsup_tmd_facts, slot);
  e->fact = fact;
  e->action = -1;
  e->kind = UNSUP_TMD_FACT;
  e->level = &lev->level;
  node->false_position = slot;
  RvR.num_unsup_tmd_facts++;
  if (trace(2)) {
    printf("\nInserita inconsistenza temporale (livello %d) : ", level);
    print_ft_name(fact);
  }
}

void remove_unsup_timed_fact(FactNode* node) {
  int pos = node->false_position;
  int count = RvR.num_unsup_tmd_facts;
  if (count <= 0 || pos < 0 || pos >= count || unsup_tmd_facts[pos] == nullptr) return;
  Inconsistence* removed = unsup_tmd_facts[pos];
  // Clears the back index of the node the entry names and, at the end, that of the node passed in.
  fact_node_of(removed)->false_position = -1;
  removed->fact = -1;
  int last = count - 1;
  if (pos != last) {
    unsup_tmd_facts[pos] = unsup_tmd_facts[last];
    fact_node_of(unsup_tmd_facts[pos])->false_position = pos;
    unsup_tmd_facts[last] = removed;
  }
  node->false_position = -1;
  RvR.num_unsup_tmd_facts--;
  if (trace(2)) {
    printf("\nInconsistenza temporale rimossa (livello %d) : ", *node->level);
    print_ft_name(node->position);
  }
}

void remove_all_unsup_tmd_of_act(ActionNode* action) {
  int a = action->position;
  if (a < 0) return;
  const TimedPreconds* tp = gef_conn[a].timed_preconds;
  if (tp == nullptr) return;
  GraphLevel* lev = vectlevel[*action->level];
  // The action's timed conditions at start, overall and at end are checked against the action's
  // own level. Negative entries are skipped.
  const int32_t* lists[3] = {tp->PC_start, tp->PC_overall, tp->PC_end};
  const int counts[3] = {tp->num_PC_start, tp->num_PC_overall, tp->num_PC_end};
  for (int k = 0; k < 3; k++)
    for (int i = 0; i < counts[k]; i++) {
      int f = lists[k][i];
      if (f < 0) continue;
      if (lev->fact[f].false_position >= 0) remove_unsup_timed_fact(&lev->fact[f]);
    }
}
