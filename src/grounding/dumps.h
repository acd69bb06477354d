// Printers of the grounding records, used by the display levels of the
// grounding stages. All output goes to standard output, without a final line
// feed unless stated.
#pragma once

#include "grounding/records.h"
#include "grounding/dump.h"  // print_NormOperator, print_type_description
#include "pddl/output.h"      // print_Fact, print_Wff, print_Operator

void print_MixedOperator(const MixedOperator* m);
void print_PseudoAction(const PseudoAction* p);
// A ground action over relevant-fact indices.
void print_Action(const Action* a);
