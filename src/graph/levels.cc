#include "graph/levels.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/graph_alloc.h"
#include "graph/heuristic_callbacks.h"
#include "graph/numeric.h"
#include "graph/plans_callbacks.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/timed.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "grounding/numeric.h"
#include "pddl/memory.h"

GraphLevel* vectlevel[MAX_PLAN_LENGTH + 1];
int64_t ggraph_change_count = 0;
uint64_t glevel_layout_version = 1;
GraphLevel* temp_vectlevel[MAX_PLAN_LENGTH + 1];
IntList* noop_free_list;
int32_t num_try;

namespace {

const char kModule[] = "ActionSubgraph";

// Records handed out by create_vectlevel so far.
int created_levels = 0;

// Scratch of up_vectlevel: the facts whose needs the new level keeps.
std::vector<uint32_t> kept_needs;

// The first level of every fact, in one compact row: up_vectlevel reads it
// for every fact at each insertion, and the fact records lie far apart. The
// row is taken again when the fact records are new or a level was written
// (a reachability analysis or a best-first fixpoint since the last copy).
std::vector<int32_t> first_levels;
const FtConn* first_levels_of = nullptr;
uint64_t first_levels_version = 0;

const int32_t* fact_first_levels() {
  const int n = RvR.num_ft_conn > 0 ? RvR.num_ft_conn : 0;
  if (first_levels_of != gft_conn || first_levels.size() != (size_t)n || first_levels_version != gft_level_version) {
    first_levels.resize((size_t)n);
    for (int f = 0; f < n; f++) first_levels[(size_t)f] = gft_conn[f].level;
    first_levels_of = gft_conn;
    first_levels_version = gft_level_version;
  }
#if defined(__SANITIZE_ADDRESS__)
  for (int f = 0; f < n; f++)
    if (first_levels[(size_t)f] != gft_conn[f].level)
      graph_internal_error(__LINE__, " copy of the first level of a fact is stale ");
#endif
  return first_levels.data();
}

// Number of 32-bit words of the level's fact bit sets.
inline int ft_words() { return gnum_ft_block; }

void copy_words(uint32_t* dst, const uint32_t* src, int n) { memcpy(dst, src, sizeof(uint32_t) * (size_t)n); }

// Initial state of a level record held at index `index`, but for its fact
// and no-op nodes.
void init_level_record(GraphLevel* lev, int index) {
  lev->level = index;
  lev->dg_computed = 0;
  if (RvR.derived_predicates) initialize_dp_num_prec_vector(&lev->dp_num_prec);
  lev->action.level = &lev->level;
  lev->action.position = -1;
  lev->action.treated_position = -1;
  if (RvR.derived_predicates && lev->dp_rules_vect == nullptr)
    lev->dp_rules_vect = graph_alloc<uint32_t>((size_t)gnum_dp_block, __LINE__);
  lev->next_goals_step = STEP_UNSET;
}

// Initial state of the fact and no-op nodes of a level record. A level of a
// large problem is megabytes of fresh pages, and the driver makes one per
// layer of the reachability fixpoint before the search: the clock is polled
// by the nodes written (a unit per 16 facts), not once per level.
void init_level_nodes(GraphLevel* lev) {
  cpu_limit_poll(1 + (uint32_t)(RvR.num_ft_conn > 0 ? RvR.num_ft_conn / 16 : 0));
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    FactNode* fn = &lev->fact[f];
    *fn = FactNode{};
    fn->level = &lev->level;
    fn->position = f;
    fn->false_position = -1;
    fn->time_f = 0.0f;
    NoopNode* nn = &lev->noop[f];
    *nn = NoopNode{};
    nn->level = &lev->level;
    nn->position = f;
    nn->false_position = -1;
    nn->time_f = 0.0f;
  }
}

// A new record as vectlevel[RvR.num_vectlevel - 1] (RvR.num_vectlevel grows
// by one), with its nodes initialised unless `nodes_left_zero`: the node
// arrays of a new record are zero-filled, and the caller then writes every
// field init_level_nodes would make other than zero (see up_vectlevel).
GraphLevel* create_level(bool nodes_left_zero) {
  note_level_layout_changed();
  RvR.num_vectlevel++;
  if (RvR.num_vectlevel >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  // The record takes the first index above the levels held; with an empty
  // pool that is also the count of records created so far.
  int index = RvR.num_vectlevel - 1;
  GraphLevel* lev = allocate_level();
  created_levels++;
  vectlevel[index] = lev;
  init_level_record(lev, index);
  if (!nodes_left_zero) init_level_nodes(lev);
#if defined(__SANITIZE_ADDRESS__)
  // The node arrays of a new record come zero-filled.
  const size_t nodes = (size_t)RvR.num_ft_conn + 1;
  const unsigned char* bytes[2] = {reinterpret_cast<const unsigned char*>(lev->fact),
                                   reinterpret_cast<const unsigned char*>(lev->noop)};
  const size_t sizes[2] = {sizeof(FactNode) * nodes, sizeof(NoopNode) * nodes};
  for (int k = 0; k < 2 && nodes_left_zero; k++)
    for (size_t i = 0; i < sizes[k]; i++)
      if (bytes[k][i] != 0) graph_internal_error(__LINE__, " node array of a new level not zero-filled ");
#endif
  note_level_layout_changed();
  return lev;
}

// Prepends the cells of `chain` to noop_free_list keeping their order.
void splice_to_free_list(IntList** chain) {
  if (*chain == nullptr) return;
  IntList* tail = *chain;
  while (tail->next != nullptr) tail = tail->next;
  tail->next = noop_free_list;
  noop_free_list = *chain;
  *chain = nullptr;
}

bool holds_action(const GraphLevel* lev) { return lev != nullptr && lev->action.position >= 0; }

// The links of every held level recomputed from the levels' actions: prev
// is the nearest lower level with an action (level 0 when none), next the
// nearest higher one (the goal level when none); level 0 has no prev and the
// goal level no next.
void relink_levels() {
  note_level_layout_changed();
  int goal = RvR.curr_plan_length;
  int32_t* below = nullptr;
  for (int l = 0; l <= goal; l++) {
    GraphLevel* lev = vectlevel[l];
    lev->prev = l == 0 ? nullptr : (below != nullptr ? below : &vectlevel[0]->level);
    if (holds_action(lev)) below = &lev->level;
  }
  int32_t* above = nullptr;
  for (int l = goal; l >= 0; l--) {
    GraphLevel* lev = vectlevel[l];
    lev->next = l == goal ? nullptr : (above != nullptr ? above : &vectlevel[goal]->level);
    if (holds_action(lev)) above = &lev->level;
  }
}

// The node corrections of a kept record that moves down over a run of
// parked levels (first .. last).
void correct_over_parked_run(GraphLevel* moved, const GraphLevel* first, const GraphLevel* last, GraphLevel* below,
                             bool copy_true_crit) {
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    FactNode* fn = &moved->fact[f];
    if (fn->w_is_true == 1 && first->fact[f].w_is_true == 2) fn->w_is_true = 2;
    if (RvR.temporal_problem && fn->w_is_true > 0) fn->action_f = first->fact[f].action_f;
    if (below != nullptr && below->noop[f].w_is_goal == 1 && last->noop[f].w_is_goal == 2) below->noop[f].w_is_goal = 2;
  }
  if (copy_true_crit) copy_words(moved->true_crit_vect, first->true_crit_vect, ft_words());
}

}  // namespace

void note_level_layout_changed() { glevel_layout_version++; }

GraphLevel* allocate_level() {
  if (RvR.num_ft_conn < 0) graph_internal_error(__LINE__, " No facts \r\n");
  GraphLevel* lev = graph_alloc_lines<GraphLevel>(1, __LINE__);
  size_t nodes = (size_t)RvR.num_ft_conn + 1;
  // The node arrays come zero-filled: the fields other than zero are
  // written once, by init_level_nodes or by the caller of create_level.
  lev->fact = static_cast<FactNode*>(graph_level_block(sizeof(FactNode) * nodes, __LINE__));
  lev->noop = static_cast<NoopNode*>(graph_level_block(sizeof(NoopNode) * nodes, __LINE__));
  if (RvR.lm_multilevel) {
    size_t acts = (size_t)(gnum_ef_conn > 0 ? gnum_ef_conn : 1);
    lev->lm_prec_vect = graph_alloc<float>(acts, __LINE__);
    lev->lm_me_vect = graph_alloc<float>(acts, __LINE__);
    for (size_t i = 0; i < acts; i++) lev->lm_prec_vect[i] = lev->lm_me_vect[i] = 1.0f;
  }
  // The six fact sets of the level in one zero-filled block, each starting
  // on a cache line of its own: the mutex counts and the support tests read
  // the needed and true sets of many levels in turn.
  // (Blocks of their own under the address sanitizer, which then sees the
  // bounds of each set.)
  size_t words = (size_t)ft_words();
  uint32_t* set[6];
#if defined(__SANITIZE_ADDRESS__)
  for (uint32_t*& p : set) p = graph_alloc<uint32_t>(words, __LINE__);
#else
  const size_t stride = (words * sizeof(uint32_t) + 63) / 64 * 64 / sizeof(uint32_t);
  uint32_t* sets = graph_alloc_lines<uint32_t>(6 * stride, __LINE__);
  for (size_t i = 0; i < 6; i++) set[i] = sets + i * stride;
#endif
  lev->prec_vect = set[0];
  lev->fact_vect = set[1];
  lev->true_crit_vect = set[2];
  lev->false_crit_vect = set[3];
  lev->noop_act_vect = set[4];
  lev->noop_prec_act_vect = set[5];
  LevelNumericState* ns = &lev->numeric;
  size_t vars = (size_t)(gnum_comp_var > 0 ? gnum_comp_var : 1);
  size_t var_words = (size_t)(gnum_block_compvar > 0 ? gnum_block_compvar : 1);
  ns->values = graph_alloc<float>(vars, __LINE__);
  ns->values_after_start = graph_alloc<float>(vars, __LINE__);
  ns->modified_start = graph_alloc<uint32_t>(var_words, __LINE__);
  ns->modified_end = graph_alloc<uint32_t>(var_words, __LINE__);
  ns->used_vars = graph_alloc<uint32_t>(var_words, __LINE__);
  ns->w_is_goal = graph_alloc<int16_t>(vars, __LINE__);
  ns->needed_cvars = graph_alloc<uint32_t>(var_words, __LINE__);
  ns->needed_words = graph_alloc<uint32_t>(bit_words(var_words), __LINE__);
  ns->w_is_used = graph_alloc<int16_t>(vars, __LINE__);
  ns->false_position = graph_alloc<int32_t>(vars, __LINE__);
  for (size_t i = 0; i < vars; i++) ns->false_position[i] = -1;
  lev->dp_num_prec = nullptr;
  lev->prev = lev->next = nullptr;
  return lev;
}

GraphLevel* create_vectlevel() { return create_level(false); }

void create_first_levels(int count) {
  if (count < 1) count = 1;
  while (RvR.num_vectlevel < count) create_vectlevel();
  RvR.curr_plan_length = count - 1;
}

int get_prev(int l) {
  if (l < 1) return -1;
  if (l > MAX_PLAN_LENGTH || vectlevel[l] == nullptr) return l < RvR.num_vectlevel ? l - 1 : RvR.curr_plan_length;
  return vectlevel[l]->prev != nullptr ? *vectlevel[l]->prev : 0;
}

int get_next(int l) {
  if (l < 0 || l == RvR.curr_plan_length) return RvR.num_vectlevel;
  if (l > MAX_PLAN_LENGTH || vectlevel[l] == nullptr) {
    int k = (l > MAX_PLAN_LENGTH ? MAX_PLAN_LENGTH : l) - 1;
    while (k >= 0 && vectlevel[k] == nullptr) k--;
    if (k < 0) return 0;
    return get_next(k);
  }
  return vectlevel[l]->next != nullptr ? *vectlevel[l]->next : RvR.curr_plan_length;
}

void park_level(GraphLevel* level) {
  if (RvR.num_temp_vectlevel >= MAX_PLAN_LENGTH) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
  temp_vectlevel[RvR.num_temp_vectlevel++] = level;
}

void hold_levels(int g) {
  note_level_layout_changed();
  for (int l = g + 1; l < RvR.num_vectlevel && l <= MAX_PLAN_LENGTH; l++) {
    if (vectlevel[l] == nullptr) continue;
    park_level(vectlevel[l]);
    vectlevel[l] = nullptr;
  }
  if (RvR.num_vectlevel > g + 1) RvR.num_vectlevel = g + 1;
  while (RvR.num_vectlevel < g + 1) {
    if (RvR.num_temp_vectlevel > 0) {
      vectlevel[RvR.num_vectlevel++] = temp_vectlevel[--RvR.num_temp_vectlevel];
      temp_vectlevel[RvR.num_temp_vectlevel] = nullptr;
    } else {
      create_vectlevel();
    }
  }
  note_level_layout_changed();
}

void up_vectlevel(int l) {
  if (RvR.curr_plan_length > MAX_PLAN_LENGTH - 2) compress_vectlevel();
  note_level_layout_changed();
  if (l < 0 || l > RvR.curr_plan_length) graph_internal_error(__LINE__, " Error ");

  // A spare record above the goal level. A new one keeps its zero-filled
  // nodes: the loop over the facts below writes each of them once.
  GraphLevel* created = nullptr;
  if (RvR.curr_plan_length >= RvR.num_vectlevel - 1) {
    if (RvR.num_temp_vectlevel == 0) {
      created = create_level(true);
    } else {
      if (RvR.num_vectlevel >= MAX_PLAN_LENGTH - 1) tav_capacity_exceeded("for the levels", "MAX_PLAN_LENGTH");
      GraphLevel* lev = temp_vectlevel[--RvR.num_temp_vectlevel];
      temp_vectlevel[RvR.num_temp_vectlevel] = nullptr;
      vectlevel[RvR.curr_plan_length + 1] = lev;
      reset_level(RvR.curr_plan_length + 1);
      RvR.num_vectlevel++;
    }
  }

  int old_goal = RvR.curr_plan_length;
  RvR.curr_plan_length++;
  if (RvR.info_search > 1 && RvR.verbose) printf("\n    insert action => increase level %d ", l);

  GraphLevel* fresh = vectlevel[old_goal + 1];
  const bool nodes_zero = fresh == created;
  if (created != nullptr && !nodes_zero) init_level_nodes(created);
  for (int m = old_goal; m >= l; m--) {
    vectlevel[m + 1] = vectlevel[m];
    vectlevel[m + 1]->level = m + 1;
  }
  vectlevel[l] = fresh;
  fresh->level = l;
  fresh->modified = 0;

  GraphLevel* up = vectlevel[l + 1];
  int words = ft_words();
  if (RvR.derived_predicates) {
    if (fresh->dp_num_prec == nullptr) initialize_dp_num_prec_vector(&fresh->dp_num_prec);
    note_level_dp_counters_changed(fresh->dp_num_prec);
    if (up->dp_num_prec != nullptr)
      memcpy(fresh->dp_num_prec, up->dp_num_prec, sizeof(int32_t) * (size_t)gnum_dp_conn);
    if (fresh->dp_rules_vect != nullptr && up->dp_rules_vect != nullptr)
      copy_words(fresh->dp_rules_vect, up->dp_rules_vect, gnum_dp_block);
  }
  copy_words(fresh->prec_vect, up->prec_vect, words);
  copy_words(fresh->fact_vect, up->fact_vect, words);
  copy_words(fresh->true_crit_vect, up->true_crit_vect, words);
  copy_words(fresh->false_crit_vect, up->false_crit_vect, words);
  reset_bitarray(fresh->noop_act_vect, (size_t)words);
  reset_bitarray(fresh->noop_prec_act_vect, (size_t)words);
  if (RvR.timed_facts && fresh->action.PC_interval != nullptr) clear_window_choice(fresh->action.PC_interval);

  for (int w = 0; w < words; w++) {
    up->true_crit_vect[w] = up->prec_vect[w] & up->fact_vect[w];
    up->false_crit_vect[w] = up->prec_vect[w] & ~up->fact_vect[w];
  }

  fresh->action.w_is_used = 0;
  fresh->action.w_is_goal = 0;
  fresh->action.treated_position = -1;
  LevelNumericState* ns = &fresh->numeric;
  const LevelNumericState* us = &up->numeric;
  size_t vars = (size_t)gnum_comp_var;
  if (vars > 0) {
    gnumeric_values_change++;
    memcpy(ns->values, us->values, sizeof(float) * vars);
    memcpy(ns->values_after_start, us->values, sizeof(float) * vars);
    memcpy(ns->w_is_goal, us->w_is_goal, sizeof(int16_t) * vars);
    copy_words(ns->needed_cvars, us->needed_cvars, gnum_block_compvar);
    copy_words(ns->needed_words, us->needed_words, (int)bit_words((size_t)gnum_block_compvar));
    clear_comparison_uses(*ns);
    for (size_t i = 0; i < vars; i++) ns->false_position[i] = -1;
    if (l > 0) copy_end_time_from_level(l - 1, l);
  }
  reset_bitarray(ns->modified_start, (size_t)gnum_block_compvar);
  reset_bitarray(ns->modified_end, (size_t)gnum_block_compvar);
  reset_bitarray(ns->used_vars, (size_t)gnum_block_compvar);

  // Facts whose need does not reach the new level leave its needed and
  // critical sets: gathered here and taken out word by word after the loop.
  // Bits past the last fact stay as they are.
  if (kept_needs.size() < (size_t)words) kept_needs.resize((size_t)words);
  for (int w = 0; w < words; w++) kept_needs[(size_t)w] = 0;
  for (int f = RvR.num_ft_conn; f < words * 32; f++) kept_needs[(size_t)(f >> 5)] |= 1u << (f & 31);
  const int32_t* first_level = fact_first_levels();
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    FactNode* old_node = &up->fact[f];
    FactNode* nf = &fresh->fact[f];
    NoopNode* noop = &fresh->noop[f];
    if (nodes_zero) {
      // The fields init_level_nodes sets to other values than zero, but the
      // false positions, written below.
      nf->level = &fresh->level;
      nf->position = f;
      noop->level = &fresh->level;
      noop->position = f;
    }
    bool was_true = old_node->w_is_true > 0;
    if (was_true) {
      nf->time_f = old_node->time_f;
      nf->action_f = old_node->action_f;
    } else {
      nf->time_f = TIME_UNSET;
      nf->action_f = nullptr;
    }
    if (old_node->w_is_goal > 0 && l >= first_level[f]) {
      noop->w_is_goal = 1;
      set_bit(fresh->noop_prec_act_vect, (size_t)f);
      nf->w_is_goal = 1;
      kept_needs[(size_t)(f >> 5)] |= 1u << (f & 31);
    } else {
      // The need does not reach below the fact's first level: the new level
      // does not need the fact.
      noop->w_is_goal = 0;
      nf->w_is_goal = 0;
    }
    if (was_true) {
      noop->w_is_used = 1;
      set_bit(fresh->noop_act_vect, (size_t)f);
      if (RvR.temporal_problem) {
        noop->time_f = old_node->time_f;
        noop->action_f = old_node->action_f;
      }
      nf->w_is_true = old_node->w_is_true;
      old_node->w_is_true = 1;
    } else {
      noop->w_is_used = 0;
      nf->w_is_true = 0;
      noop->time_f = TIME_UNSET;
    }
    noop->w_is_overall = 0;
    noop->false_position = -1;
    nf->false_position = -1;
    nf->w_is_used = 0;
    if (RvR.derived_predicates) {
      // The rule needs of the level above are not entered at the new level
      // (its needs come down the no-ops only): copying their count would
      // let a later withdrawal of rule needs take the carried need instead.
      nf->w_is_dp_goal = 0;
      nf->w_is_dp_true = old_node->w_is_dp_true;
    }
  }

  for (int w = 0; w < words; w++) {
    const uint32_t keep = kept_needs[(size_t)w];
    fresh->prec_vect[w] &= keep;
    fresh->true_crit_vect[w] &= keep;
    fresh->false_crit_vect[w] &= keep;
  }

  fresh->num_prec = up->num_prec;
  fresh->num_fact = up->num_fact;
  fresh->num_true_crit = up->num_true_crit;
  fresh->num_false_crit = up->num_false_crit;

  // The new, empty level lies between the same levels with actions as the
  // level it was opened under.
  fresh->prev = l == 0 ? nullptr : (up->prev != nullptr ? up->prev : &vectlevel[0]->level);
  fresh->next = holds_action(up) || l + 1 == RvR.curr_plan_length ? &up->level : up->next;
  if (l == 0) {
    // Links that stood for "level 0, no action below" follow the new level 0.
    if (!holds_action(up))
      for (int m = 2; m <= RvR.curr_plan_length; m++)
        if (vectlevel[m]->prev == &up->level) vectlevel[m]->prev = &fresh->level;
    up->prev = &fresh->level;
  }
  note_level_layout_changed();

  // The shift made each level m from l on a level at which the facts first
  // reached at m can be reached: needs of m + 1 go down from there.
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    int m = first_level[f];
    if (m < l || m >= RvR.curr_plan_length) continue;
    FactNode* node = &vectlevel[m + 1]->fact[f];
    if (node->w_is_goal > 0) backward_precond_propagation(node);
  }
}

void reset_level(int l) {
  if (l < 0 || l > MAX_PLAN_LENGTH || vectlevel[l] == nullptr) return;
  ggraph_change_count++;
  GraphLevel* lev = vectlevel[l];
  note_level_layout_changed();
  lev->prev = lev->next = nullptr;
  LevelNumericState* ns = &lev->numeric;
  for (int i = 0; i < gnum_comp_var; i++) {
    ns->false_position[i] = -1;
    ns->w_is_goal[i] = 0;
  }
  clear_comparison_uses(*ns);
  reset_bitarray(ns->needed_cvars, (size_t)gnum_block_compvar);
  reset_bitarray(ns->needed_words, bit_words((size_t)gnum_block_compvar));
  if (l != 0 && vectlevel[0] != nullptr) copy_num_values_from_level_to_level(0, l, 0);
  lev->level = l;
  lev->num_actions = lev->modified = lev->num_prec = lev->num_fact = 0;
  lev->num_true_crit = lev->num_false_crit = 0;
  size_t words = (size_t)ft_words();
  reset_bitarray(lev->prec_vect, words);
  reset_bitarray(lev->fact_vect, words);
  reset_bitarray(lev->true_crit_vect, words);
  reset_bitarray(lev->false_crit_vect, words);
  reset_bitarray(lev->noop_act_vect, words);
  reset_bitarray(lev->noop_prec_act_vect, words);
  if (RvR.derived_predicates) {
    initialize_dp_num_prec_vector(&lev->dp_num_prec);
    if (lev->dp_rules_vect != nullptr) reset_bitarray(lev->dp_rules_vect, (size_t)gnum_dp_block);
  }
  for (int f = 0; f < RvR.num_ft_conn; f++) {
    FactNode* fn = &lev->fact[f];
    fn->w_is_goal = fn->w_is_dp_goal = fn->w_is_used = fn->w_is_true = fn->w_is_dp_true = fn->prec_mark = 0;
    fn->false_position = -1;
    fn->time_f = TIME_UNSET;
    fn->action_f = nullptr;
    NoopNode* nn = &lev->noop[f];
    nn->w_is_goal = nn->w_is_used = nn->w_is_overall = 0;
    nn->false_position = -1;
    nn->time_f = TIME_UNSET;
    nn->action_f = nullptr;
  }
  // The cells go back so that the first cell of noop_prec_not_in is the
  // next one taken.
  ActionNode* act = &lev->action;
  splice_to_free_list(&act->treated_noop_chain);
  splice_to_free_list(&act->noop_add_not_in);
  splice_to_free_list(&act->noop_prec_not_in);
  act->position = -1;
  act->w_is_goal = 0;
  act->w_is_used = 0;
  act->treated_position = -1;
  act->being_updated = 0;
  act->time_f = 0.0f;
  act->action_f = nullptr;
  act->ord_pos = 0;
  reset_computed_dg_costs(l);
}

void compress_vectlevel() {
  printf("\n Start compress: RvR.curr_plan_length %d  Action %d", RvR.curr_plan_length, RvR.num_plan_actions);
  print_actions_in_subgraph();
  check_plan(RvR.curr_plan_length);
  printf("\n -> Compress...\n");
  note_level_layout_changed();

  int goal = RvR.curr_plan_length;
  int start = RvR.fixpoint_plan_length < goal ? RvR.fixpoint_plan_length : goal;
  if (start < 0) start = 0;
  int next_free = start;
  GraphLevel* run_first = nullptr;  // parked levels just below the level under way
  GraphLevel* run_last = nullptr;
  bool first_kept = true;

  for (int l = start; l <= goal; l++) {
    GraphLevel* lev = vectlevel[l];
    if (l < goal && !holds_action(lev)) {
      park_level(lev);
      if (run_first == nullptr) run_first = lev;
      run_last = lev;
      continue;
    }
    if (next_free != l) {
      if (RvR.num_temp_vectlevel == 0) graph_internal_error(__LINE__, " Error ");
      vectlevel[next_free] = lev;
      lev->level = next_free;
    }
    if (run_first != nullptr) {
      GraphLevel* below = next_free > 0 ? vectlevel[next_free - 1] : nullptr;
      correct_over_parked_run(lev, run_first, run_last, below, !first_kept);
    }
    run_first = run_last = nullptr;
    first_kept = false;
    next_free++;
  }

  // Spares above the old goal level go to the pool too.
  for (int l = goal + 1; l < RvR.num_vectlevel; l++) {
    if (vectlevel[l] != nullptr) park_level(vectlevel[l]);
  }
  RvR.curr_plan_length = next_free - 1;
  RvR.num_vectlevel = RvR.curr_plan_length + 1;
  for (int l = RvR.num_vectlevel; l <= MAX_PLAN_LENGTH; l++) vectlevel[l] = nullptr;
  relink_levels();

  for (int i = 0; i < RvR.num_vectlevel; i++)
    for (int j = i + 1; j < RvR.num_vectlevel; j++)
      if (vectlevel[i] == vectlevel[j])
        printf("\n\n XXXX vectlevel %d  temp_vect %d  plan %d  max %d", i, j, RvR.curr_plan_length,
               RvR.num_vectlevel);
}

void link_inserted_level(int l) {
  note_level_layout_changed();
  int goal = RvR.curr_plan_length;
  GraphLevel* lev = vectlevel[l];
  if (l >= 1 && vectlevel[l - 1]->next != nullptr) {
    lev->next = vectlevel[l - 1]->next;
  } else {
    int k = l + 1;
    while (k < goal && !holds_action(vectlevel[k])) k++;
    lev->next = &vectlevel[k < goal ? k : goal]->level;
  }
  if (l < goal && vectlevel[l + 1]->prev != nullptr)
    lev->prev = vectlevel[l + 1]->prev;
  else
    lev->prev = &vectlevel[0]->level;
  for (int m = l + 1; m <= goal; m++) {
    GraphLevel* above = vectlevel[m];
    if (above->prev == nullptr || *above->prev < l) above->prev = &lev->level;
  }
  for (int m = 0; m < l; m++) {
    GraphLevel* below = vectlevel[m];
    if (below->next == nullptr || *below->next > l) below->next = &lev->level;
  }
  vectlevel[0]->prev = nullptr;
  vectlevel[goal]->next = nullptr;
}

void unlink_removed_level(int l) {
  note_level_layout_changed();
  int goal = RvR.curr_plan_length;
  GraphLevel* lev = vectlevel[l];
  for (int m = l + 1; m <= goal; m++)
    if (vectlevel[m]->prev == &lev->level) vectlevel[m]->prev = lev->prev;
  if (l < goal)
    for (int m = 0; m < l; m++)
      if (vectlevel[m]->next == &lev->level) vectlevel[m]->next = lev->next;
}

IntList* get_noop_cell(int item) {
  IntList* cell;
  if (noop_free_list != nullptr) {
    cell = noop_free_list;
    noop_free_list = cell->next;
  } else {
    cell = graph_alloc<IntList>(1, __LINE__);
  }
  cell->item = item;
  cell->next = nullptr;
  return cell;
}

void release_noop_chain(IntList** chain) { splice_to_free_list(chain); }

void reset_input_plan_act_left() {
  if (RvR.input_plan_act_count == nullptr) return;
  size_t acts = (size_t)(gnum_ef_conn > 0 ? gnum_ef_conn : 1);
  if (RvR.input_plan_act_left == nullptr) RvR.input_plan_act_left = graph_alloc<int32_t>(acts, __LINE__);
  memcpy(RvR.input_plan_act_left, RvR.input_plan_act_count, sizeof(int32_t) * (size_t)gnum_ef_conn);
}
