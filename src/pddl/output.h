// Printers of the parse-tree records, used by the front-end dumps. All
// output goes to standard output.
#pragma once

#include "pddl/pddl.h"

// A formula, expression or effect as an indented tree; `indent` is the
// number of blanks of the node's continuation lines. A node kind without a
// printed form ends the process with status 1.
void print_PlNode(const PlNode* node, int indent);

// Word lists, `sep` between two lists, `word_sep` between two words.
void print_FactList(const FactList* list, const char* sep, const char* word_sep);

// Parsed operators with their parameters, preconditions and effects.
void print_plops(const PlOperator* list);

// Printers of the integer-encoded records of grounding.
struct Fact;
struct WffNode;
struct Operator;

// An atom: NAME(arg arg), =(a b), !=(a b) or GOAL-REACHED; a constant by its
// name, a variable as x<number>. No line feed.
void print_Fact(const Fact* f);
// An encoded formula as an indented tree, in the layout of print_PlNode.
void print_Wff(const WffNode* w, int indent);
// An encoded operator: parameters, precondition and effects.
void print_Operator(const Operator* op);
// The conditions and the literals of an encoded effect, each part after its
// heading line.
struct Effect;
void print_effect_body(const Effect* e);

// The name of fact `fact`: PREDICATE(CONST CONST); a negative index names a
// numeric comparison and prints its expression tree. No line feed.
void print_ft_name(int fact);

// The name of action `action`: NAME CONST CONST (the artificial goal action
// prints REACH-GOAL). -1 prints the line UNREACHEABLE and -2 the line
// INITIAL_ACTION; no line feed otherwise.
void print_op_name(int action);
