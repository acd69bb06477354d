// Numeric model of the ground actions.
//
// Conversion of parsed numeric expressions into shared expression nodes
// (hash-consed, so equal expressions of different actions, goals and the
// metric share one node); the numeric conditions and effects of every effect
// group, entered as -k into its condition and effect lists; the at-start and
// at-end effect lists of durative actions; numeric goals; descriptors of
// numeric effects for the search; the lists of actions that increase or
// decrease each variable; and the dependency closure over `affects`.
#pragma once

#include <cstdint>

#include "grounding/connectivity.h"
#include "grounding/numeric.h"
#include "pddl/pddl.h"

// At most this many r-values per numeric-effect descriptor (99 are usable).
constexpr int MAX_R_VALS = 100;
// At most this many numeric effects per effect group.
constexpr int MAX_NUM_EFFECTS_PER_GROUP = 50;

// One numeric effect of an effect group.
struct DescNumEff {
  int32_t effect;               // node in gcomp_var_effects
  int32_t lval;                 // node of the changed variable
  int32_t rvals[MAX_R_VALS];    // non-inertial operands of the expression
  int32_t num_rvals;
  uint8_t is_at_start;
};

// Values after an effect group's at-start effects (scratch of
// apply_numeric_effects_of_efconn).
extern float* gcomp_var_value_start;

// ---- Conversion of expressions -------------------------------------------

// Converts a parsed numeric expression (a comparison, an arithmetic
// expression, a number, a function term, an effect, the metric) for effect
// group `ef` (-1 for a goal or the metric). Returns its node in gcomp_var, or
// for an effect its index in gcomp_var_effects; -1 for no expression.
int index_in_cvars_of_expression(const PlNode* expr, int ef);

// The node read as ?duration by the conditions and effects of an action
// whose duration expression is node k: the duration rounded to four
// decimals as the plan file writes it. Equal expressions elsewhere read
// node k, whose value stays exact. Made when first asked for.
int duration_read_node(int k);

// Index in gfullnum_initial of the variable of a function term, created
// when new. The term's parameters are bound by the action of group `ef`.
int get_numvar_index_of_fn_head(const PlNode* head, int ef);

// Writes the function index and the argument constants of a term into
// `out` (function first, then MAX_ARITY argument slots).
void create_numvar_from_fn_head(int32_t* out, const PlNode* head, int ef);

// Marks in `held` (one entry per node of gcomp_var) the variable node of
// every variable that a numeric effect of the suspected groups
// (gfirst_suspected_ef_conn .. gnum_ef_conn - 1) changes, read from their
// parsed effects: these groups are modelled only when the mutex computation
// takes them in, and a variable they change must not be folded into a
// constant before. Variables not met yet have no node and are left out.
void mark_vars_changed_by_suspected_groups(uint8_t* held, int num_nodes);

// ---- Effects and descriptors ---------------------------------------------

// Applies the numeric effects of group `ef` to gcomp_var_value: at-start
// effects read gcomp_var_value_before, at-end effects the state after the
// at-start ones.
void apply_numeric_effects_of_efconn(int ef);

// Descriptors of every group 0 .. gnum_ef_conn - 1, and of one group.
void create_descnumeff_of_efconns();
void create_descnumeff_of_efconn(int ef);
// Appends the non-inertial operands under `node` to the descriptor.
void search_for_dynamic_vals_in_exp(int node, DescNumEff* desc);

// Clears bit `node` and the bits of every node computed from it (only bits
// that are set are followed).
void sub_affects_list(int node, uint32_t* set);
// Sets bit `node` and the bits of every node computed from it.
void add_affects_list(int node, uint32_t* set);

// Enters group `ef` in the increase / decrease lists of the variables it
// changes (call right after apply_numeric_effects_of_efconn); 1 when one of
// them is part of a goal or of the metric.
int cvar_modified_by_ef_conn(int ef);
// After inertia folding: drops `ef` from the lists of variables that its
// now-constant neutral effects do not change.
void check_cvar_modified_by_ef_conn(int ef);

// Whether numeric variable `numvar` occurs in comparison/expression `node`
// (or its negation), or in numeric effect `effect`.
int is_var_in_prec_cvar(int numvar, int node);
int is_var_in_eff_cvar(int numvar, int effect);

// Diagnostic listing of the affects / increase / decrease lists.
void print_compvar_lists();

// ---- Numeric model of the effect groups ----------------------------------

// Models groups from .. to - 1: durations, metric, numeric effects and
// conditions, durative lists, numeric flags, durations and costs.
void add_composite_vars(int from, int to);
void add_effects_to_comp_vars(int from, int to);
void add_preconds_to_comp_vars(int from, int to);
void add_cond_effects_to_comp_vars();
void set_numeric_flag(int from, int to);

// Appends the numeric goals of `list` (chained by next) to ggoal_state.
void make_numgoal_state(const PlNode* list);

// Position in `list` (count entries) of the ground fact that the parsed
// literal denotes for the action of OpConn `op`; -1 when absent.
int get_fct_pos_from_plnode(const PlNode* literal, const PlOperator* plop, int op, const int32_t* list,
                            int count);

// Enters the suspected groups into the fact lists and models them.
void add_suspected_ef_conns_effects();

// Appends `value` to a list of fixed-size storage, growing it by one entry.
void append_to_list(int32_t** list, int32_t* count, int32_t value);
