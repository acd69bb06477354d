// Printers of the grounding records used by the stage dumps of the -info
// display levels. All output goes to standard output.
#pragma once

#include "grounding/records.h"
#include "grounding/ground_output.h"  // print_Fact, print_Wff, print_Operator

void print_NormOperator(const NormOperator* n);
// A hard operator disjunct under one binding, and a hard template.
void print_MixedOperator(const MixedOperator* m);
void print_PseudoAction(const PseudoAction* p);
// The description of a type: its name, the unary-inertia form or the
// intersection of its component types.
void print_type_description(int t);
