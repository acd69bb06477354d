/*
 * Turns grounded facts, action names and numeric expressions into text, either into a caller's
 * buffer through the bounded Text builder or straight to stdout for the tree dumps. Numeric
 * expressions are nodes of gcomp_var linked by index; add_cvar walks them recursively in prefix
 * form, and add_variable resolves variable leaves through gfullnum_initial and the function and
 * constant tables. Action names map an effect-group index to its action through gop_conn before
 * the name and its instantiated arguments are printed. print_ft_name_string and add_cvar share the
 * RvR.print_numeric_values flag, which is set only while one numeric condition is printed.
 */
#include "grounding/names.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "base/fatal.h"
#include "pddl/pddl.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"

char temp_name[NAME_BUF_SIZE];

namespace {

// Bounded text builder over a caller's buffer: appends are cut at the end of
// the buffer, which always stays NUL-terminated.
struct Text {
  char* buf;
  size_t size;
  size_t len;

  Text(char* b, size_t s) : buf(b), size(s), len(0) {
    if (size > 0) buf[0] = '\0';
  }

  __attribute__((format(printf, 2, 3))) void add(const char* fmt, ...) {
    // Once only the terminator fits, further appends are dropped, so len never passes size - 1.
    if (size == 0 || len + 1 >= size) return;
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf + len, size - len, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length it wanted, not what it wrote; with size 8, len 3 and n 10, 10 <
    // 5 fails and len becomes 7, the index of the terminator.
    len = (size_t)n < size - len ? len + (size_t)n : size - 1;
  }
};

// Ends the run through tav_fatal with status 1, reporting the given number as the error's line.
[[noreturn]] void numeric_part_error(int line) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", "TavOutput", line, "\n\nERROR NUMERIC PART\n\n");
}

const char* constant_name(int c) {
  // Out-of-range or null entries print as "?" instead of reading past gconstants.
  return c >= 0 && c < gnum_constants && gconstants[c] != nullptr ? gconstants[c] : "?";
}

// A numeric-variable argument: a constant, or the unbound parameter ~k as xk.
void add_numvar_arg(Text* t, int code) {
  // Negative codes hold a parameter as its bitwise complement: -1 prints x0, -3 prints x2.
  if (code >= 0) t->add("%s", constant_name(code));
  else t->add("x%d", ~code);
}

// Codes outside the name tables print as the empty string.
const char* symbol(int op) { return op >= 0 && op < NUM_OPERATOR_NAMES ? goperator_string[op] : ""; }
const char* code_name(int op) { return op >= 0 && op < NUM_OPERATOR_NAMES ? goperator_table[op] : ""; }

bool valid_node(int c) { return c >= 0 && c < gnum_comp_var; }

void add_cvar(Text* t, int c, int depth);

void add_variable(Text* t, int c) {
  const CompositeNumVar* n = &gcomp_var[c];
  // A variable node's first_op indexes gfullnum_initial; an index outside it prints "(?)".
  const NumVar* v = n->first_op >= 0 && n->first_op < gnum_fullnum_initial ? gfullnum_initial[n->first_op] : nullptr;
  if (v == nullptr) {
    t->add("(?)");
    return;
  }
  // Function codes -1 and -2 mark an equality or inequality between two arguments, written as
  // "(=(a_b)" or "(!=(a_b)".
  if (v->function == -1 || v->function == -2) {
    t->add(v->function == -1 ? "(=(" : "(!=(");
    add_numvar_arg(t, v->args[0]);
    t->add("_");
    add_numvar_arg(t, v->args[1]);
    t->add(")");
  } else {
    t->add("(%s", v->function >= 0 && v->function < gnum_functions ? gfunctions[v->function] : "?");
    const int arity = v->function >= 0 && v->function < gnum_functions ? gfunarity[v->function] : 0;
    // The loop is bounded by MAX_ARITY as well, so an oversized arity cannot read past args.
    for (int i = 0; i < arity && i < MAX_ARITY; i++) {
      t->add("_");
      add_numvar_arg(t, v->args[i]);
    }
    t->add(")");
  }
  // The node's current value is appended only when info_search is above 4 and verbose is set.
  if (RvR.info_search > 4 && RvR.verbose) t->add(" -- %f", gcomp_var_value[c]);
}

// An operator node with its operands, in prefix form: " (sym a b)".
void add_operator(Text* t, int op, int first, int second, int depth) {
  if (op == UMINUS_OP) {
    t->add(" (%s ", symbol(op));
    add_cvar(t, first, depth + 1);
    t->add(")");
  } else if (op == MINIMIZE_OP || op == MAXIMIZE_OP) {
    // Minimize and maximize print without parentheses, as " minimize expr".
    t->add(" %s ", symbol(op));
    add_cvar(t, first, depth + 1);
  } else {
    t->add(" (%s ", symbol(op));
    // A negative operand index means the operand is absent and is skipped.
    if (first >= 0) add_cvar(t, first, depth + 1);
    if (second >= 0) {
      t->add(" ");
      add_cvar(t, second, depth + 1);
    }
    t->add(")");
  }
}

// Appends node c of gcomp_var. The expression graph is acyclic; the depth
// bound only stops a corrupted graph from recursing without end.
void add_cvar(Text* t, int c, int depth) {
  if (!valid_node(c) || depth > 10000) return;
  const CompositeNumVar* n = &gcomp_var[c];
  switch (n->op) {
    case FIX_NUMBER:
      // A folded node keeps its operands: with the numeric values shown it
      // prints as the expression it was (a variable by its name).
      if (RvR.print_numeric_values == 1 && n->first_op >= 1 && n->orig_op == VARIABLE_OP) {
        add_variable(t, c);
      } else if (RvR.print_numeric_values == 1 && n->first_op >= 1 && n->orig_op != 0 && n->orig_op != FIX_NUMBER &&
                 !is_effect_op(n->orig_op) && n->orig_op <= MAXIMIZE_OP) {
        add_operator(t, n->orig_op, n->first_op, n->second_op, depth);
      } else {
        t->add("%f", gcomp_var_value[c]);
      }
      return;
    case VARIABLE_OP:
      add_variable(t, c);
      return;
    case MUL_OP:
    case DIV_OP:
    case MINUS_OP:
    case PLUS_OP:
    case UMINUS_OP:
    case MINIMIZE_OP:
    case MAXIMIZE_OP:
      add_operator(t, n->op, n->first_op, n->second_op, depth);
      return;
    default:
      if (is_comparison_op(n->op)) add_operator(t, n->op, n->first_op, n->second_op, depth);
      else if (is_effect_op(n->op)) numeric_part_error(4294);
      return;  // time variable and unknown codes print nothing
  }
}

void add_fact_words(Text* t, const Fact* f) {
  // Callers pass only facts whose predicate is non-negative, since garity is indexed by it.
  for (int i = 0; i < garity[f->predicate]; i++) {
    if (i > 0) t->add(" ");
    t->add("%s", constant_name(f->args[i]));
  }
}

// The action name of effect group `ef` into `t`; the index of the action it
// names, or -1 for none.
int add_op_name(Text* t, int ef) {
  // -2 names the initial action; every other negative index prints as unreachable.
  if (ef == -2) {
    t->add("INITIAL_ACTION");
    return -1;
  }
  if (ef < 0) {
    t->add("(UNREACHABLE)");
    return -1;
  }
  // Every effect group names its action through `op`, a split part through
  // the group it was split from; group and action indices need not agree.
  int action = ef;
  // Indices below gnum_ef_conn, or below gextended_ef_conn when actions are split, are mapped
  // through action_of_ef_conn; any other index is used as an action index directly.
  if (ef < gnum_ef_conn || (RvR.actions_split && ef < gextended_ef_conn)) action = action_of_ef_conn(ef);
  if (action < 0 || action >= gnum_op_conn || gop_conn[action].action == nullptr) {
    t->add("(UNREACHABLE)");
    return -1;
  }
  const Action* a = gop_conn[action].action;
  // An action with neither a normalized operator nor a pseudo action is printed as the
  // goal-reaching action.
  if (a->norm_operator != nullptr || a->pseudo_action != nullptr) {
    t->add("(%s", a->name);
    for (int i = 0; i < a->num_name_vars && i < MAX_VARS; i++) t->add(" %s", constant_name(a->name_inst_table[i]));
    t->add(")");
  } else {
    t->add("REACH-GOAL");
  }
  return action;
}

}  // namespace

// The action name alone, without the action-index suffix.
char* print_op_plain_name_string(int ef, char* buf, size_t size) {
  Text t(buf, size);
  add_op_name(&t, ef);
  return buf;
}

char* print_op_name_string(int ef, char* buf, size_t size) {
  Text t(buf, size);
  const int action = add_op_name(&t, ef);
  // At info_search above 1 with verbose, the action index follows the name, for example "(move a
  // b)[#12]".
  if (action >= 0 && RvR.info_search > 1 && RvR.verbose) t.add("[#%d]", action);
  return buf;
}

char* print_ft_name_string(int fact, char* buf, size_t size) {
  // Negative fact codes are numeric conditions: fact -7 prints gcomp_var node 7 with folded nodes
  // expanded, and the flag is cleared afterwards so other prints show plain values.
  if (fact < 0) {
    RvR.print_numeric_values = 1;
    print_cvar_string(-fact, buf, size);
    RvR.print_numeric_values = 0;
    return buf;
  }
  Text t(buf, size);
  const Fact* f = &relevant_fact_atom(fact);
  if (f->predicate < 0) {
    t.add("(goal-reached )");  // the pseudo fact of a disjunctive goal
    return buf;
  }
  t.add("(%s ", gpredicates[f->predicate]);
  add_fact_words(&t, f);
  t.add(")");
  // Only the written characters, up to len, are lowercased; the terminator stays.
  for (size_t i = 0; i < t.len; i++) buf[i] = (char)tolower((unsigned char)buf[i]);
  return buf;
}

char* print_noop_name_string(int fact, char* buf, size_t size) {
  Text t(buf, size);
  const Fact* f = &relevant_fact_atom(fact);
  if (f->predicate < 0) {
    t.add("NOOP_GOAL-REACHED()");
    return buf;
  }
  t.add("NOOP_%s(", gpredicates[f->predicate]);
  add_fact_words(&t, f);
  t.add(")");
  return buf;
}

char* print_cvar_string(int c, char* buf, size_t size) {
  Text t(buf, size);
  if (c >= 0) add_cvar(&t, c, 0);
  return buf;
}

char* print_numeric_ft_string(int c, char* buf, const CompositeNumVar* array, size_t size) {
  Text t(buf, size);
  if (c < 0 || array == nullptr) return buf;
  // The effects array also accepts index gnum_comp_var_effects; any other array is bounded by
  // gnum_comp_var.
  const int limit = array == gcomp_var_effects ? gnum_comp_var_effects + 1 : gnum_comp_var;
  if (c >= limit) return buf;
  const CompositeNumVar* n = &array[c];
  if (n->op > MAXIMIZE_OP || n->op < 0) return buf;
  switch (n->op) {
    case FIX_NUMBER:
      t.add("%f", gcomp_var_value[c]);
      return buf;
    case VARIABLE_OP:
      printf("(debug me)");
      return buf;
    case UMINUS_OP:
      t.add("(%s ", symbol(n->op));
      // Operands are indices into gcomp_var, whichever array holds the node itself, so they go
      // through add_cvar.
      add_cvar(&t, n->first_op, 1);
      t.add(")");
      return buf;
    case MINIMIZE_OP:
    case MAXIMIZE_OP:
      t.add("%s ", symbol(n->op));
      add_cvar(&t, n->first_op, 1);
      return buf;
    default:
      t.add("(%s ", symbol(n->op));
      add_cvar(&t, n->first_op, 1);
      if (n->second_op >= 0) {
        t.add(" ");
        add_cvar(&t, n->second_op, 1);
      }
      t.add(")");
      return buf;
  }
}

// Prints node c to stdout in prefix form; each binary node is followed by TRUE or FALSE by whether
// its value exceeds 0.5.
static void print_cvar_tree_at(int c, int level, int depth) {
  if (!valid_node(c) || depth > 10000) return;
  const CompositeNumVar* n = &gcomp_var[c];
  switch (n->op) {
    case UMINUS_OP:
    case MINIMIZE_OP:
    case MAXIMIZE_OP:
      printf("( %s ", code_name(n->op));
      print_cvar_tree_at(n->first_op, level, depth + 1);
      printf(" )");
      return;
    case FIX_NUMBER:
      printf(" %f ", gcomp_var_value[c]);
      return;
    case VARIABLE_OP:
      printf("( ");
      print_NumVar(n->first_op >= 0 && n->first_op < gnum_fullnum_initial ? gfullnum_initial[n->first_op] : nullptr,
                   c, level);
      printf(" )");
      return;
    default:
      break;
  }
  // Effect operators end the run; codes outside the operator range print nothing.
  if (is_effect_op(n->op)) numeric_part_error(684);
  if (n->op > MAXIMIZE_OP || n->op < 0) return;
  printf("( %s ", code_name(n->op));
  print_cvar_tree_at(n->first_op, level, depth + 1);
  printf(" ");
  print_cvar_tree_at(n->second_op, level, depth + 1);
  printf(" )");
  printf(gcomp_var_value[c] > 0.5f ? "   --> TRUE" : " --> FALSE");
}

void print_cvar_tree(int c, int level) { print_cvar_tree_at(c, level, 0); }

void print_numeric_ft(int e) {
  // Accepts e equal to gnum_comp_var_effects, matching print_numeric_ft_string; both operands are
  // printed as gcomp_var trees with level -1.
  if (e < 0 || e > gnum_comp_var_effects || gcomp_var_effects == nullptr) return;
  const CompositeNumVar* n = &gcomp_var_effects[e];
  printf("( %s ", code_name(n->op));
  print_cvar_tree(n->first_op, -1);
  printf(" ");
  print_cvar_tree(n->second_op, -1);
  printf(" )");
}
