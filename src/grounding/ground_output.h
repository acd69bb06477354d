// Printers of the integer-encoded records of grounding and of the names of
// ground facts and actions. All output goes to standard output.
#pragma once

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
