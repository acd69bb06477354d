// Records of the integer-encoded domain and of the grounding templates, the
// symbol tables that number constants, types, predicates and functions, and
// the constructors and destructors of those records.
#pragma once

#include <cstdint>

#include "base/table.h"
#include "pddl/pddl.h"  // PlNode

struct VarList;

// Capacities of the symbol tables and records. The constant table, the
// member lists of the types and the initial facts grow with the problem:
// their constants are only the first sizes.
constexpr int MAX_CONSTANTS = 2000;
constexpr int MAX_TYPES = 50;
constexpr int MAX_TYPE = 2000;              // member constants of one type
constexpr int MAX_PREDICATES = 20000;
constexpr int MAX_ARITY = 16;               // arguments of a predicate or function
constexpr int MAX_FUNCTIONS = 50;
constexpr int MAX_VARS = 15;                // variables of one operator, rule, effect or scope
constexpr int MAX_INITIAL = 10000;
constexpr int MAX_OPERATORS = 10000;
constexpr int MAX_DERIVED_PREDICATES = 20000;

// Predicate codes that are not predicates.
constexpr int FACT_EQ = -1;
constexpr int FACT_NEQ = -2;
constexpr int FACT_GOAL_REACHED = -3;

// Operator kinds.
#ifndef TAV_KIND_ACTION
#define TAV_KIND_ACTION
constexpr int KIND_ACTION = 1;
#endif
constexpr int KIND_DERIVED_RULE = 2;
constexpr int KIND_TIMED_LITERAL = 3;

// An atom in integer codes. An argument >= 0 is a constant index, a negative
// one is the variable code ~i of variable number i.
struct Fact {
  uint8_t suspected;
  int32_t predicate;
  int32_t args[MAX_ARITY];
  int16_t time_spec;  // -1 at start (or untimed), -2 at end, -3 over all, 0 unset
};

struct Facts {
  Fact* fact;
  Facts* next;
};

// Node of an encoded formula.
struct WffNode {
  int32_t connective;
  int32_t var;       // ALL/EX: number of the quantified variable
  int32_t var_type;  // ALL/EX: its type
  char* var_name;
  WffNode* children;
  WffNode* next;
  WffNode* prev;
  Fact* fact;
  int32_t complemented_predicate;
  WffNode* son;
  uint8_t checked;
  int16_t time_spec;
  PlNode* comparison;       // BIN_COMP: copy of the parsed comparison
  VarList* substitutions;   // BIN_COMP: bindings made by quantifier expansion
  double time;              // TIMED_FACT: time of the timed literal
};

struct Literal {
  bool negated;
  Fact fact;
  Literal* next;
  Literal* prev;
  int16_t time_spec;
};

struct Effect {
  int32_t num_vars;
  int32_t var_types[MAX_VARS];
  char* var_names[MAX_VARS];
  WffNode* conditions;
  Literal* effects;
  Effect* next;
  Effect* prev;
};

// An encoded operator (action, durative action) or derived rule.
struct Operator {
  char* name;
  char* var_names[MAX_VARS];
  int32_t num_real_params;
  int32_t num_vars;
  int32_t var_types[MAX_VARS];
  bool removed[MAX_VARS];
  WffNode* preconds;
  Effect* effects;
  bool hard;
  int32_t kind;
};

struct NormEffect {
  int32_t num_vars;
  int32_t var_types[MAX_VARS];
  int32_t inst_table[MAX_VARS];
  Fact* conditions;
  int32_t num_conditions;
  Fact* adds;
  int32_t num_adds;
  Fact* dels;
  int32_t num_dels;
  NormEffect* prev;
  NormEffect* next;
};

// One disjunct of an easy operator or rule.
struct NormOperator {
  Operator* operator_;  // the source operator (`operator` is a keyword)
  int32_t num_vars;
  int32_t var_types[MAX_VARS];
  int32_t inst_table[MAX_VARS];
  int32_t removed_vars[MAX_VARS];
  int32_t num_removed_vars;
  int32_t type_removed_vars[MAX_VARS];
  Fact* or_preconds;
  int32_t num_or_preconds;
  Fact* preconds;
  int32_t num_preconds;
  NormEffect* effects;
  Facts* inequalities;
  PlNode* numeric_preconds;
  VarList* numeric_precond_vars;
  bool suspected;
  // Declared parameter k of the operator as this record sees it: the
  // constant an equality fixed it to (>= 0), or the code ~j of the record's
  // parameter j; a parameter merged into another by an equality follows
  // its partner. Kept per record, so every disjunct names its actions right.
  int32_t param_map[MAX_VARS];
  // For each parameter removed because an equality fixed it, its number in
  // the operator.
  int32_t removed_params[MAX_VARS];
};

// The constant of declared parameter k of the record's operator under the
// record's bindings `inst_table` (a template's table); -1 when unbound.
int norm_param_constant(const NormOperator* op, const int32_t* inst_table, int k);

struct EasyTemplate {
  NormOperator* op;
  int32_t inst_table[MAX_VARS];
  EasyTemplate* prev;
  EasyTemplate* next;
  bool suspected;
};

// One disjunct of one binding of a hard operator.
struct MixedOperator {
  Operator* operator_;
  int32_t inst_table[MAX_VARS];
  Fact* or_preconds;
  int32_t num_or_preconds;
  Fact* preconds;
  int32_t num_preconds;
  Effect* effects;
  PlNode* numeric_preconds;
  VarList* numeric_precond_vars;
  MixedOperator* next;
};

struct PseudoActionEffect {
  Fact* conditions;
  int32_t num_conditions;
  Fact* adds;
  int32_t num_adds;
  Fact* dels;
  int32_t num_dels;
  PseudoActionEffect* next;
};

// A hard template.
struct PseudoAction {
  Operator* operator_;
  int32_t inst_table[MAX_VARS];
  Fact* preconds;
  int32_t num_preconds;
  Fact* or_preconds;
  int32_t num_or_preconds;
  PseudoActionEffect* effects;
  int32_t num_effects;
  PlNode* numeric_preconds;
  PseudoAction* next;
};

struct ActionEffect {
  int32_t* conditions;
  int32_t num_conditions;
  int32_t* adds;
  int32_t num_adds;
  int32_t* dels;
  int32_t num_dels;
  int32_t ef_conn;
  int32_t condef_conn;
};

// A ground action or ground derived rule.
struct Action {
  NormOperator* norm_operator;
  PseudoAction* pseudo_action;
  char* name;
  int32_t num_name_vars;
  int32_t name_inst_table[MAX_VARS];
  int32_t inst_table[MAX_VARS];
  int32_t* or_preconds;
  int32_t num_or_preconds;
  int32_t* preconds;
  int32_t num_preconds;
  ActionEffect* effects;
  int32_t num_effects;
  Action* next;
  uint8_t suspected;
  // A goal action only: the numeric comparisons of its disjunct of the
  // goal (BIN_COMP nodes chained by `next`), tested as its preconditions.
  PlNode* goal_comparisons;
};

// ---------------------------------------------------------------------------
// Symbol tables. Indices are dense from 0; names are upper case, own copies.

extern GrowTable<char*> gconstants;
extern int gnum_constants;
extern char* gtype_names[MAX_TYPES];  // NULL for an inferred type
extern int gnum_types;
extern int gtype_size[MAX_TYPES];
extern GrowTable<int> gtype_consts[MAX_TYPES];
// Row c: constant c is a member of type t (column t). Rows exist for the
// constants of the table; columns of new types are cleared in every row.
extern GrowTable<bool[MAX_TYPES]> gis_member;
extern char* gpredicates[MAX_PREDICATES];
extern int gnum_predicates;
extern int garity[MAX_PREDICATES];
extern int gpredicates_args_type[MAX_PREDICATES][MAX_ARITY];
extern int gpredicates_type[MAX_PREDICATES];
extern char* gfunctions[MAX_FUNCTIONS];
extern int gnum_functions;
extern int gfunarity[MAX_FUNCTIONS];
extern int gfunctions_args_type[MAX_FUNCTIONS][MAX_ARITY];
// Variables in scope while a formula is encoded; entry i is variable i.
extern char* lvar_names[MAX_VARS];
extern int lvar_types[MAX_VARS];

// Empties every symbol table (names are released).
void reset_symbol_tables();

// Lookups: index of the name or -1; an entry matches by pointer or string.
int position_in_constants_table(const char* name);
int position_in_types_table(const char* name);
int position_in_predicates_table(const char* name);
int position_in_functions_table(const char* name);
// Index in gconstants of the constant named `name`; ends the run when none.
int get_index_of_constant(char* name);

// Appending to the tables; each checks its capacity and ends the run with
// the table's message when it is full.
// A new type (name copied; NULL for an inferred type) with no members.
int add_type(const char* name);
// A new constant (name copied).
int add_constant(const char* name);
// Makes `constant` a member of `type` unless it already is one.
void add_type_member(int type, int constant);
// Appends `constant` to the member list of `type` and marks it in
// gis_member (the caller knows it is not a member yet).
void append_type_member(int type, int constant);
// Clears column `type` of gis_member for every constant.
void clear_type_members(int type);
// A new predicate with arity 0; a name already present (DUMMYPRED included)
// ends the run with the twice-declared message.
int add_predicate(const char* name);
// Appends an argument of type `type_name` to a predicate or function; an
// unknown or empty type is skipped with a warning.
void add_predicate_arg_type(int predicate, const char* type_name);
int add_function(const char* name);
void add_function_arg_type(int function, const char* type_name);
// DUMMYPRED as the next predicate, its index stored in RvR.dummy_pred_index.
void add_dummy_predicate();
// DUMMY_VAR, INTERNAL-TOTAL-COST and TOTAL-TIME, in this order, arity 0.
void add_internal_functions();

// Prints the constant, type, predicate and function tables.
void print_symbol_tables();

// Ends the run with the capacity message when `count` variables (parameters,
// quantified and effect variables together) do not fit MAX_VARS.
void check_vars_capacity(int count);

// A fresh copy of `name` (NULL for NULL); exhausted memory is reported for
// `module` and `site`.
char* copy_name(const char* name, const char* module, int site);

// Every member of type1 is a member of type2 (true for an empty type1).
bool is_subtype(int type1, int type2);

// Same predicate code, time marker and arguments (two for the equality and
// inequality codes, the arity otherwise).
bool identical_fact(const Fact* a, const Fact* b);

// ---------------------------------------------------------------------------
// Constructors (zero-filled records with their documented defaults) and
// destructors of the grounding records. Destructors accept NULL.

Fact* new_Fact();
Facts* new_Facts();
WffNode* new_WffNode(int connective);
Literal* new_Literal();
Effect* new_Effect();
Operator* new_Operator(const char* name, int num_real_params);
NormEffect* new_NormEffect1(const Effect* e);
NormEffect* new_NormEffect2(const NormEffect* e);
NormOperator* new_NormOperator(Operator* op);
EasyTemplate* new_EasyTemplate(NormOperator* op);
MixedOperator* new_MixedOperator(Operator* op);
PseudoActionEffect* new_PseudoActionEffect();
PseudoAction* new_PseudoAction(MixedOperator* op);
Action* new_Action();

// The node with its son, children, following siblings, var_name and fact;
// a comparison tree and its substitutions are not released.
void free_WffNode(WffNode* w);
// The name and the record only.
void free_Operator(Operator* o);
// The chain from e: each condition formula and record (literals stay).
void free_partial_Effect(Effect* e);
// The chain from e: each effect's three arrays and the record.
void free_NormEffect(NormEffect* e);
void free_single_NormEffect(NormEffect* e);
// The precondition array, the effect chain and the record.
void free_NormOperator(NormOperator* o);
void free_single_EasyTemplate(EasyTemplate* t);
