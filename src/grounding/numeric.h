// Numeric variables and the shared graph of numeric expression nodes.
//
// A NumVar is one ground function term; a CompositeNumVar is one node of
// the expression graph (constant, variable, arithmetic, comparison, effect,
// metric). Equal nodes exist once: hash tables are searched before a node is
// created. Expression, comparison, variable and metric nodes live in
// gcomp_var (values in gcomp_var_value); numeric effects in gcomp_var_effects.
#pragma once

#include <cstdint>
#include <vector>

#include "grounding/records.h"

struct IntList;

// Operator codes of CompositeNumVar.op.
enum OperatorCode : int32_t {
  MUL_OP = 0,
  DIV_OP = 1,
  MINUS_OP = 2,
  UMINUS_OP = 3,
  PLUS_OP = 4,
  FIX_NUMBER = 5,
  VARIABLE_OP = 6,
  INCREASE_OP = 7,
  DECREASE_OP = 8,
  SCALE_UP_OP = 9,
  SCALE_DOWN_OP = 10,
  ASSIGN_OP = 11,
  LESS_THAN_OP = 12,
  LESS_THAN_OR_EQUAL_OP = 13,
  EQUAL_OP = 14,
  GREATER_THAN_OP = 15,
  GREATER_OR_EQUAL_OP = 16,
  MINIMIZE_OP = 17,
  MAXIMIZE_OP = 18,
  TIME_VAR_OP = 19,
};

constexpr int NUM_OPERATOR_NAMES = 19;  // TIME_VAR_OP has no name
extern const char* goperator_table[NUM_OPERATOR_NAMES];   // code names
extern const char* goperator_string[NUM_OPERATOR_NAMES];  // PDDL symbols

inline bool is_comparison_op(int op) { return op >= LESS_THAN_OP && op <= GREATER_OR_EQUAL_OP; }
inline bool is_effect_op(int op) { return op >= INCREASE_OP && op <= ASSIGN_OP; }

// One ground numeric variable.
struct NumVar {
  int32_t function;          // index into gfunctions
  int32_t args[MAX_ARITY];   // constants; the first gfunarity[function] are used
  float value;               // initial value; 0 when first met in an action or goal
  int32_t cvar;              // its VARIABLE_OP node in gcomp_var
  uint8_t defined;           // 1 when the initial state gives its value (and
                             // for the internal variables)
};

// One node of the expression graph.
struct CompositeNumVar {
  int32_t op;
  int32_t orig_op;    // code before inertia folding made it FIX_NUMBER; 0 otherwise
  int32_t first_op;   // node index; variable index for VARIABLE_OP; -1 when none
  int32_t second_op;  // node index; -1 when none
  IntList* affects;   // nodes that use this node as a direct operand
  IntList* increased_by;
  IntList* decreased_by;
  IntList* cond_increased_by;
  IntList* cond_decreased_by;
  IntList* changed_by;
  // Next node of the same hash bucket, -1 at the end. The bucket's first node
  // heads the chain of the others, newest first.
  int32_t hash_next;
  uint8_t in_goal_or_metric;
  int32_t position;   // own index in its array
};

struct NumVarHashNode {
  int32_t function;
  int64_t key;
  int32_t position;  // index in gfullnum_initial
  NumVarHashNode* next;
};

constexpr int CVAR_HASH_SIZE = 8192;
constexpr int NUMVAR_HASH_SIZE = 8192;
constexpr int NUM_VALUE_START = 1000;  // initial capacity of the node arrays
constexpr int NUM_VALUE_STEP = 5000;   // growth step of the node arrays

// Variables.
extern NumVar** gfullnum_initial;
extern int gnum_fullnum_initial;
extern int max_fullnum_initial;
extern int gnum_fullnum_blocks;

// Nodes and values; every node array has max_num_value entries.
extern CompositeNumVar* gcomp_var;
extern int gnum_comp_var;
extern CompositeNumVar* gcomp_var_effects;  // entries 1 .. gnum_comp_var_effects
extern int gnum_comp_var_effects;
extern float* gcomp_var_value;
extern float* gcomp_var_value_before;
extern uint32_t* gis_inertial;  // bit set over nodes, (max_num_value >> 5) + 1 words
extern int goptimization_exp;   // metric node, -1 without a metric
extern int max_num_value;

extern int cvar_hash_table[CVAR_HASH_SIZE];
extern int cvar_hash_table_effects[CVAR_HASH_SIZE];
extern NumVarHashNode* numvar_hash_table[NUMVAR_HASH_SIZE];

// Allocates the node arrays, value vectors and inertia set at their initial
// capacity (zero-filled).
void allocate_after_parser();

NumVar* new_NumVar();
CompositeNumVar* new_CompositeNumVar(int op);

void reset_numvar_hash_table();
// Empties the node hash table (and forgets the nodes read for ?duration).
void reset_cvar_hash_table();
void reset_cvar_hash_table_effects();

// Bucket of a node with the given operator and operands.
int cvar_hash_index(int op, int first_op, int second_op);
// Enter a node (by its position) under its bucket; a node count above
// max_num_value ends the run.
void insert_cvar_in_hash(CompositeNumVar* node);
void insert_cvar_in_hash_effects(CompositeNumVar* node);
// Index of a gcomp_var node equal to `node` (same op and operands; for
// FIX_NUMBER also the value `value`), or -1. A non-constant match takes the
// in_goal_or_metric mark of `node`.
int search_cvar_in_cvars(const CompositeNumVar* node, float value);
// Index of an equal gcomp_var_effects node, or -1.
int search_cvar_in_cvars_effects(const CompositeNumVar* node);

// Hash key of a ground term (function and arguments); the lookup compares
// the terms themselves, so two different terms are never merged.
int64_t numvar_key(int function, const int32_t* args);
void insert_numvar_in_hash_table(NumVar* numvar, int position);
// Index in gfullnum_initial of the variable of the term, or -1.
int search_numvar_in_hash_table(int function, const int32_t* args);

// Makes `node` the VARIABLE_OP node (at `index`) of variable `numvar_index`.
void make_compvar(CompositeNumVar* node, int index, NumVar* numvar, int numvar_index);
// Appends variable `numvar` (already filled) to gfullnum_initial with its
// VARIABLE_OP node at gnum_comp_var, both hashed; returns the variable index.
int add_numvar_with_node(NumVar* numvar);
// Makes room for one more variable in gfullnum_initial.
void ensure_fullnum_capacity();

// A plan time rounded to four decimals: widened to double, multiplied by
// 10000, plus one half, truncated to a 64-bit integer, then divided by 10000
// in single precision. A value that is no finite number or too large to
// count in units of 1/10000 is returned unchanged.
float round_to_four_decimals(float value);

// Whether expression node `node` is a constant below zero (a number, or the
// negation of a positive number): a factor or a divisor that turns the way
// its other operand moves.
bool is_negative_constant(int node);
// A duration rounded to four decimals, constant or computed alike: the
// value times 10000 in single precision, plus one half, truncated to an
// integer (half a unit rounds up for positive values), divided by 10000. A
// value that is no finite number or too large to count in units of 1/10000
// is returned unchanged.
float round_duration(float duration);

// Nodes that conditions and effects read for a ?duration. Plans give
// durations with four decimals and a plan's effects that read ?duration use
// that printed value, so such a node holds its value rounded to four
// decimals wherever it is evaluated: the effects then change the variables
// by the same amounts as when the plan is executed, and no rounding error
// piles up along a plan (an energy recharged by ?duration * rate, ...).
// Such a node is read for ?duration only, never as an expression of its
// own: equal expressions elsewhere keep their exact value.
extern std::vector<uint8_t> gis_duration_cvar;
// Marks computed node k as such a node; the caller gives it its rounded
// value.
void mark_duration_cvar(int k);
// For each duration expression node, the node read for ?duration where it
// is the duration (-1 while none is made). Emptied with gis_duration_cvar
// when the node hash table is reset for a new model.
extern std::vector<int> gduration_read_of;
inline bool is_duration_cvar(int k) {
  return k >= 0 && (size_t)k < gis_duration_cvar.size() && gis_duration_cvar[(size_t)k] != 0;
}
// Value v of node k as the node holds it.
inline float node_value(int k, float v) { return is_duration_cvar(k) ? round_duration(v) : v; }

// Evaluates `node` (index `index`, -1 for a node not stored in gcomp_var),
// reading leaves from `values` and storing computed values in
// gcomp_var_value; returns the value.
float eval_comp_var(const CompositeNumVar* node, int index, const float* values);

// Grows every node array by NUM_VALUE_STEP when one is about to be full.
void resize_num_var_vects();

// ---- Numeric terms of the parse tree ------------------------------------------

// Fills `function` and `args` of `numvar` from a parsed function term (an
// FN_HEAD node: function name, then its arguments). A variable argument is
// looked up among the first num_vars variables in scope and stored as the
// complement of its position. Any mismatch with the declarations ends the run.
void make_NumVar(NumVar* numvar, const PlNode* head, int num_vars);
// Fills a variable from an initial-state assignment (= (f a b) value).
void make_VarAssign(NumVar* numvar, const PlNode* node, int num_vars);
// Value of a constant expression (numbers and + - * / over them).
float evaluate_exp(const PlNode* node);

// Prints a variable with its value: NumVar.value for a negative level, else
// the value of node c in the numeric state of that level of the action graph.
void print_NumVar(const NumVar* numvar, int c, int level);
