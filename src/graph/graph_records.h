// Records of the action graph: the levels of the plan under repair with
// their fact, no-op and action nodes, the per-level numeric state, and the
// entries of the four inconsistency lists.
//
// Levels are numbered indirectly: every node and every list entry points to
// the `level` field of the level that owns it, so moving a level record to
// another index rewrites that one number and nothing else.
#pragma once

#include <cstdint>

struct IntList;
struct dg_inform;
struct dg_num_inform;

// Capacity of the level arrays (plus one entry).
#define MAX_PLAN_LENGTH 3000
// Capacity of each inconsistency list; an insertion that brings a count to
// it ends the run, so a list holds at most MAX_FALSE - 1 live entries.
#define MAX_FALSE 10000

// Kinds of an Inconsistence entry; -1 marks a record taken off its list.
constexpr int16_t TREATED_FACT = 3;
constexpr int16_t UNSUP_FACT = 4;
constexpr int16_t UNSUP_NUM_FACT = 5;
constexpr int16_t UNSUP_TMD_FACT = 6;

// How the action of a level touches a fact (NoopNode.w_is_overall); 0 when
// it does not touch it through a start or end effect.
constexpr int16_t ADD_START = 1;          // adds at start, does not delete at end
constexpr int16_t ADD_START_DEL_END = 2;  // adds at start, deletes at end
constexpr int16_t DEL_START = 3;          // deletes at start, does not add at end
constexpr int16_t DEL_START_ADD_END = 4;  // deletes at start, adds again at end
constexpr int16_t NADD_DEL = 5;           // deletes at end, does not add at start

// Value of the time fields while no time has been computed.
constexpr float TIME_UNSET = -2.0f;
// Value of the step stamps (tabu, relaxed-plan cache) that mean "empty".
constexpr int32_t STEP_UNSET = -2000;

// Numeric state of a level. Arrays have one entry per composite numeric
// variable (gcomp_var index); bit sets have gnum_block_compvar words.
struct LevelNumericState {
  float* values;               // values at the start of the level
  float* values_after_start;   // after the at-start effects of the level's action
  uint32_t* modified_start;    // changed through an at-start effect below (with dependants)
  uint32_t* modified_end;      // changed through an end effect below (with dependants)
  uint32_t* used_vars;         // r-values of the numeric effects of the level's action
  int16_t* w_is_goal;          // numeric needs of each comparison (written through set_num_need)
  uint32_t* needed_cvars;      // {c : w_is_goal[c] > 0}
  uint32_t* needed_words;      // bit w set while word w of needed_cvars is not zero
  int16_t* w_is_used;          // comparison is a condition of the action or a goal here
  int32_t num_used;            // entries of w_is_used that are not 0
  int32_t* false_position;     // entry in unsup_num_fact, -1 none
};

struct ActionNode;

// A fact at a level.
struct FactNode {
  int32_t* level;          // the owning level's `level` field
  int32_t position;        // the fact
  int16_t w_is_goal;       // needs of the fact at this level
  int16_t w_is_dp_goal;    // the part of w_is_goal that comes from derived-fact rules
  int16_t w_is_used;       // uses as a condition of the level's action or as a goal
  int16_t w_is_true;       // supports; 0 means false
  int16_t w_is_dp_true;    // rules that derive the fact here
  int16_t prec_mark;       // transient mark of the insertion
  int32_t false_position;  // entry in unsup_fact (unsup_tmd_facts for a timed fact), -1 none
  float time_f;            // earliest time the fact holds here; TIME_UNSET
  ActionNode* action_f;    // the action that makes it true at time_f; none for initial facts
};

// The no-op of a fact at a level: carries the fact to the next level.
struct NoopNode {
  int32_t* level;
  int32_t position;        // the fact
  int16_t w_is_goal;       // 1 while it carries a need from the level above
  int16_t w_is_used;       // > 0 while it carries the fact to the next level
  int16_t w_is_overall;    // ADD_START .. NADD_DEL, 0
  int16_t false_position;  // entry in treated_c_l, -1 none
  float time_f;
  ActionNode* action_f;
};

// The single action slot of a level. The fields the time propagation reads
// for every action it meets come first, so that they share a cache line.
struct ActionNode {
  int32_t* level;
  int32_t position;            // the action, -1 when the level holds none
  int16_t w_is_used;           // 1 while the action is in the plan
  uint8_t being_updated;       // 1 while it is being inserted or removed
  uint8_t input_plan_act;      // matched against an input-plan action
  float time_f;                // end time; TIME_UNSET
  int32_t ord_pos;             // slot in the ordering matrix
  ActionNode* action_f;        // the action that fixes its start
  int32_t w_is_goal;           // 1 while some effect is needed
  int32_t treated_position;    // entry in treated_c_l of the last threat it created, -1 none
  IntList* treated_noop_chain; // facts whose no-op it threatens
  IntList* noop_add_not_in;
  IntList* noop_prec_not_in;
  int32_t* PC_interval;        // window choice of its timed conditions (timed_window_slots entries)
  uint8_t fixed_action;        // may not be removed
  // What the insertion added to RvR.curr_plan_cost and RvR.curr_plan_quality;
  // the removal takes away exactly these amounts, since the cost of an
  // action can be re-evaluated differently by then.
  float added_cost;
  float added_quality;
};

// One level of the action graph.
//
// The records are allocated on cache-line boundaries (allocate_level); the
// fields read for every level a fact time climbs through come first: the
// node arrays, the level's number and its action.
struct GraphLevel {
  FactNode* fact;                // RvR.num_ft_conn + 1 nodes, index = fact
  NoopNode* noop;                // RvR.num_ft_conn + 1 no-ops, index = fact
  int32_t level;                 // the level's number = its index in vectlevel
  int32_t num_actions;           // 1 while the level holds an action
  ActionNode action;
  int32_t* cond_num_conditions;  // conditional effects are refused: stays empty
  int32_t num_cond_num_conditions;
  int32_t num_prec;              // fact goals entered at the goal level
  uint32_t* prec_vect;           // facts needed here
  int32_t num_fact;              // support counter
  uint32_t* fact_vect;           // facts true here
  int32_t num_true_crit;
  uint32_t* true_crit_vect;      // needed facts true with exactly one support
  int32_t num_false_crit;
  uint32_t* false_crit_vect;     // needed facts that are false
  uint32_t* noop_act_vect;       // no-ops in use
  uint32_t* noop_prec_act_vect;  // no-ops that carry a need
  int32_t modified;              // always 0
  float* lm_prec_vect;           // per action (gnum_ef_conn), with -lm_multilevel
  float* lm_me_vect;
  int16_t lm_updated;
  LevelNumericState numeric;
  dg_inform** dg_facts;          // reachability records per fact
  dg_num_inform** dg_num_facts;  // stays empty
  uint32_t* dg_facts_vect;       // facts that have records here
  int32_t dg_computed;           // the reachability records are up to date
  int32_t dg_uid;                // identity of the record in the index of record lists; 0 none yet
  uint8_t num_effects_at_start_applied;
  int32_t* dp_num_prec;          // per derived rule: conditions not true here
  int32_t* prev;                 // `level` field of the nearest lower level with an action
  int32_t* next;                 // ... of the nearest higher level with an action
  int32_t next_goals_num_actions;  // relaxed-plan cache of the next goals
  float next_goals_search_cost;
  float next_goals_cost;
  int32_t next_goals_step;         // STEP_UNSET: empty
  uint32_t* dp_rules_vect;         // rules that derive their fact here
};

// An entry of an inconsistency list.
struct Inconsistence {
  int32_t action;             // threatening action (TREATED_FACT), -1 otherwise
  int32_t fact;               // the fact, or the comparison (UNSUP_NUM_FACT)
  int32_t* level;             // `level` field of the level of the flaw
  int16_t kind;               // TREATED_FACT .. UNSUP_TMD_FACT, -1 removed
  uint32_t* relaxed_facts;    // facts of the relaxed plan computed for the flaw
  uint32_t* relaxed_actions;  // actions of that relaxed plan
};

// Levels 0 .. RvR.curr_plan_length, then spares up to RvR.num_vectlevel - 1.
extern GraphLevel* vectlevel[MAX_PLAN_LENGTH + 1];
// Number of changes of the graph so far (insertions, removals, level
// resets): a cache of values read from the graph is valid while it stays.
extern int64_t ggraph_change_count;
// Stack of parked level records, RvR.num_temp_vectlevel deep.
extern GraphLevel* temp_vectlevel[MAX_PLAN_LENGTH + 1];

// The four inconsistency lists; live entries are 0 .. count - 1, records at
// higher slots are spares kept for reuse.
extern Inconsistence* unsup_fact[MAX_FALSE];       // RvR.num_unsup_fact
extern Inconsistence* treated_c_l[MAX_FALSE];      // RvR.num_treated_c_l
extern Inconsistence* unsup_num_fact[MAX_FALSE];   // RvR.num_unsup_num_fact
extern Inconsistence* unsup_tmd_facts[MAX_FALSE];  // RvR.num_unsup_tmd_facts

// Reusable list cells of the action slots' chains.
extern IntList* noop_free_list;

// Current search step within the restart (from 1); STEP_UNSET while a graph
// is being built.
extern int32_t num_try;
