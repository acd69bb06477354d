/*
 * Keeps derived facts in step with the facts they are derived from. update_derived_preds makes a
 * fact true or false in the global `facts` vector and, at a graph level, in that level's fact node
 * and vectors. Then fire_crossed_rules moves each dependent rule's count of unmet preconditions
 * and applies every rule whose count crosses zero, which calls update_derived_preds again for that
 * rule's add and delete facts. While a derived fact is needed as a goal, the propagation and
 * remotion walks carry that need through the rules marked at the level to the base facts in their
 * bodies.
 */
#include "graph/derived.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/action_subgraph.h"
#include "graph/inconsistencies.h"
#include "graph/propagation.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "base/bits.h"
#include "model/derivedpred.h"
#include "grounding/names.h"

// Visited set of the need walks over derived facts: allocated once, cleared
// by the outermost call when it ends.
static uint32_t* visited_scratch = nullptr;
static int visited_words = 0;

// Reallocates the shared set when it has fewer than gnum_ft_block words; its old bits are dropped.
static uint32_t* take_visited() {
  if (visited_scratch == nullptr || visited_words < gnum_ft_block) {
    free(visited_scratch);
    visited_scratch = alloc_vect(gnum_ft_block);
    visited_words = gnum_ft_block;
  }
  return visited_scratch;
}

static bool is_derived(const DerivedRuleIndex& x, int f) {
  TAV_CHECK_RULE_INDEX(f, -1);
  return f >= 0 && x.derived[f];
}

static bool rule_marked(const GraphLevel* lev, int q) { return test_bit(lev->dp_rules_vect, q); }

// Adds one goal need to each base fact in the bodies of the rules deriving f at this level,
// recursing into derived body facts; the visited bit stops cycles and repeat visits within one
// walk.
static void propagation_walk(const DerivedRuleIndex& x, int f, int level, uint32_t* visited) {
  if (!is_derived(x, f) || test_bit(visited, f)) return;
  set_bit(visited, f);
  GraphLevel* lev = vectlevel[level];
  // update_derived_preds adds one to w_is_dp_true for each further rule that derives an already
  // true fact; past one, the walk adds no needs below f.
  if (lev->fact[f].w_is_dp_true > 1) return;
  for (int i = x.a_start[f], e = x.a_start[f + 1]; i < e; i++) {
    const int q = x.a_rules[i];
    // Only rules marked at this level whose dp_num_prec entry is 0 pass the need on.
    if (lev->dp_num_prec[q] != 0 || !rule_marked(lev, q)) continue;
    TAV_CHECK_RULE_INDEX(-1, q);
    for (int k = x.body_start[q], e = x.body_start[q + 1]; k < e; k++) {
      const int p = x.body[k];
      if (p < 0) continue;
      if (!is_derived(x, p)) {
        FactNode* node = &lev->fact[p];
        // Both counters rise so that remotion_walk can later withdraw the needs that came through
        // derived facts; the critical vectors record whether the needed fact is now true or false.
        node->w_is_goal++;
        node->w_is_dp_goal++;
        set_bit(lev->prec_vect, p);
        if (node->w_is_true == 1)
          set_bit(lev->true_crit_vect, p);
        else if (node->w_is_true <= 0)
          set_bit(lev->false_crit_vect, p);
        backward_precond_propagation(node);
      } else if (num_try != -2000) {
        propagation_walk(x, p, level, visited);
      }
    }
  }
}

// Undoes propagation_walk: it follows the rules still marked at the level, without the dp_num_prec
// and w_is_dp_true tests, and takes one derived-goal need from each base body fact.
static void remotion_walk(const DerivedRuleIndex& x, int f, int level, uint32_t* visited) {
  if (!is_derived(x, f) || test_bit(visited, f)) return;
  set_bit(visited, f);
  GraphLevel* lev = vectlevel[level];
  for (int i = x.a_start[f], e = x.a_start[f + 1]; i < e; i++) {
    const int q = x.a_rules[i];
    if (!rule_marked(lev, q)) continue;
    TAV_CHECK_RULE_INDEX(-1, q);
    for (int k = x.body_start[q], e = x.body_start[q + 1]; k < e; k++) {
      const int p = x.body[k];
      if (p < 0) continue;
      if (!is_derived(x, p)) {
        FactNode* node = &lev->fact[p];
        // A fact lacking a positive count in either counter is skipped, so this walk never takes a
        // counter below zero.
        if (node->w_is_dp_goal <= 0 || node->w_is_goal <= 0) continue;
        const int had = node->w_is_goal;
        node->w_is_goal--;
        node->w_is_dp_goal--;
        // The need below is withdrawn only with the node's last need: the
        // no-op below carries one need for all of them.
        if (had == 1) {
          clear_bit(lev->prec_vect, p);
          clear_bit(lev->true_crit_vect, p);
          clear_bit(lev->false_crit_vect, p);
          backward_precond_remotion(node, 1);
        }
      } else {
        remotion_walk(x, p, level, visited);
      }
    }
  }
}

// Runs `walk` from `fact` at `level` with the caller's visited set, or with
// the shared one, cleared again afterwards.
static void walk_with_visited(void (*walk)(const DerivedRuleIndex&, int, int, uint32_t*), int fact, int level,
                              uint32_t* visited) {
  const DerivedRuleIndex& x = derived_rule_index();
  if (visited != nullptr) {
    walk(x, fact, level, visited);
    return;
  }
  uint32_t* v = take_visited();
  walk(x, fact, level, v);
  reset_bitarray(v, gnum_ft_block);
}

void bw_derived_preconds_propagation(int fact, int level, uint32_t* visited) {
  walk_with_visited(propagation_walk, fact, level, visited);
}

void bw_derived_preconds_remotion(int fact, int level, uint32_t* visited) {
  if (num_try == -2000 || fact < 0) return;
  walk_with_visited(remotion_walk, fact, level, visited);
}

// The rules with `f` as a precondition whose counters crossed zero (the
// marks in changed_dp) fire or stop firing, in the order of FtConn.dp_PC.
static bool fire_crossed_rules(int f, int level, bool now_true, int32_t* false_fact, int32_t* false_level) {
  const DerivedRuleIndex& x = derived_rule_index();
  TAV_CHECK_RULE_INDEX(f, -1);
  const int first = x.pc_start[f], last = x.pc_start[f + 1];
  if (first == last) return false;
  const int32_t* const rules = x.pc_rules;
  int32_t* const counters = gnum_dp_precs;
  uint32_t* const changed = changed_dp;
  // gnum_dp_precs holds each rule's unmet preconditions. For a rule with two, the first one made
  // true takes it from 2 to 1 and the second from 1 to 0, which marks the rule in changed_dp;
  // making one false again takes it from 0 to 1 and marks the rule once more.
  if (now_true) {
    for (int i = first; i < last; i++)
      if (--counters[rules[i]] == 0) set_bit(changed, rules[i]);
  } else {
    for (int i = first; i < last; i++)
      if (++counters[rules[i]] == 1) set_bit(changed, rules[i]);
  }
  bool any = false;
  for (int i = first; i < last; i++) {
    const int q = rules[i];
    if (!test_bit(changed, q)) continue;
    TAV_CHECK_RULE_INDEX(-1, q);
    const int add = x.add[q], del = x.del[q];
    // A rule that fires deletes its delete fact before adding its add fact; a rule that stops
    // retracts its add fact before restoring its delete fact.
    if (now_true) {
      if (del >= 0) update_derived_preds(del, level, 0, q, false_fact, false_level);
      if (add >= 0) update_derived_preds(add, level, 1, q, false_fact, false_level);
    } else {
      if (add >= 0) update_derived_preds(add, level, 0, q, false_fact, false_level);
      if (del >= 0) update_derived_preds(del, level, 1, q, false_fact, false_level);
    }
    // Each mark is cleared as soon as its rule is applied, so a crossing applies the rule once.
    clear_bit(changed, q);
    any = true;
  }
  return any;
}

// mode 1 makes the fact true and any other mode makes it false. A negative level touches only
// `facts` and used_rules. Returns true when a derived fact changed at a level or when a crossed
// rule was applied.
bool update_derived_preds(int fact, int level, int mode, int rule, int32_t* false_fact, int32_t* false_level) {
  if (fact < 0) return false;
  const bool derived = is_derived(derived_rule_index(), fact);
  const bool at_level = level >= 0;
  bool result = false;
  if (mode == 1) {
    if (!derived) {
      // A base fact is not set in `facts` here. If it is already there, the call returns; if not,
      // only the counters of the rules it feeds move.
      if (test_bit(facts, fact)) return false;
    } else if (!at_level) {
      // Already derived in the caller's vector: its rules have counted it.
      if (test_bit(facts, fact)) return false;
      if (used_rules != nullptr) used_rules[fact] = rule;
      set_bit(facts, fact);
    } else {
      GraphLevel* lev = vectlevel[level];
      FactNode* node = &lev->fact[fact];
      if (rule >= 0) set_bit(lev->dp_rules_vect, rule);
      // A fact that is already true only gains one supporting rule in w_is_dp_true, so the rules
      // it feeds are not counted twice.
      if (test_bit(facts, fact)) {
        node->w_is_dp_true++;
        return false;
      }
      // The rule is marked above before this walk so that, when the fact is already needed, the
      // walk reaches this rule's body.
      if (node->w_is_goal > 0 && num_try != -2000) bw_derived_preconds_propagation(fact, level, nullptr);
      node->w_is_true = 1;
      node->w_is_dp_true = 1;
      clear_bit(lev->false_crit_vect, fact);
      if (node->w_is_goal > 0) set_bit(lev->true_crit_vect, fact);
      if (node->false_position >= 0) remove_false_fact(node);
      lev->num_fact++;
      set_bit(facts, fact);
      result = true;
    }
    if (fire_crossed_rules(fact, level, true, false_fact, false_level)) result = true;
    return result;
  }

  // A fact not in `facts` was never counted as true by its rules, so here no crossed rules are
  // applied; a derived node at a level only has its counts reset and the rule unmarked.
  if (!test_bit(facts, fact)) {
    if (derived && at_level) {
      GraphLevel* lev = vectlevel[level];
      lev->fact[fact].w_is_true = 0;
      lev->fact[fact].w_is_dp_true = 0;
      if (rule >= 0) clear_bit(lev->dp_rules_vect, rule);
    }
    return false;
  }
  if (derived && at_level) {
    GraphLevel* lev = vectlevel[level];
    FactNode* node = &lev->fact[fact];
    // Needs are withdrawn before the rule is unmarked, because remotion_walk follows only marked
    // rules.
    if (node->w_is_goal > 0 && num_try != -2000) bw_derived_preconds_remotion(fact, level, nullptr);
    if (rule >= 0) clear_bit(lev->dp_rules_vect, rule);
    node->w_is_dp_true--;
    if (RvR.info_search > 4 && RvR.verbose)
      printf("\n\nTemporary false fact (%d) %s - will be reviewed later -", fact,
             print_ft_name_string(fact, temp_name));
    push_review(fact);
    node->w_is_true = 0;
    node->w_is_dp_true = 0;
    clear_bit(lev->true_crit_vect, fact);
    if (node->w_is_goal > 0) set_bit(lev->false_crit_vect, fact);
    lev->num_fact--;
    // A fact made false that an action uses is reported through false_fact and false_level and
    // enters the unsupported list once.
    if (node->w_is_used > 0) {
      if (false_fact != nullptr) *false_fact = fact;
      if (false_level != nullptr) *false_level = level;
      if (node->false_position < 0) insert_unsup_fact(node);
    }
    result = true;
  }
  // Base facts stay in `facts` as the caller left them.
  if (derived) clear_bit(facts, fact);
  if (fire_crossed_rules(fact, level, false, false_fact, false_level)) result = true;
  return result;
}
