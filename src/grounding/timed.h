// Timed initial literals: the literals grouped by time, the validity windows
// of every timed fact, and the timed facts taken out of the actions'
// condition lists.
//
// A timed fact is a fact that some timed literal makes true or false. Its
// windows say when it holds: from `start` (-1: from the beginning) to `end`
// (-1: never closed). The action graph treats a timed condition as a window
// to fit in, not as a fact to support, so extract_timed_preconditions moves
// timed facts from PC, PC_overall and PC_end into the group's TimedPreconds.
#pragma once

#include <cstdint>
#include <vector>

struct Action;
struct ActionNode;

// The literals of one timed initial literal.
struct TimedLiteralGroup {
  float time;
  double exact_time;   // the time as the problem file gives it
  int32_t* pos_facts;  // made true at `time`; -1 for an atom without a fact index
  int32_t num_pos_facts;
  int32_t* neg_facts;  // made false at `time`
  int32_t num_neg_facts;
};

// One validity window of a timed fact.
struct TimedInterval {
  int32_t fact;
  float duration;  // end - start; -1 while a bound is open
  float start;     // -1: true from the beginning
  float end;       // -1: nothing closes the window
  ActionNode** act_PC;  // plan actions using the window (the action graph fills it)
  int32_t num_act_PC;
  float slack;     // least slack of those actions; FLT_MAX when none
  // `start` and `end` as the problem file gives them (-1 as there): the
  // times of a plan file are judged against these.
  double exact_start;
  double exact_end;
};

// Timed facts taken out of the condition lists of an effect group.
struct TimedPreconds {
  int32_t* PC_start;
  int32_t num_PC_start;
  int32_t* PC_overall;
  int32_t num_PC_overall;
  int32_t* PC_end;
  int32_t num_PC_end;
};

// Literal groups sorted by time.
extern TimedLiteralGroup* ginitial_timed;

// All windows, sorted by fact and start; the windows of one fact are
// consecutive.
extern TimedInterval* gtimed_windows;
extern int gnum_timed_windows;

// Set by the window choice of the action graph when an action found no
// windows at the times a plan file can write (four decimals, clear of the
// literals by the separation) but would have found some between the
// literals' exact times: goals that the model does not reach then prove
// nothing.
extern bool gwindows_fit_off_grid_only;

// Per timed fact (row r = the r-th timed fact in ascending fact order).
extern int gnum_timed_facts;
extern TimedInterval** gtimed_fct_vect;   // first window of the row's fact
extern int32_t* gnum_tmd_interval;        // windows of the row
extern int32_t* gnum_tmd_interval_block;  // gnum_tmd_interval[r] / 32 + 1
extern uint32_t** gtimed_fct_bitarray;    // zero bit set over the row's windows
extern int32_t* ginterval_idx;            // per fact: its row, -1 if not timed

// Derived facts that timed literals change. Called before the rule table is
// built: the rules of derived facts that rest on timed facts alone (which no
// action changes) are set aside, those facts become timed facts (the ones
// true before the first literal join ginitial_state, and
// make_timed_fct_vector gives them their literals); rules that rest on timed
// facts together with facts actions change are set aside as well, and noted
// as facts the model may miss.
void set_aside_rules_of_timed_facts();
bool rule_set_aside_for_timed_facts(const Action* rule);

// Groups from timed_wff (one per timed literal, in list order).
void build_timed_initial_literals();

// Builds the groups, sorts them and makes the windows, the per-fact tables
// and RvR.bit_vect_timed_prec_actions.
void make_timed_fct_vector();

// The window passes of make_timed_fct_vector on the groups already in
// ginitial_timed (gnum_timed_initial of them, sorted by time).
void build_timed_windows();

// qsort orders: groups by time; windows by fact, then start.
int compare_time(const void* a, const void* b);
int compare_time_and_position(const void* a, const void* b);

// The facts that the last timed literal on them makes true, in ascending
// order. Such a fact holds from that literal's time to the end of every
// plan that no action of it deletes afterwards, so reachability counts it as
// given from the start. A fact whose last literal makes it false holds at
// the end of a plan only when an action adds it again.
std::vector<int> facts_true_after_timed_literals();

// The facts that some timed literal makes true, in ascending order. Such a
// literal can make the fact true again after any action has deleted it.
std::vector<int> facts_added_by_timed_literals();

// The last timed literal on fact f: its exact time, and whether it makes f
// true (an add and a delete at one time make it true). False when none.
bool last_timed_literal_on(int f, double* time, bool* adds);

// Whether f is a goal (a goal fact or a goal action's condition) that a
// literal makes false last and that an action can add again: then `time`
// is that literal's exact time. Set by extract_timed_preconditions.
bool goal_made_false_by_literal(int f, double* time);

// Moves the timed facts out of every group's condition lists into its
// TimedPreconds (a goal action keeps them: they are goals, judged at the
// end of the plan); RvR.timed_initial_literals tells whether any was moved
// or a timed goal is left that actions change too (the plan is then
// scheduled against the literals as well).
void extract_timed_preconditions();
