%{
// Grammar of PDDL domain files. The parser builds the parse-tree records
// and leaves them in the reader globals; a syntax error ends the process
// with the file, the line, the offending token and the message of the
// section being read.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"
#include "pddl/reader.h"

// Long right-recursive lists (derived-predicate domains) need a deep stack;
// the value type is plain data, so the stack may be relocated.
#define YYMAXDEPTH 1000000
#define OPS_PDDLSTYPE_IS_TRIVIAL 1
%}

%code requires {
#include "pddl/pddl.h"
}

%code {
int ops_pddllex();
void ops_pddlerror(const char* msg);
extern char* ops_pddltext;

namespace {

// Messages of the error contexts; the domain parser selects codes 0, 6, 10,
// 11, 20 and 21.
const char* const kMessages[] = {
    "domain definition expected",
    "'domain' expected",
    "domain name expected",
    "'(' expected",
    "')' expected",
    "additional domain definitions expected",
    "requirements (e.g. ':STRIPS') expected",
    "typed list of <%s> expected",
    "literal expected",
    "uncorrect precondition definition",
    "type definition expected",
    "list of constants expected",
    "predicate definition expected",
    "<name> expected",
    "<variable> expected",
    "action functor expected",
    "atomic formula expected",
    "effect definition expected",
    "negated atomic formula expected",
    "requirement %s not supported by this RUX version",
    "action definition is not correct",
    "derived predicate definition is not correct",
};

enum ErrorContext {
  DOMDEF_EXPECTED = 0,
  REQUIREM_EXPECTED = 6,
  TYPEDEF_EXPECTED = 10,
  CONSTLIST_EXPECTED = 11,
  ACTION = 20,
  DERIVED_PREDICATE = 21,
};

int sact_err = DOMDEF_EXPECTED;
const char* sact_err_par = nullptr;
bool sdomain_defined_printed = false;

// The operator whose definition is being read.
PlOperator* scur_op = nullptr;

void opserr(int code) {
  sact_err = code;
  sact_err_par = nullptr;
}

PlNode* duration_var() { return new_node1(F_EXP, new_PlNode(DURATION_VAR)); }

}  // namespace
}

%define api.prefix {ops_pddl}
%define api.token.prefix {TOK_}

%union {
  char string[256];
  char* pstring;
  int ival;
  PlNode* pPlNode;
  TokenList* pTokenList;
  TypedList* pTypedList;
  TypedListList* pTypedListList;
}

%token OPEN_PAREN CLOSE_PAREN DEFINE DOMAIN REQUIREMENTS TYPES EITHER
%token CONSTANTS PREDICATES FUNCTIONS ACTION DURATIVE_ACTION PARAMETERS VARS
%token PRECONDITION CONDITION DURATION EFFECT DERIVED Q_DURATION
%token AT_START AT_END OVER_ALL INCREASE DECREASE ASSIGN SCALE_UP SCALE_DOWN
%token HASHT GE LE GT LT EQ PLUS MINUS MUL DIV
%token AND NOT WHEN IMPLY OR FORALL EXISTS
%token <string> NAME VARIABLE INTVAL FLOATVAL

%type <pstring> predicate
%type <ival> comparison duration_comparison assign_op timed_assign_op arith_op
%type <pTokenList> term_star name_plus f_head either_type
%type <pTypedList> typed_list_name typed_list_variable
%type <pTypedListList> predicate_list function_list
%type <pPlNode> goal_description goal_description_star f_exp number
%type <pPlNode> literal atomic_formula effect effect_star
%type <pPlNode> timed_gd timed_condition timed_condition_plus
%type <pPlNode> timed_effect timed_effect_star timed_inner duration_assign
%type <pPlNode> duration_exp rate
%type <pPlNode> duration_def duration_constraint duration_constraint_plus

%start domain_file

%%

domain_file:
  domain_definition
;

domain_definition:
  OPEN_PAREN DEFINE domain_name domain_body
  {
    if (gcmd_line.info_level > 0 && !sdomain_defined_printed) {
      printf(" domain '%s' defined", gdomain_name);
      sdomain_defined_printed = true;
    }
  }
;

domain_name:
  OPEN_PAREN DOMAIN NAME CLOSE_PAREN  { gdomain_name = copy_Token($3); }
;

domain_body:
  CLOSE_PAREN
| requirements_def domain_body
| types_def domain_body
| constants_def domain_body
| predicates_def domain_body
| functions_def domain_body
| action_def domain_body
| durative_action_def domain_body
| derived_def domain_body
;

/* ---- declarations ---------------------------------------------------- */

requirements_def:
  OPEN_PAREN REQUIREMENTS { opserr(REQUIREM_EXPECTED); } NAME name_star CLOSE_PAREN
;

name_star:
  %empty
| NAME name_star
;

name_plus:
  NAME            { $$ = new_word($1); }
| NAME name_plus  { $$ = new_word($1); $$->next = $2; }
;

types_def:
  OPEN_PAREN TYPES { opserr(TYPEDEF_EXPECTED); } typed_list_name CLOSE_PAREN
  { gparse_types = $4; }
;

constants_def:
  OPEN_PAREN CONSTANTS { opserr(CONSTLIST_EXPECTED); } typed_list_name CLOSE_PAREN
  { gparse_constants = $4; }
;

predicates_def:
  OPEN_PAREN PREDICATES predicate_list CLOSE_PAREN
  { append_list(&gparse_predicates, $3); }
;

predicate_list:
  %empty  { $$ = nullptr; }
| OPEN_PAREN NAME typed_list_variable CLOSE_PAREN predicate_list
  {
    $$ = new_TypedListList();
    $$->name = copy_Token($2);
    $$->args = $3;
    $$->next = $5;
  }
;

functions_def:
  OPEN_PAREN FUNCTIONS function_list CLOSE_PAREN
  { append_list(&gparse_functions, $3); }
;

function_list:
  %empty  { $$ = nullptr; }
| OPEN_PAREN NAME typed_list_variable CLOSE_PAREN function_type function_list
  {
    $$ = new_TypedListList();
    $$->name = copy_Token($2);
    $$->args = $3;
    $$->next = $6;
  }
;

function_type:
  %empty
| MINUS NAME
;

either_type:
  MINUS NAME                                      { $$ = new_word($2); }
| MINUS OPEN_PAREN EITHER name_plus CLOSE_PAREN   { $$ = $4; }
;

typed_list_name:
  %empty                              { $$ = nullptr; }
| NAME typed_list_name                { $$ = new_typed_entry($1, nullptr, $2); }
| NAME either_type typed_list_name    { $$ = new_typed_entry($1, $2, $3); }
;

typed_list_variable:
  %empty                                  { $$ = nullptr; }
| VARIABLE typed_list_variable            { $$ = new_typed_entry($1, nullptr, $2); }
| VARIABLE either_type typed_list_variable { $$ = new_typed_entry($1, $2, $3); }
;

/* ---- actions and durative actions ------------------------------------ */

action_def:
  OPEN_PAREN ACTION { opserr(ACTION); } NAME { scur_op = new_PlOperator($4); }
  parameters_def action_body CLOSE_PAREN
  {
    scur_op->next = gloaded_ops;
    gloaded_ops = scur_op;
    scur_op = nullptr;
  }
;

parameters_def:
  %empty
| PARAMETERS OPEN_PAREN typed_list_variable CLOSE_PAREN
  {
    scur_op->typed_params = $3;
    scur_op->num_real_params = typed_list_length($3);
  }
;

vars_def:
  VARS OPEN_PAREN typed_list_variable CLOSE_PAREN
  { append_list(&scur_op->typed_params, $3); }
;

action_body:
  %empty
| vars_def action_body
| PRECONDITION goal_description { scur_op->preconds = $2; } action_body
| EFFECT effect { scur_op->effects = $2; } action_body
;

durative_action_def:
  OPEN_PAREN DURATIVE_ACTION { opserr(ACTION); } NAME { scur_op = new_PlOperator($4); }
  parameters_def durative_body CLOSE_PAREN
  {
    scur_op->next = gloaded_ops;
    gloaded_ops = scur_op;
    scur_op = nullptr;
  }
;

durative_body:
  %empty
| vars_def durative_body
| DURATION duration_def { scur_op->duration = $2; } durative_body
| CONDITION timed_gd { scur_op->preconds = $2; } durative_body
| EFFECT timed_effect { scur_op->effects = $2; } durative_body
;

/* ---- derived predicates ---------------------------------------------- */

derived_def:
  OPEN_PAREN DERIVED { opserr(DERIVED_PREDICATE); }
  OPEN_PAREN predicate typed_list_variable CLOSE_PAREN goal_description CLOSE_PAREN
  {
    PlOperator* op = new_PlOperator($5);
    op->typed_params = $6;
    TokenList* head = new_word($5);
    TokenList** tail = &head->next;
    for (TypedList* v = $6; v != nullptr; v = v->next) {
      *tail = new_word(v->name);
      tail = &(*tail)->next;
    }
    op->effects = new_atom_node(head);
    op->preconds = $8;
    op->next = gderived_predicates;
    gderived_predicates = op;
    gnum_derived_predicates++;
    free($5);
  }
;

/* ---- goal descriptions ----------------------------------------------- */

goal_description:
  atomic_formula
| OPEN_PAREN NOT goal_description CLOSE_PAREN         { $$ = new_node1(NOT, $3); }
| OPEN_PAREN AND goal_description_star CLOSE_PAREN    { $$ = new_node1(AND, $3); }
| OPEN_PAREN OR goal_description_star CLOSE_PAREN     { $$ = new_node1(OR, $3); }
| OPEN_PAREN IMPLY goal_description goal_description CLOSE_PAREN
  { $$ = new_node2(OR, new_node1(NOT, $3), $4); }
| OPEN_PAREN EXISTS OPEN_PAREN typed_list_variable CLOSE_PAREN goal_description CLOSE_PAREN
  { $$ = new_node1(EX, $6); $$->quantified_vars = $4; }
| OPEN_PAREN FORALL OPEN_PAREN typed_list_variable CLOSE_PAREN goal_description CLOSE_PAREN
  { $$ = new_node1(ALL, $6); $$->quantified_vars = $4; }
  /* "=" is an atom of EQ when its first term is a variable or when it has
     no term, and a numeric comparison otherwise. */
| OPEN_PAREN EQ VARIABLE term_star CLOSE_PAREN
  {
    TokenList* head = new_word("EQ");
    head->next = new_word($3);
    head->next->next = $4;
    $$ = new_atom_node(head);
  }
| OPEN_PAREN EQ CLOSE_PAREN                           { $$ = new_atom_node(new_word("EQ")); }
| OPEN_PAREN EQ f_exp f_exp CLOSE_PAREN
  { $$ = new_node1(BIN_COMP, new_node2(EQUAL, $3, $4)); }
| OPEN_PAREN comparison f_exp f_exp CLOSE_PAREN
  { $$ = new_node1(BIN_COMP, new_node2($2, $3, $4)); }
;

goal_description_star:
  %empty                                  { $$ = nullptr; }
| goal_description goal_description_star  { $$ = $1; $$->next = $2; }
;

comparison:
  GT  { $$ = GREATER_THAN; }
| LT  { $$ = LESS_THAN; }
| GE  { $$ = GREATER_OR_EQUAL; }
| LE  { $$ = LESS_THAN_OR_EQUAL; }
;

atomic_formula:
  OPEN_PAREN NAME term_star CLOSE_PAREN
  {
    TokenList* head = new_word($2);
    head->next = $3;
    $$ = new_atom_node(head);
  }
;

predicate:
  NAME  { $$ = copy_Token($1); }
| EQ    { $$ = copy_Token("EQ"); }
;

term_star:
  %empty               { $$ = nullptr; }
| NAME term_star       { $$ = new_word($1); $$->next = $2; }
| VARIABLE term_star   { $$ = new_word($1); $$->next = $2; }
;

/* ---- numeric expressions --------------------------------------------- */

number:
  INTVAL    { $$ = new_atom_node(new_word($1)); }
| FLOATVAL  { $$ = new_atom_node(new_word($1)); }
;

f_exp:
  number
| f_head                                       { $$ = new_fn_head_node($1); }
| OPEN_PAREN MINUS f_exp CLOSE_PAREN           { $$ = new_node1(F_EXP, new_node1(UMINUS, $3)); }
| OPEN_PAREN MINUS f_exp f_exp CLOSE_PAREN     { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN arith_op f_exp f_exp CLOSE_PAREN  { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
;

/* the binary operators other than "-", which also negates */
arith_op:
  PLUS   { $$ = PLUS; }
| MUL    { $$ = MUL; }
| DIV    { $$ = DIV; }
;

f_head:
  OPEN_PAREN NAME term_star CLOSE_PAREN  { $$ = new_word($2); $$->next = $3; }
| NAME                                   { $$ = new_word($1); }
;

/* ---- effects ----------------------------------------------------------- */

literal:
  atomic_formula
| OPEN_PAREN EQ term_star CLOSE_PAREN
  {
    TokenList* head = new_word("EQ");
    head->next = $3;
    $$ = new_atom_node(head);
  }
| OPEN_PAREN NOT atomic_formula CLOSE_PAREN  { $$ = new_node1(NOT, $3); }
| OPEN_PAREN NOT OPEN_PAREN EQ term_star CLOSE_PAREN CLOSE_PAREN
  {
    TokenList* head = new_word("EQ");
    head->next = $5;
    $$ = new_node1(NOT, new_atom_node(head));
  }
;

effect:
  literal
| OPEN_PAREN AND effect_star CLOSE_PAREN  { $$ = new_node1(AND, $3); }
| OPEN_PAREN FORALL OPEN_PAREN typed_list_variable CLOSE_PAREN effect CLOSE_PAREN
  { $$ = new_node1(ALL, $6); $$->quantified_vars = $4; }
| OPEN_PAREN WHEN goal_description effect CLOSE_PAREN
  { $$ = new_node2(WHEN, $3, $4); }
| OPEN_PAREN assign_op f_head f_exp CLOSE_PAREN
  { $$ = new_node2($2, new_fn_head_node($3), $4); }
;

effect_star:
  %empty              { $$ = nullptr; }
| effect effect_star  { $$ = $1; $$->next = $2; }
;

assign_op:
  timed_assign_op
| INCREASE  { $$ = INCREASE; }
| DECREASE  { $$ = DECREASE; }
;

timed_assign_op:
  ASSIGN      { $$ = ASSIGN; }
| SCALE_UP    { $$ = SCALE_UP; }
| SCALE_DOWN  { $$ = SCALE_DOWN; }
;

/* ---- durative actions ------------------------------------------------ */

timed_gd:
  timed_condition
| OPEN_PAREN AND timed_condition_plus CLOSE_PAREN  { $$ = new_node1(AND, $3); }
;

timed_condition_plus:
  timed_condition
| timed_condition timed_condition_plus  { $$ = $1; $$->next = $2; }
;

timed_condition:
  OPEN_PAREN AT_START goal_description CLOSE_PAREN  { $$ = new_node1(AT_START, $3); }
| OPEN_PAREN AT_END goal_description CLOSE_PAREN    { $$ = new_node1(AT_END, $3); }
| OPEN_PAREN OVER_ALL goal_description CLOSE_PAREN  { $$ = new_node1(OVER_ALL, $3); }
;

timed_effect:
  OPEN_PAREN AND timed_effect_star CLOSE_PAREN    { $$ = new_node1(AND, $3); }
| OPEN_PAREN AT_START timed_inner CLOSE_PAREN     { $$ = new_node1(AT_START, $3); }
| OPEN_PAREN AT_END timed_inner CLOSE_PAREN       { $$ = new_node1(AT_END, $3); }
  /* an assignment standing directly in the effect; increase and decrease
     there are continuous effects and take a rate */
| OPEN_PAREN timed_assign_op f_head duration_exp CLOSE_PAREN
  { $$ = new_node2($2, new_fn_head_node($3), $4); }
| OPEN_PAREN INCREASE f_head rate CLOSE_PAREN     { $$ = new_node2(INCREASE, new_fn_head_node($3), $4); }
| OPEN_PAREN DECREASE f_head rate CLOSE_PAREN     { $$ = new_node2(DECREASE, new_fn_head_node($3), $4); }
| OPEN_PAREN FORALL OPEN_PAREN typed_list_variable CLOSE_PAREN timed_effect CLOSE_PAREN
  { $$ = new_node1(ALL, $6); $$->quantified_vars = $4; }
| OPEN_PAREN WHEN timed_gd timed_effect CLOSE_PAREN
  { $$ = new_node2(WHEN, $3, $4); }
;

timed_effect_star:
  %empty                          { $$ = nullptr; }
| timed_effect timed_effect_star  { $$ = $1; $$->next = $2; }
;

/* What "at start" and "at end" hold: an effect, whose assignment at the
   top may use ?duration in its value. */
timed_inner:
  literal
| OPEN_PAREN AND effect_star CLOSE_PAREN  { $$ = new_node1(AND, $3); }
| OPEN_PAREN FORALL OPEN_PAREN typed_list_variable CLOSE_PAREN effect CLOSE_PAREN
  { $$ = new_node1(ALL, $6); $$->quantified_vars = $4; }
| OPEN_PAREN WHEN goal_description effect CLOSE_PAREN
  { $$ = new_node2(WHEN, $3, $4); }
| duration_assign
;

duration_assign:
  OPEN_PAREN assign_op f_head duration_exp CLOSE_PAREN
  { $$ = new_node2($2, new_fn_head_node($3), $4); }
;

/* A value that may use ?duration: an ordinary expression in which the word
   ?duration may stand for any operand, at any depth. */
duration_exp:
  number
| f_head                                                 { $$ = new_fn_head_node($1); }
| Q_DURATION                                             { $$ = duration_var(); }
| OPEN_PAREN MINUS duration_exp CLOSE_PAREN              { $$ = new_node1(F_EXP, new_node1(UMINUS, $3)); }
| OPEN_PAREN MINUS duration_exp duration_exp CLOSE_PAREN { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN arith_op duration_exp duration_exp CLOSE_PAREN
  { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
;

rate:
  HASHT                                      { $$ = new_PlNode(TIME_VAR); }
| OPEN_PAREN MUL f_exp HASHT CLOSE_PAREN
  { $$ = new_node1(F_EXP_T, new_node2(MUL, $3, new_PlNode(TIME_VAR))); }
| OPEN_PAREN MUL HASHT f_exp CLOSE_PAREN
  { $$ = new_node1(F_EXP_T, new_node2(MUL, new_PlNode(TIME_VAR), $4)); }
;

duration_def:
  duration_constraint                                   { $$ = new_node1(AND, $1); }
| OPEN_PAREN AND duration_constraint_plus CLOSE_PAREN   { $$ = new_node1(AND, $3); }
;

duration_constraint_plus:
  duration_constraint
| duration_constraint duration_constraint_plus  { $$ = $1; $$->next = $2; }
;

duration_constraint:
  OPEN_PAREN duration_comparison Q_DURATION f_exp CLOSE_PAREN
  { $$ = new_node1(DURATION_CONSTRAINT, new_node2($2, new_PlNode(DURATION_VAR), $4)); }
  /* a constraint under a time specifier is dropped */
| OPEN_PAREN AT_START duration_constraint CLOSE_PAREN  { free_PlNode($3); $$ = new_PlNode(AND); }
| OPEN_PAREN AT_END duration_constraint CLOSE_PAREN    { free_PlNode($3); $$ = new_PlNode(AND); }
;

duration_comparison:
  LE  { $$ = LESS_THAN_OR_EQUAL; }
| GE  { $$ = GREATER_OR_EQUAL; }
| EQ  { $$ = EQUAL; }
;

%%

void ops_pddlerror(const char* msg) {
  report_syntax_error(msg, ops_pddltext, kMessages[sact_err], sact_err_par);
}

void load_ops_file(const char* filename) {
  gbracket_count = 0;
  FILE* fp = open_input_or_die(filename, "operator");
  lineno = 1;
  ops_pddl_set_input(fp);
  gact_filename = filename;
  opserr(DOMDEF_EXPECTED);
  scur_op = nullptr;
  ops_pddlparse();
  fclose(fp);
}

const char* ops_pddl_token_name(int token) {
  switch (token) {
    case 0: return "END";
    case TOK_OPEN_PAREN: return "(";
    case TOK_CLOSE_PAREN: return ")";
    case TOK_DEFINE: return "define";
    case TOK_DOMAIN: return "domain";
    case TOK_REQUIREMENTS: return ":requirements";
    case TOK_TYPES: return ":types";
    case TOK_EITHER: return "either";
    case TOK_CONSTANTS: return ":constants";
    case TOK_PREDICATES: return ":predicates";
    case TOK_FUNCTIONS: return ":functions";
    case TOK_ACTION: return ":action";
    case TOK_DURATIVE_ACTION: return ":durative-action";
    case TOK_PARAMETERS: return ":parameters";
    case TOK_VARS: return ":vars";
    case TOK_PRECONDITION: return ":precondition";
    case TOK_CONDITION: return ":condition";
    case TOK_DURATION: return ":duration";
    case TOK_EFFECT: return ":effect";
    case TOK_DERIVED: return ":derived";
    case TOK_Q_DURATION: return "?duration";
    case TOK_AT_START: return "at start";
    case TOK_AT_END: return "at end";
    case TOK_OVER_ALL: return "over all";
    case TOK_INCREASE: return "increase";
    case TOK_DECREASE: return "decrease";
    case TOK_ASSIGN: return "assign";
    case TOK_SCALE_UP: return "scale-up";
    case TOK_SCALE_DOWN: return "scale-down";
    case TOK_HASHT: return "#t";
    case TOK_GE: return ">=";
    case TOK_LE: return "<=";
    case TOK_GT: return ">";
    case TOK_LT: return "<";
    case TOK_EQ: return "=";
    case TOK_PLUS: return "+";
    case TOK_MINUS: return "-";
    case TOK_MUL: return "*";
    case TOK_DIV: return "/";
    case TOK_AND: return "and";
    case TOK_NOT: return "not";
    case TOK_WHEN: return "when";
    case TOK_IMPLY: return "imply";
    case TOK_OR: return "or";
    case TOK_FORALL: return "forall";
    case TOK_EXISTS: return "exists";
    case TOK_NAME: return "NAME";
    case TOK_VARIABLE: return "VARIABLE";
    case TOK_INTVAL: return "INTVAL";
    case TOK_FLOATVAL: return "FLOATVAL";
    default: return "?";
  }
}
