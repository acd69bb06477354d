// Printers of the grounding records used by the stage dumps of the -info
// display levels. All output goes to standard output.
#pragma once

#include "grounding/records.h"

// An atom: NAME(ARGS), =(a b), !=(a b) or GOAL-REACHED; a variable prints
// as x%d. No line feed.
void print_Fact(const Fact* f);
// An encoded formula as an indented tree; `indent` blanks for continuation
// lines. A node kind without a printed form ends the run with status 1.
void print_Wff(const WffNode* w, int indent);
void print_Operator(const Operator* op);
void print_NormOperator(const NormOperator* n);
// The description of a type: its name, the unary-inertia form or the
// intersection of its component types.
void print_type_description(int t);
