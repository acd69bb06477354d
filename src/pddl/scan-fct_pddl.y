%{
// Grammar of PDDL problem files. The parser builds the parse trees of the
// objects, the initial state (facts, numeric values, timed literals), the
// goal and the metric, and leaves them in the reader globals; a syntax error
// ends the process with the file, the line, the offending token and the
// message of the section being read.
#include <cstdio>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"
#include "pddl/reader.h"

// The initial state is a long right-recursive list; the value type is plain
// data, so the stack may be relocated.
#define YYMAXDEPTH 1000000
#define FCT_PDDLSTYPE_IS_TRIVIAL 1
%}

%code requires {
#include "pddl/pddl.h"
}

%code {
int fct_pddllex();
void fct_pddlerror(const char* msg);
extern char* fct_pddltext;

namespace {

// Messages of the error contexts; the problem parser selects codes 0, 2,
// 23, 24 and 25.
const char* const kMessages[] = {
    "'define' expected",
    "'problem' expected",
    "problem name expected",
    "'(' expected",
    "')' expected",
    "additional domain definitions expected",
    "requirements (e.g. ':strips') expected",
    "typed list of <%s> expected",
    "domain extension expected",
    "domain to be extented expected",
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
    "'situation' expected",
    "situation name expected",
    "':domain' expected",
    "this problem needs another domain file",
    "initial facts definition expected",
    "goal definition expected",
    "first order logic expression expected",
};

enum ErrorContext {
  DEFINE_EXPECTED = 0,
  PROBNAME_EXPECTED = 2,
  BADDOMAIN = 23,
  INIFACTS = 24,
  GOALDEF = 25,
};

int sact_err = DEFINE_EXPECTED;
const char* sact_err_par = nullptr;

void fcterr(int code) {
  sact_err = code;
  sact_err_par = nullptr;
}

// A domain reference that names another domain than the one loaded ends the
// run at once, without the parser's "syntax error" line.
void check_domain_name(const char* name) {
  if (gdomain_name != nullptr && strcmp(name, gdomain_name) == 0) return;
  fcterr(BADDOMAIN);
  report_syntax_error(nullptr, fct_pddltext, kMessages[sact_err], sact_err_par);
}

}  // namespace
}

%define api.prefix {fct_pddl}
%define api.token.prefix {TOK_}

%union {
  char string[256];
  char* pstring;
  int ival;
  PlNode* pPlNode;
  TokenList* pTokenList;
  TypedList* pTypedList;
}

%token OPEN_PAREN CLOSE_PAREN DEFINE PROBLEM SITUATION BSITUATION BDOMAIN
%token OBJECTS INIT GOAL METRIC MINIMIZE MAXIMIZE TOTAL_TIME LENGTH SERIAL PARALLEL
%token AT GE LE GT LT EQ PLUS MINUS MUL DIV
%token AND NOT IMPLY OR FORALL EXISTS
%token <string> NAME VARIABLE INTVAL FLOATVAL

%type <pstring> problem_name
%type <ival> comparison arith_op optimization
%type <pTokenList> term_star name_star f_head
%type <pTypedList> typed_list_name typed_list_variable
%type <pPlNode> init_element init_element_plus ground_literal ground_atom number
%type <pPlNode> goal_description goal_description_star atomic_formula
%type <pPlNode> f_exp variable_f_exp const_exp
%type <pPlNode> metric_exp metric_term metric_paren metric_inner

%start problem_file

%%

problem_file:
  %empty
| problem_definition problem_file
;

problem_definition:
  OPEN_PAREN DEFINE { fcterr(PROBNAME_EXPECTED); } problem_name problem_body
  {
    gproblem_name = $4;
    if (gcmd_line.info_level > 0) printf(" problem '%s' defined", gproblem_name);
  }
;

problem_name:
  OPEN_PAREN PROBLEM NAME CLOSE_PAREN  { $$ = copy_Token($3); }
;

/* Sections in any order and number; a metric or length section ends the
   body, only the closing parenthesis may follow it. */
problem_body:
  CLOSE_PAREN
| final_section CLOSE_PAREN
| section problem_body
;

section:
  objects_def
| init_def
| goal_def
| domain_reference
;

final_section:
  metric_def
| length_def
;

domain_reference:
  OPEN_PAREN BDOMAIN NAME { check_domain_name($3); } CLOSE_PAREN
;

objects_def:
  OPEN_PAREN OBJECTS typed_list_name CLOSE_PAREN  { gparse_objects = $3; }
;

/* ---- initial state ----------------------------------------------------- */

init_def:
  OPEN_PAREN INIT { fcterr(INIFACTS); } init_element_plus CLOSE_PAREN
  { gorig_initial_facts = new_node1(AND, $4); }
;

init_element_plus:
  init_element
| init_element init_element_plus  { $$ = $1; $$->next = $2; }
;

/* A parenthesised "=" at the top of the initial state is always a numeric
   value; equality atoms can stand only under "not" or in a timed literal. */
init_element:
  OPEN_PAREN NAME name_star CLOSE_PAREN
  {
    TokenList* head = new_word($2);
    head->next = $3;
    $$ = new_atom_node(head);
  }
| OPEN_PAREN NOT ground_atom CLOSE_PAREN  { $$ = new_node1(NOT, $3); }
| OPEN_PAREN AT number ground_literal CLOSE_PAREN
  {
    $$ = new_node2(TIMED_FACT, $4, $3);
    gnum_tmd_init_fcts++;
  }
| OPEN_PAREN EQ f_head const_exp CLOSE_PAREN
  { $$ = new_node2(EQUAL, new_fn_head_node($3), $4); }
;

ground_literal:
  ground_atom
| OPEN_PAREN NOT ground_atom CLOSE_PAREN  { $$ = new_node1(NOT, $3); }
;

ground_atom:
  OPEN_PAREN NAME name_star CLOSE_PAREN
  {
    TokenList* head = new_word($2);
    head->next = $3;
    $$ = new_atom_node(head);
  }
| OPEN_PAREN EQ name_star CLOSE_PAREN
  {
    TokenList* head = new_word("EQ");
    head->next = $3;
    $$ = new_atom_node(head);
  }
;

name_star:
  %empty          { $$ = nullptr; }
| NAME name_star  { $$ = new_word($1); $$->next = $2; }
;

number:
  INTVAL    { $$ = new_atom_node(new_word($1)); }
| FLOATVAL  { $$ = new_atom_node(new_word($1)); }
;

/* ---- goal ---------------------------------------------------------------- */

goal_def:
  OPEN_PAREN GOAL { fcterr(GOALDEF); } goal_description CLOSE_PAREN
  {
    $4->next = gorig_goal_facts;
    gorig_goal_facts = $4;
  }
;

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

term_star:
  %empty               { $$ = nullptr; }
| NAME term_star       { $$ = new_word($1); $$->next = $2; }
| VARIABLE term_star   { $$ = new_word($1); $$->next = $2; }
;

/* ---- numeric expressions --------------------------------------------- */

/* An expression of a goal comparison. An operation over constants alone
   is a constant expression and stands under a NUM_EXP node; an operation
   with a function term in either operand is an F_EXP, whose constant
   operands stand under NUM_EXP nodes of their own. */
f_exp:
  const_exp       { $$ = new_node1(NUM_EXP, $1); }
| variable_f_exp
;

variable_f_exp:
  f_head                                                { $$ = new_fn_head_node($1); }
| OPEN_PAREN MINUS variable_f_exp CLOSE_PAREN           { $$ = new_node1(F_EXP, new_node1(UMINUS, $3)); }
| OPEN_PAREN MINUS variable_f_exp f_exp CLOSE_PAREN     { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN arith_op variable_f_exp f_exp CLOSE_PAREN  { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
| OPEN_PAREN MINUS const_exp variable_f_exp CLOSE_PAREN
  { $$ = new_node1(F_EXP, new_node2(MINUS, new_node1(NUM_EXP, $3), $4)); }
| OPEN_PAREN arith_op const_exp variable_f_exp CLOSE_PAREN
  { $$ = new_node1(F_EXP, new_node2($2, new_node1(NUM_EXP, $3), $4)); }
;

/* Numbers and arithmetic over numbers only, without F_EXP nodes. */
const_exp:
  number
| OPEN_PAREN MINUS const_exp CLOSE_PAREN            { $$ = new_node1(UMINUS, $3); }
| OPEN_PAREN MINUS const_exp const_exp CLOSE_PAREN  { $$ = new_node2(MINUS, $3, $4); }
| OPEN_PAREN arith_op const_exp const_exp CLOSE_PAREN  { $$ = new_node2($2, $3, $4); }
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

/* ---- metric -------------------------------------------------------------- */

metric_def:
  OPEN_PAREN METRIC optimization metric_exp CLOSE_PAREN
  {
    PlNode* opt = new_node1($3, $4);
    gmetric_exp = new_node1(METRIC, opt);
  }
;

optimization:
  MINIMIZE  { $$ = MINIMIZE; }
| MAXIMIZE  { $$ = MAXIMIZE; }
;

/* A metric expression: a constant one stands under a NUM_EXP node; an
   operation with at least one variable operand is an F_EXP in which a
   constant operand stands bare. */
metric_exp:
  metric_term
| const_exp  { $$ = new_node1(NUM_EXP, $1); }
;

metric_term:
  TOTAL_TIME  { $$ = new_PlNode(TOTAL_TIME); }
| NAME        { $$ = new_fn_head_node(new_word($1)); }
| metric_paren
;

/* The parenthesised forms of a variable metric expression. */
metric_paren:
  OPEN_PAREN NAME term_star CLOSE_PAREN
  {
    TokenList* head = new_word($2);
    head->next = $3;
    $$ = new_fn_head_node(head);
  }
| OPEN_PAREN metric_inner CLOSE_PAREN                       { $$ = $2; }
| OPEN_PAREN MINUS metric_term CLOSE_PAREN                  { $$ = new_node1(F_EXP, new_node1(UMINUS, $3)); }
| OPEN_PAREN MINUS metric_term metric_term CLOSE_PAREN      { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN MINUS const_exp metric_term CLOSE_PAREN        { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN MINUS metric_term const_exp CLOSE_PAREN        { $$ = new_node1(F_EXP, new_node2(MINUS, $3, $4)); }
| OPEN_PAREN arith_op metric_term metric_term CLOSE_PAREN   { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
| OPEN_PAREN arith_op const_exp metric_term CLOSE_PAREN     { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
| OPEN_PAREN arith_op metric_term const_exp CLOSE_PAREN     { $$ = new_node1(F_EXP, new_node2($2, $3, $4)); }
;

/* What a pair of parentheses may wrap: a metric expression other than a
   bare function name (which the function-head form above reads). */
metric_inner:
  TOTAL_TIME    { $$ = new_PlNode(TOTAL_TIME); }
| metric_paren
| const_exp     { $$ = new_node1(NUM_EXP, $1); }
;

/* ---- length ---------------------------------------------------------------- */

length_def:
  OPEN_PAREN LENGTH CLOSE_PAREN
| OPEN_PAREN LENGTH OPEN_PAREN SERIAL INTVAL CLOSE_PAREN CLOSE_PAREN
| OPEN_PAREN LENGTH OPEN_PAREN PARALLEL INTVAL CLOSE_PAREN CLOSE_PAREN
;

/* ---- typed lists ------------------------------------------------------------ */

typed_list_name:
  %empty                              { $$ = nullptr; }
| NAME typed_list_name                { $$ = new_typed_entry($1, nullptr, $2); }
| NAME MINUS NAME typed_list_name     { $$ = new_typed_entry($1, new_word($3), $4); }
;

typed_list_variable:
  %empty                                  { $$ = nullptr; }
| VARIABLE typed_list_variable            { $$ = new_typed_entry($1, nullptr, $2); }
| VARIABLE MINUS NAME typed_list_variable { $$ = new_typed_entry($1, new_word($3), $4); }
;

%%

void fct_pddlerror(const char* msg) {
  report_syntax_error(msg, fct_pddltext, kMessages[sact_err], sact_err_par);
}

void load_fct_file(const char* filename) {
  gbracket_count = 0;
  FILE* fp = open_input_or_die(filename, "fact");
  gact_filename = filename;
  lineno = 1;
  fct_pddl_set_input(fp);
  fcterr(DEFINE_EXPECTED);
  fct_pddlparse();
  fclose(fp);
}

const char* fct_pddl_token_name(int token) {
  switch (token) {
    case 0: return "END";
    case TOK_OPEN_PAREN: return "(";
    case TOK_CLOSE_PAREN: return ")";
    case TOK_DEFINE: return "define";
    case TOK_PROBLEM: return "problem";
    case TOK_SITUATION: return "situation";
    case TOK_BSITUATION: return ":situation";
    case TOK_BDOMAIN: return ":domain";
    case TOK_OBJECTS: return ":objects";
    case TOK_INIT: return ":init";
    case TOK_GOAL: return ":goal";
    case TOK_METRIC: return ":metric";
    case TOK_MINIMIZE: return "minimize";
    case TOK_MAXIMIZE: return "maximize";
    case TOK_TOTAL_TIME: return "total-time";
    case TOK_LENGTH: return ":length";
    case TOK_SERIAL: return ":serial";
    case TOK_PARALLEL: return ":parallel";
    case TOK_AT: return "at";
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
