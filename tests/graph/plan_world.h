// A ground model built in code (facts, actions with their condition and
// effect lists and mutex rows, optional derived rules) and an action graph
// over it with goals and initial facts entered as a restart enters them;
// plus the checks of the need and truth bookkeeping and a snapshot of the
// whole graph for round-trip comparisons.
#pragma once

#include <string>
#include <vector>

namespace plan_world {

struct Act {
  std::vector<int> pre, add, del;
  // Durative lists: with any of them (or `durative`) the action gets its
  // special-facts record.
  bool durative = false;
  std::vector<int> pre_overall, pre_end, add_start, del_start;
  // Facts the action is mutex with besides the ones it deletes.
  std::vector<int> mutex;
  // The at-start deletes are left out of the mutex rows (as for the link
  // facts of split actions).
  bool unlisted_start_deletes = false;
  int first_level = 0;
  float cost = 1.0f;
};

struct Rule {
  std::vector<int> body;
  int add = -1;
  int del = -1;
};

struct World {
  int num_facts = 0;
  std::vector<Act> acts;
  std::vector<int> initial, goals;
  int length = 1;                 // goal level
  std::vector<int> fact_levels;   // first reachable level per fact (0 when absent)
  std::vector<Rule> rules;        // derived rules; `derived` lists the derived facts
  std::vector<int> derived;
};

// Resets the settings, builds the model and a graph of `length` + 1 levels
// with the goals needed at the goal level and the initial facts true at
// level 0 and carried upward. The search-step counter is 1 afterwards.
void build(const World& w);

// The actions of the plan as (level, action), by level.
std::vector<std::pair<int, int>> plan();

// Every violated invariant, one per line; empty when the graph is sound.
// `strict_truth` also checks that each fact's supports at a level are the
// no-op below (when it carries the fact) plus the adds of the action below
// (plain actions only) and that the needs of a fact are its uses plus the
// need its no-op carries (no derived rules).
std::string check(bool strict_truth = true);

// The facts true at each level of the graph, and those of a plain replay
// of the plan from the initial facts.
std::vector<std::vector<int>> truths();
std::vector<std::vector<int>> replay(const std::vector<int>& initial);

// Everything a round trip must restore: nodes, bit sets, list contents,
// run counters (not num_fact and num_false_needed, which count events, and
// not the actions' chains of stopped needs and truths, which are notes for
// the action's own removal and may keep a fact that another change has
// settled meanwhile).
std::string snapshot();

// Facts and actions of a key-and-door world: walk from A to C through B,
// whose door opens with the key found at A; the goal is at C, at level
// `length`.
namespace key {
enum { AT_A, AT_B, AT_C, HAS_KEY, OPEN, NUM_FACTS };
enum { MOVE_AB, MOVE_BA, MOVE_BC, PICK_KEY, OPEN_DOOR, MOVE_CB, DROP_KEY, LOSE_KEY };
World key_world(int length);
}  // namespace key

}  // namespace plan_world
