// The connectivity graph: the ground model that every later subsystem reads.
//
// Facts and actions are known only by their indices: fact i is
// grelevant_facts[i] and gft_conn[i]; action j is the j-th Action of gactions
// and gop_conn[j]; effect group k (the effects of one action that share one
// condition set) is gef_conn[k]. Groups are numbered action by action; the
// groups of suspected actions form the tail from gfirst_suspected_ef_conn on.
//
// In the lists PC, A and D an entry i >= 0 is fact i; a negative entry -k is
// composite numeric variable k (a comparison in a condition list, a numeric
// effect in an add list). The graph builder enters facts only; the numeric
// model, durations, mutexes, split actions and the searches fill the fields
// marked for them later.
#pragma once

#include <cstdint>

struct Action;
struct PlOperator;
struct IntList;
struct TimedPreconds;  // timed facts taken out of an action's condition lists
struct DescNumEff;     // descriptor of one numeric effect

// Whether value is among the first n entries of list (a PC, A or D list, or
// any other list of indices).
inline bool list_contains(const int32_t* list, int n, int value) {
  for (int i = 0; i < n; i++)
    if (list[i] == value) return true;
  return false;
}

// Fact kinds of FtConn.fact_type.
constexpr int FT_ORDINARY = -1;
constexpr int FT_DERIVED = 1;
constexpr int FT_TIMED = 2;
constexpr int FT_SPLIT_PRECOND = -2;

// Marks of EfConn.split_mark.
constexpr int SPLIT_MARK_NONE = 1;
constexpr int SPLIT_MARK_ORIGINAL = -1;
constexpr int SPLIT_MARK_START = -2;
constexpr int SPLIT_MARK_END = -3;

// Above this many effect groups the action mutexes are computed on demand.
constexpr int LOW_MEMORY_EF_CONN = 60000;

// Range of FtConn.rand, the keys whose sums hash search states.
constexpr int FT_RAND_RANGE = 1500000;

// One non-zero word of a compressed fact bit set.
struct FactBlock {
  int16_t block;  // word index
  int32_t bits;   // the word
};

// Per condition fact of an action's conditional effects, the effects that
// need it.
struct CondFactUse {
  int32_t num;
  int32_t* cond_effects;
  int32_t fact;
};

// The lists of a durative action beyond its at-start conditions and at-end
// effects; owned by its effect group.
struct SpecialFacts {
  int32_t* PC_overall;  // over-all conditions (fact, or -k comparison)
  int32_t num_PC_overall;
  int32_t* PC_end;      // at-end conditions
  int32_t num_PC_end;
  int32_t* A_start;     // at-start adds (fact, or -k numeric effect)
  int32_t num_A_start;
  int32_t* D_start;     // at-start deletes
  int32_t num_D_start;
};

// One fact.
struct FtConn {
  int32_t tabu_step;   // local-search step of its last entry in the unsupported list
  int32_t tabu_count;  // consecutive tabu insertions
  int32_t* PC;         // groups with the fact as at-start precondition, ascending
  int32_t num_PC;
  int32_t* A;          // groups adding the fact, ascending
  int32_t num_A;
  int32_t* D;          // groups deleting the fact, ascending
  int32_t num_D;
  int32_t level;       // first reached level of the current expansion; -1 unreached
  uint8_t reached;
  int32_t rp_goal;     // relaxed-plan marks of the forward search
  int32_t rp_true;
  uint8_t rp_changed;
  int32_t rand;        // random key, 0 <= rand < FT_RAND_RANGE
  uint8_t is_goal;     // in ggoal_state
  int32_t position;    // own index
  uint32_t* ft_mutex;  // row of the fact-fact mutex matrix
  uint32_t* ef_mutex;  // row of the fact-action mutex matrix
  int32_t num_dp_PC;   // derived rules with the fact as precondition
  int32_t* dp_PC;
  int32_t num_dp_A;    // derived rules deriving the fact
  int32_t* dp_A;
  int32_t num_dp_D;    // derived rules deleting the fact
  int32_t* dp_D;
  int32_t fact_type;   // FT_ORDINARY, FT_DERIVED, FT_TIMED, FT_SPLIT_PRECOND
  int32_t* timed_deps; // timed facts the cheapest relaxed support depends on
  int32_t num_timed_deps;
  float prec_weight;   // local-search weights
  float goal_weight;
};

// One effect group (one ground action: conditional effects do not exist).
struct EfConn {
  int32_t op;                 // its OpConn; for a split part, the split group
  int32_t* PC;                // at-start preconditions
  int32_t num_PC;
  int32_t* or_preconds;       // shared with Action.or_preconds, not owned
  int32_t num_or_preconds;
  int32_t* A;                 // adds (at end for durative actions)
  int32_t num_A;
  int32_t* D;                 // deletes (at end for durative actions)
  int32_t num_D;
  int32_t* I;                 // implied groups; always empty
  int32_t num_I;
  int32_t level;              // first applicable level; -1 never
  uint8_t reached;
  int32_t num_reached_PC;
  uint8_t fp_changed;
  uint8_t rp_in_plan;
  PlOperator* plop;           // parsed operator (full copy), not owned
  float cost;
  float duration;
  SpecialFacts* sf;           // durative lists; none for a plain action
  uint8_t is_numeric;
  uint8_t has_numeric_precs;
  int32_t position;           // own index; -1 a useless group
  int16_t num_pc_blocks;
  int16_t num_add_blocks;
  FactBlock* pc_blocks;
  FactBlock* add_blocks;
  uint32_t* ft_mutex;         // row of the action-fact mutex matrix
  int32_t num_numeric_effects;
  DescNumEff* numeric_effects;
  int16_t lambda_flags;       // bit 1: lambda_prec raised this step; bit 2: lambda_me
  float lambda_prec;
  float lambda_me;
  int32_t tabu_step;
  int32_t dur_var;            // composite variable of the duration expression
  IntList* metric_vars;
  int32_t* dur_rvals;
  int32_t num_dur_rvals;
  int32_t split_mark;         // SPLIT_MARK_*
  TimedPreconds* timed_preconds;
  int32_t start_part;         // split parts; -1 otherwise
  int32_t end_part;
  uint8_t suspected;
  uint8_t has_duration;
  // 1 for a goal action of a disjunctive goal, which no operator made.
  uint8_t artificial;
};

// One ground action.
struct OpConn {
  Action* action;     // not owned
  int32_t* E;         // its effect groups, in creation order
  int32_t num_E;
  int32_t* I;         // its conditional effects; always empty
  int32_t num_I;
  uint8_t in_applicable;
  int32_t used_at;
  uint8_t is_helpful;
  FactBlock* cond_pc_blocks;
  int32_t num_cond_pc_blocks;
  CondFactUse* cond_fact_users;
};

// One conditional effect (none exist: conditional effects are refused).
struct CondEfConn {
  int32_t op;
  int32_t ef;
  int32_t* PC;
  int32_t num_PC;
  int32_t* A;
  int32_t num_A;
  int32_t* D;
  int32_t num_D;
  PlOperator* plop;
  float cost;
  SpecialFacts* sf;
};

// Per fact, the conditional effects that need, add and delete it.
struct CondFtConn {
  int32_t* PC;
  int32_t num_PC;
  int32_t* A;
  int32_t num_A;
  int32_t* D;
  int32_t num_D;
};

extern FtConn* gft_conn;
// Moves on with every write of a fact's `level`, so that copies of the
// levels can tell when they are stale.
extern uint64_t gft_level_version;
extern int gnum_ft_conn;
extern int gextended_ft_conn;
extern int max_num_ftconn;
extern EfConn* gef_conn;
extern int gnum_ef_conn;
extern int gextended_ef_conn;
extern int max_num_efconn;
extern int gfirst_suspected_ef_conn;
extern OpConn* gop_conn;
extern int gnum_op_conn;
extern CondEfConn* gcondef_conn;
extern int gnum_condef_conn;
extern CondFtConn* gcondft_conn;
extern int gnum_condft_conn;
// Conditional effects over all actions, counted by the graph builder.
extern int lnum_cond_effects;

// Builds the graph from gactions, the relevant facts and ggoal_state.
void build_connectivity_graph();

// The action (gop_conn index) of effect group `ef`: its `op`, or, for a
// START or END part of a split group, the `op` of the group it was split
// from (a part's own `op` holds that group's index).
int action_of_ef_conn(int ef);

// Whether effect group `ef` belongs to an action that no operator of the
// domain made: the goal actions of a disjunctive goal, which only add the
// pseudo goal fact. The search places them like any action; they are no
// step of a plan: plan files and listings leave them out, and they count
// in no figure of a plan (actions, cost, duration, distance).
inline bool is_artificial_action(int ef) { return ef >= 0 && gef_conn[ef].artificial != 0; }

// The per-action bit sets (RvR.bit_vect_numeric_actions,
// RvR.bit_vect_variable_cost_actions, RvR.bit_vect_timed_prec_actions) all
// hold gef_set_words words; they are allocated through alloc_ef_set and
// grown together, so that a change of the number of effect groups never
// leaves one of them short.
extern int gef_set_words;
// A zeroed per-action bit set of gef_set_words words (at least
// gnum_ef_block).
uint32_t* alloc_ef_set();
// Grows every per-action bit set so that it holds `count` effect groups;
// new words are zero.
void reserve_ef_sets(int count);
// The number of effect groups changed: every place that changes
// gnum_ef_conn goes through here. Sets gnum_ef_conn and gnum_ef_block and
// grows the per-action bit sets when there are more groups than they hold.
void set_num_ef_conn(int count);

// Allocates the lists of group `ef` (whose op is set) with room for `p`
// preconditions, `a` adds and `d` deletes plus what the parsed operator's
// durative and numeric parts need; clears its suspected mark.
void new_ef_conn(EfConn* ef, int p, int a, int d);

// Builds the per-fact lists of the conditional effects.
void create_conditional_fact();
void calc_num_conditional_fact();

// Whether conditional effects are admitted.
bool cond_eff_is_enabled();

// Prints the graph (display level 121).
void print_connectivity_graph();
