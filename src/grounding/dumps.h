// Printers of the grounding records, used by the display levels of the
// grounding stages. All output goes to standard output, without a final line
// feed unless stated.
#pragma once

#include "grounding/records.h"

// An atom: NAME(ARG ARG), =(A B), !=(A B) or GOAL-REACHED; a variable
// argument prints as x<number>.
void print_Fact(Fact* f);

// The type of index t: its name, the predicate of an inferred type, or the
// components of an intersected type.
void print_type_description(int t);

// An encoded formula as an indented tree.
void print_Wff(WffNode* w, int indent);

void print_Operator(Operator* o);
void print_NormOperator(NormOperator* n);
void print_MixedOperator(MixedOperator* m);
void print_PseudoAction(PseudoAction* p);
// A ground action over relevant-fact indices.
void print_Action(Action* a);
