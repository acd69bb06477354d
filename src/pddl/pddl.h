// Parse trees of PDDL domain and problem files, the globals the two readers
// fill, and the entry points of the readers.
#pragma once

#include <cstdint>
#include <cstdio>

// A word of the input: a NUL-terminated string, allocated to its length.
typedef char* Token;

// One cell of a list of words.
struct TokenList {
  char* item;       // owned; may be NULL
  TokenList* next;
};

// One cell of a list of word lists.
struct FactList {
  TokenList* item;  // owned
  FactList* next;
};

// One entry of a typed list of names or variables, in source order.
struct TypedList {
  char* name;         // owned
  TokenList* type;    // owned: one type name, or the members of an either-type
  int32_t type_index; // index into the type table; -1 until it is built
  TypedList* next;
};

// One predicate or function declaration.
struct TypedListList {
  char* name;       // owned
  TypedList* args;  // owned
  TypedListList* next;
};

// Node kinds. The numbering is fixed: passes test ranges of it (the
// comparisons 17-21, arithmetic 22-26, assignments 28-32, time wrappers
// 33-35); 13 and 27 are unused.
enum Connective {
  CONST_TRUE = 0,
  CONST_FALSE = 1,
  ATOM = 2,
  NOT = 3,
  AND = 4,
  OR = 5,
  ALL = 6,
  EX = 7,
  NUM_EXP = 8,
  F_EXP = 9,
  F_EXP_T = 10,
  TIME_VAR = 11,
  DURATION_CONSTRAINT = 12,
  FN_HEAD = 14,
  DURATION_VAR = 15,
  BIN_COMP = 16,
  LESS_THAN = 17,
  LESS_THAN_OR_EQUAL = 18,
  EQUAL = 19,
  GREATER_THAN = 20,
  GREATER_OR_EQUAL = 21,
  MUL = 22,
  DIV = 23,
  MINUS = 24,
  UMINUS = 25,
  PLUS = 26,
  ASSIGN = 28,
  INCREASE = 29,
  DECREASE = 30,
  SCALE_UP = 31,
  SCALE_DOWN = 32,
  AT_START = 33,
  AT_END = 34,
  OVER_ALL = 35,
  MINIMIZE = 36,
  MAXIMIZE = 37,
  METRIC = 38,
  TOTAL_TIME = 39,
  WHEN = 40,
  TIMED_FACT = 41
};

// Time tags of a node. Every node starts at-start, which is also the tag
// of a node under no time wrapper.
constexpr int16_t TIME_AT_START = -1;
constexpr int16_t TIME_AT_END = -2;
constexpr int16_t TIME_OVER_ALL = -3;

// Operator kinds: KIND_ACTION (1) is shared with the grounding records.
#ifndef TAV_KIND_ACTION
#define TAV_KIND_ACTION
constexpr int KIND_ACTION = 1;
#endif

// One node of a formula, expression or effect tree. Children hang from
// `children` and follow each other through `next`.
struct PlNode {
  int32_t connective;          // a Connective
  TypedList* quantified_vars;  // ALL / EX variables
  TokenList* atom;             // ATOM and FN_HEAD words, number texts
  PlNode* children;
  PlNode* next;
  double value;                // time of a TIMED_FACT, as the problem file gives it
  int16_t time_spec;
};

// One parsed action, durative action or derived rule.
struct PlOperator {
  char* name;
  int32_t num_real_params;
  TypedList* typed_params;
  FactList* params;
  PlNode* preconds;
  PlNode* effects;
  PlOperator* next;  // lists hold the operator defined last first
  uint8_t is_durative;
  int32_t num_overall_preconds;
  int32_t num_end_preconds;
  int32_t num_start_adds;
  int32_t num_start_dels;
  int32_t num_other_effects;
  PlNode* duration;
  int32_t kind;
};

// ---- Results of the readers -------------------------------------------

extern char* gdomain_name;
extern TypedList* gparse_types;
extern TypedList* gparse_constants;
extern TypedListList* gparse_predicates;
extern TypedListList* gparse_functions;
extern PlOperator* gloaded_ops;
extern PlOperator* gderived_predicates;
extern int gnum_derived_predicates;
extern PlOperator* gloaded_axioms;

// Full copies of the first domain read (numeric and temporal analysis).
extern PlOperator* gloaded_pl2ops;
extern PlOperator* gderived_pl2predicates;

// Problem results.
extern char* gproblem_name;
extern TypedList* gparse_objects;
extern PlNode* gorig_initial_facts;
extern PlNode* gorig_goal_facts;
extern PlNode* gmetric_exp;
extern int gnum_tmd_init_fcts;

// Tables built from the parse by the type and constant pass.
extern FactList* gorig_constant_list;
extern FactList* gpredicates_and_types;
extern FactList* gfunctions_and_types;

// Shared by both scanners and parsers: current line, bracket depth of a
// skipped section, name of the file being read.
extern int lineno;
extern int gbracket_count;
extern const char* gact_filename;

// ---- Readers --------------------------------------------------------------

// Reads the domain file into the globals above; a missing file or a syntax
// error ends the process with status 1.
void load_ops_file(const char* filename);
// Reads the problem file.
void load_fct_file(const char* filename);

// Reads the domain twice: the first result becomes gloaded_pl2ops /
// gderived_pl2predicates, the parser globals are cleared, and the second
// result stays in gloaded_ops / gderived_predicates.
void load_domain_twice(const char* filename);

// Clears every parser global (lists become NULL, counts 0) so that a file
// can be read again; the lists themselves are kept by whoever holds them.
void clear_parser_globals();

// ---- Domain scanner access (tools and tests) -----------------------------

// Makes `fp` the domain scanner's input and puts it into normal mode.
void ops_pddl_set_input(FILE* fp);
// Next token of the domain scanner, 0 at the end of the input.
int ops_pddllex();
// Text of the current token, and the value of a name, variable or number.
extern char* ops_pddltext;
const char* ops_pddl_token_value();
// Printable name of a domain token code ("(", "NAME", "at start", ...).
const char* ops_pddl_token_name(int token);

// ---- Problem scanner access (tools and tests) ----------------------------

// Makes `fp` the problem scanner's input and puts it into normal mode.
void fct_pddl_set_input(FILE* fp);
// Next token of the problem scanner, 0 at the end of the input.
int fct_pddllex();
// Text of the current token, and the value of a name, variable or number.
extern char* fct_pddltext;
const char* fct_pddl_token_value();
// Printable name of a problem token code ("(", "NAME", "at", ...).
const char* fct_pddl_token_name(int token);
