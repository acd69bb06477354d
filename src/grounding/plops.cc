#include "grounding/plops.h"

#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "grounding/records.h"

SpecialFacts* new_SpecialFacts() { return tav_alloc<SpecialFacts>(1, "inst_utils", __LINE__); }

PlOperator* search_name_in_plops(const char* name) {
  if (name == nullptr) return nullptr;
  for (PlOperator* o = gloaded_pl2ops; o != nullptr; o = o->next)
    if (o->name != nullptr && strcmp(o->name, name) == 0) return o;
  for (PlOperator* o = gderived_pl2predicates; o != nullptr; o = o->next)
    if (o->name != nullptr && strcmp(o->name, name) == 0) return o;
  return nullptr;
}

static const Action* action_of(int ef) { return gop_conn[gef_conn[ef].op].action; }

// The artificial goal actions have no parsed operator.
static bool is_goal_action(const Action* a) { return a->norm_operator == nullptr && a->pseudo_action == nullptr; }

// A durative operator's group gets its SpecialFacts record; any other none.
static void give_special_facts(EfConn* e) {
  if (e->plop != nullptr && e->plop->is_durative) {
    if (e->sf == nullptr) e->sf = new_SpecialFacts();
  } else {
    e->sf = nullptr;
  }
}

// Links the group on its first query; false for a goal action.
static bool link_plop(int ef) {
  EfConn* e = &gef_conn[ef];
  if (e->plop != nullptr) return true;
  const Action* a = action_of(ef);
  if (is_goal_action(a)) return false;
  e->plop = search_name_in_plops(a->name);
  if (e->plop == nullptr) tav_fatal(stdout, 1, "\n\nop not found?!!!\n");
  give_special_facts(e);
  return true;
}

void associate_PlOperator_with_EfConn() {
  for (int i = 0; i < gnum_ef_conn; i++) {
    EfConn* e = &gef_conn[i];
    e->start_part = e->end_part = -1;
    const Action* a = action_of(i);
    if (is_goal_action(a)) {
      e->plop = nullptr;
      e->split_mark = SPLIT_MARK_NONE;
      e->sf = nullptr;
      continue;
    }
    e->plop = search_name_in_plops(a->name);
    if (e->plop == nullptr) tav_exit(1);
    e->split_mark = e->plop->kind;
    give_special_facts(e);
  }
}

int get_num_of_numeric_preconds_of(int ef, int when) {
  const Action* a = action_of(ef);
  const PlNode* list = nullptr;
  if (a->norm_operator != nullptr) list = a->norm_operator->numeric_preconds;
  else if (a->pseudo_action != nullptr) list = a->pseudo_action->numeric_preconds;
  const int tag = when == WHEN_AT_START ? TIME_AT_START : when == WHEN_AT_END ? TIME_AT_END : TIME_OVER_ALL;
  int count = 0;
  for (const PlNode* n = list; n != nullptr; n = n->next) {
    if (n->connective != BIN_COMP) {
      printf("\n\nWarning: non BIN_COMP node in norm_operator->numeric");
      continue;
    }
    if (n->time_spec == tag) count++;
  }
  return count;
}

int get_num_of_preconds_of(int ef, int when) {
  if (when != WHEN_AT_START && when != WHEN_AT_END && when != WHEN_OVER_ALL)
    tav_fatal(stdout, 1, "\n\nor AT_START neither AT_END neither OVER_ALL!!!\n");
  if (!link_plop(ef)) return 0;
  const PlOperator* o = gef_conn[ef].plop;
  const int numeric = get_num_of_numeric_preconds_of(ef, when);
  if (when == WHEN_AT_START) return numeric;
  if (when == WHEN_AT_END) return o->num_end_preconds + numeric;
  return o->num_overall_preconds + numeric;
}

int get_num_of_effects_of(int ef, int when, bool positive) {
  if (when != WHEN_AT_START && when != WHEN_AT_END) tav_fatal(stdout, 1, "\n\nor AT_START neither AT_END!!!\n");
  if (!link_plop(ef)) return 0;
  const PlOperator* o = gef_conn[ef].plop;
  if (when == WHEN_AT_START) return positive ? o->num_start_adds : o->num_start_dels;
  return o->num_other_effects;
}
