// Stand-ins of the graph services the heuristic uses, until the action graph
// defines them: the bounded expression evaluator, and a window choice that
// accepts the wanted start.
#include <cstdio>

#include "driver/utilities.h"
#include "grounding/connectivity.h"
#include "heuristic/graph_services.h"
#include "model/numeric.h"

// Bound of composite variable cvar over the box given by upper and lower: f true asks for the
// upper bound, false for the lower. Each operator picks the operand bounds that give it. Numbers
// and variables are read straight from the arrays, and an unknown operator gives 0.
float ri_eval_comp_var(int cvar, const float* upper, const float* lower, bool f) {
  const CompositeNumVar& c = gcomp_var[cvar];
  const int a = c.first_op, b = c.second_op;
  switch (c.op) {
    case FIX_NUMBER:
    case VARIABLE_OP: return f ? upper[cvar] : lower[cvar];
    case MUL_OP: return ri_eval_comp_var(a, upper, lower, f) * ri_eval_comp_var(b, upper, lower, f);
    case DIV_OP: {
      // The divisor takes the opposite bound; a zero divisor only prints the warning, and the
      // division still runs.
      float d = ri_eval_comp_var(b, upper, lower, !f);
      if (d == 0.0f) printf("\n\nWARNING: Division by zero in ri_eval_comp_var\n\n");
      return ri_eval_comp_var(a, upper, lower, f) / d;
    }
    // Subtraction flips the bound of the right operand: with a in [2,5] and b in [1,3], the upper
    // bound is 5 - 1 = 4 and the lower is 2 - 3 = -1.
    case MINUS_OP: return ri_eval_comp_var(a, upper, lower, f) - ri_eval_comp_var(b, upper, lower, !f);
    case UMINUS_OP: return -ri_eval_comp_var(a, upper, lower, !f);
    case PLUS_OP: return ri_eval_comp_var(a, upper, lower, f) + ri_eval_comp_var(b, upper, lower, f);
    // Effect operators always combine the upper bounds of both operands, whatever f asks.
    case INCREASE_OP: return ri_eval_comp_var(a, upper, lower, true) + ri_eval_comp_var(b, upper, lower, true);
    case DECREASE_OP: return ri_eval_comp_var(a, upper, lower, true) - ri_eval_comp_var(b, upper, lower, true);
    case SCALE_UP_OP: return ri_eval_comp_var(a, upper, lower, true) * ri_eval_comp_var(b, upper, lower, true);
    case SCALE_DOWN_OP: return ri_eval_comp_var(a, upper, lower, true) / ri_eval_comp_var(b, upper, lower, true);
    case ASSIGN_OP: return ri_eval_comp_var(b, upper, lower, true);
    // A comparison gives 1 when it can hold somewhere in the box: for a < b, the lowest a against
    // the highest b.
    case LESS_THAN_OP:
      return ri_eval_comp_var(a, upper, lower, false) < ri_eval_comp_var(b, upper, lower, true) ? 1.0f : 0.0f;
    case LESS_THAN_OR_EQUAL_OP:
      return ri_eval_comp_var(a, upper, lower, false) <= ri_eval_comp_var(b, upper, lower, true) ? 1.0f : 0.0f;
    case EQUAL_OP:
      // Equality asks that the two ranges overlap, each bound compared strictly.
      return (ri_eval_comp_var(a, upper, lower, true) > ri_eval_comp_var(b, upper, lower, false) &&
              ri_eval_comp_var(a, upper, lower, false) < ri_eval_comp_var(b, upper, lower, true))
                 ? 1.0f
                 : 0.0f;
    case GREATER_THAN_OP:
      return ri_eval_comp_var(a, upper, lower, true) > ri_eval_comp_var(b, upper, lower, false) ? 1.0f : 0.0f;
    case GREATER_OR_EQUAL_OP:
      return ri_eval_comp_var(a, upper, lower, true) >= ri_eval_comp_var(b, upper, lower, false) ? 1.0f : 0.0f;
    default: return 0.0f;
  }
}

// Reports every condition as supported (*unsupported = 0) and returns the wanted start unchanged.
float search_for_pc_intervals(int, int, int* unsupported, float start) {
  *unsupported = 0;
  return start;
}
