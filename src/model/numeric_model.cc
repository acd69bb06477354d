/*
 * Builds the numeric part of the ground model. Parsed numeric expressions become shared nodes in
 * gcomp_var and numeric effects become entries in gcomp_var_effects; both are found again through
 * their hash tables. The action records refer to them by negated index inside their fact lists,
 * next to the facts. add_composite_vars runs the pass over a range of actions: durations, metric,
 * effects, numeric conditions, then flags, durations and costs. The nodes share the value vectors
 * gcomp_var_value and gcomp_var_value_before and the gis_inertial bit set. Each node's affects
 * list links an operand to the nodes that read it, so the inertial bit can be cleared through all
 * of them.
 */
#include "model/numeric_model.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/relevant.h"
#include "base/bits.h"
#include "model/durations.h"
#include "grounding/names.h"
#include "grounding/plops.h"
#include "model/plans_callbacks.h"
#include "model/prune.h"
#include "pddl/memory.h"
#include "grounding/plans_callbacks.h"

// Scratch copy of gcomp_var_value, filled by apply_numeric_effects_of_efconn before it evaluates
// the end effects. Its storage is grown by grow_value_start and never shrunk.
float* gcomp_var_value_start = nullptr;

namespace {

// Module name passed to the fatal messages and to the allocator together with __LINE__.
const char* kModule = "inst_utils";

// Floats currently allocated for gcomp_var_value_start; compared with gnum_comp_var to decide
// whether to grow.
int value_start_capacity = 0;

// The frame of the internal errors of the numeric model. An internal error
// is a failure of the run.
[[noreturn]] void numeric_error(int site, const char* what) {
  tav_fatal(stdout, 1, "\n\aERROR in file %s:%d ; %s \n\n", kModule, site, what);
}

// Takes a cell from get_IntList and puts it at the head, so a list built by prepend holds its
// items newest first. Returns the new head, which the caller must store back.
IntList* prepend(IntList* list, int item) {
  IntList* cell = get_IntList();
  cell->item = item;
  cell->next = list;
  return cell;
}

// Unlinks the first cell holding `item`.
void unlink_first(IntList** list, int item) {
  // Walks the links rather than the cells, so removing the head needs no special case. An item
  // that is absent leaves the list unchanged, and only the first match goes. The cell is detached
  // before it is freed.
  for (IntList** p = list; *p != nullptr; p = &(*p)->next) {
    if ((*p)->item == item) {
      IntList* cell = *p;
      *p = cell->next;
      cell->next = nullptr;
      free_intlist(cell);
      return;
    }
  }
}

// Removes entry i of a list, the last entry taking its place.
void remove_at(int32_t* list, int32_t* count, int i) {
  // Constant time, but the order is lost. Example: {4, 7, 9} with i = 0 becomes {9, 7} and count
  // 2. i must be below *count.
  list[i] = list[*count - 1];
  (*count)--;
}

// Removes `ef` from the adder list of fact `f`, keeping the list ascending.
void remove_adder(int f, int ef) {
  // Facts outside 0..gnum_ft_conn-1 are ignored. memmove shifts the tail down one slot, so the
  // order is kept: A = {2, 5, 8} without 5 gives {2, 8}. Only the first occurrence goes, and an
  // absent ef changes nothing.
  if (f < 0 || f >= gnum_ft_conn) return;
  FtConn* ft = &gft_conn[f];
  for (int i = 0; i < ft->num_A; i++) {
    if (ft->A[i] != ef) continue;
    memmove(&ft->A[i], &ft->A[i + 1], sizeof(int32_t) * (ft->num_A - i - 1));
    ft->num_A--;
    return;
  }
}

// Maps a parser connective to its effect operator code. -1 means "not a numeric effect", which
// is_numeric_effect_node and index_in_cvars_of_expression test for.
int effect_op_of(int connective) {
  switch (connective) {
    case ASSIGN: return ASSIGN_OP;
    case INCREASE: return INCREASE_OP;
    case DECREASE: return DECREASE_OP;
    case SCALE_UP: return SCALE_UP_OP;
    case SCALE_DOWN: return SCALE_DOWN_OP;
    default: return -1;
  }
}

// Arithmetic, comparisons, MINIMIZE and MAXIMIZE. The last two get only a first operand in
// index_in_cvars_of_expression; -1 means the connective is none of these.
int binary_op_of(int connective) {
  switch (connective) {
    case MUL: return MUL_OP;
    case DIV: return DIV_OP;
    case MINUS: return MINUS_OP;
    case PLUS: return PLUS_OP;
    case LESS_THAN: return LESS_THAN_OP;
    case LESS_THAN_OR_EQUAL: return LESS_THAN_OR_EQUAL_OP;
    case EQUAL: return EQUAL_OP;
    case GREATER_THAN: return GREATER_THAN_OP;
    case GREATER_OR_EQUAL: return GREATER_OR_EQUAL_OP;
    case MINIMIZE: return MINIMIZE_OP;
    case MAXIMIZE: return MAXIMIZE_OP;
    default: return -1;
  }
}

bool is_numeric_effect_node(const PlNode* n) { return n != nullptr && effect_op_of(n->connective) >= 0; }

// nullptr when the action's op index is outside gop_conn.
const Action* action_of(int ef) {
  int op = gef_conn[ef].op;
  if (op < 0 || op >= gnum_op_conn) return nullptr;
  return gop_conn[op].action;
}

// Parameter position of `name` in the operator's typed parameter list, -1.
int param_position(const PlOperator* plop, const char* name) {
  // The position counts every entry of the typed list, named or not, so it matches the index into
  // the action's name_inst_table.
  if (plop == nullptr || name == nullptr) return -1;
  int j = 0;
  for (const TypedList* t = plop->typed_params; t != nullptr; t = t->next, j++)
    if (t->name != nullptr && strcmp(t->name, name) == 0) return j;
  return -1;
}

// Grows only. At least one slot is kept, so the buffer exists even with no nodes. The contents
// need no initialisation because the memcpy in apply_numeric_effects_of_efconn overwrites them
// before any read.
void grow_value_start() {
  if (value_start_capacity >= gnum_comp_var && gcomp_var_value_start != nullptr) return;
  int n = gnum_comp_var > 0 ? gnum_comp_var : 1;
  gcomp_var_value_start =
      static_cast<float*>(tav_realloc(gcomp_var_value_start, n, sizeof(float), kModule, __LINE__));
  value_start_capacity = n;
}

// Appends a finished node at gnum_comp_var with its value in both vectors.
int append_cvar(const CompositeNumVar& node, float value) {
  // Fails the run when the table is full. position is set to the new index, and affects is reset
  // so a copied template carries no operand links. Both value vectors get the value, and the hash
  // entry lets later searches find the node. Callers run resize_num_var_vects afterwards.
  if (gnum_comp_var >= max_num_value) {
    tav_fatal(stdout, 1, "\nNumeric variables exceed num var array. Check allocation.");
  }
  int k = gnum_comp_var;
  gcomp_var[k] = node;
  gcomp_var[k].position = k;
  gcomp_var[k].affects = nullptr;
  gcomp_var_value[k] = value;
  gcomp_var_value_before[k] = value;
  insert_cvar_in_hash(&gcomp_var[k]);
  gnum_comp_var++;
  return k;
}

// The constant node of `value`, made when new.
int constant_node(float value) {
  // Constants are shared by value: a search over the FIX_NUMBER template finds an existing node. A
  // new constant is marked inertial, because no effect ever changes it.
  CompositeNumVar tmp{};
  tmp.op = FIX_NUMBER;
  tmp.first_op = tmp.second_op = -1;
  int k = search_cvar_in_cvars(&tmp, value);
  if (k >= 0) return k;
  k = append_cvar(tmp, value);
  set_bit(gis_inertial, k);
  resize_num_var_vects();
  return k;
}

// The node that conditions and effects of a durative action read for its
// ?duration when the duration's expression is node k: the duration as the
// plan file writes it, rounded to four decimals, so that the numeric state
// follows the written plan. Node k itself keeps its exact value: equal
// expressions are one node, which other actions, conditions, effects and
// the metric may read. A computed expression gets a copy of its top node
// that no other expression shares (it is not entered in the hash table;
// durations with equal expressions share it), a variable a copy that adds
// zero to it, a constant the constant of its rounded value.
int make_duration_read(int k) {
  // The top node is copied by value first: constant_node below may append nodes, and the reference
  // would not survive a move of the array.
  const CompositeNumVar top = gcomp_var[k];  // the array may move below
  const float exact = gcomp_var_value[k];
  const float rounded = round_duration(exact);
  CompositeNumVar read{};
  read.in_goal_or_metric = top.in_goal_or_metric;
  // Example: an exact 2.0 rounds to itself, so a constant duration returns k. A constant 2.34567
  // gets the constant of its rounded value instead.
  switch (top.op) {
    case FIX_NUMBER:
      return rounded == exact ? k : constant_node(rounded);
    case VARIABLE_OP:
      // k + 0 takes k as an operand, so the read node enters k's affects list below and follows
      // every change of the variable.
      read.op = PLUS_OP;
      read.first_op = k;
      read.second_op = constant_node(0.0f);
      break;
    case MUL_OP:
    case DIV_OP:
    case MINUS_OP:
    case UMINUS_OP:
    case PLUS_OP:
      // The copy shares the operands of the top node, not the node itself, so it is a separate
      // node that reads the same inputs.
      read.op = top.op;
      read.first_op = top.first_op;
      read.second_op = top.second_op;
      break;
    default:
      // Any other operator, such as the time variable, is read directly.
      return k;
  }
  if (gnum_comp_var >= max_num_value) {
    tav_fatal(stdout, 1, "\nNumeric variables exceed num var array. Check allocation.");
  }
  const int r = gnum_comp_var++;
  read.position = r;
  // -1 in hash_next keeps the copy out of the hash chains, so searches for the expression still
  // find node k and never the copy.
  read.hash_next = -1;
  gcomp_var[r] = read;
  mark_duration_cvar(r);
  gcomp_var_value[r] = gcomp_var_value_before[r] = rounded;
  // The operands learn about the copy so that sub_affects_list and add_affects_list reach it.
  if (read.first_op >= 0) gcomp_var[read.first_op].affects = prepend(gcomp_var[read.first_op].affects, r);
  if (read.second_op >= 0) gcomp_var[read.second_op].affects = prepend(gcomp_var[read.second_op].affects, r);
  resize_num_var_vects();
  return r;
}

// Walks the effects of a parsed operator: the children of its conjunction,
// or the formula and its following siblings.
template <typename F>
void for_each_effect(const PlNode* effects, F visit) {
  // Under AND the walk starts at the first child. Any other root is visited together with its
  // following siblings.
  if (effects == nullptr) return;
  const PlNode* n = effects->connective == AND ? effects->children : effects;
  for (; n != nullptr; n = n->next) visit(n);
}

}  // namespace

// *count is advanced after the write. Each call reallocates, so n appends cost n reallocations.
void append_to_list(int32_t** list, int32_t* count, int32_t value) {
  // The lists were sized when the graph was built; growing by one keeps every
  // append inside the storage whatever the sizing assumed.
  *list = static_cast<int32_t*>(tav_realloc(*list, *count + 1, sizeof(int32_t), kModule, __LINE__));
  (*list)[(*count)++] = value;
}

// ---------------------------------------------------------------------------
// Conversion of expressions

void create_numvar_from_fn_head(int32_t* out, const PlNode* head, int ef) {
  // Fills out[0] with the function index and out[1..arity] with constant indexes; out needs room
  // for 1 + MAX_ARITY entries. Example: (fuel ?t) with ?t at parameter position 0 and
  // name_inst_table[0] = 3 gives {f, 3}. Without an action (ef < 0, goal or metric) every argument
  // must be an object, or the run fails.
  if (head == nullptr || head->atom == nullptr || head->atom->item == nullptr) {
    tav_fatal(stdout, 1, "\n\nindex_in_cvars_of_expression: shouldnt get here\n");
  }
  const char* fname = head->atom->item;
  int f = position_in_functions_table(fname);
  if (f == -1) tav_fatal(stdout, 1, "\n\nFunction name %s not found in function table\n\n", fname);
  int given = 0;
  for (const TokenList* t = head->atom->next; t != nullptr; t = t->next) given++;
  // Count first: only a term of the declared arity is copied.
  if (given != gfunarity[f] || given > MAX_ARITY) {
    tav_fatal(stdout, 1, "\nfunction %s is declared to have %d (not %d) arguments. check input files\n\n",
              fname, gfunarity[f], given);
  }
  out[0] = f;
  // With an action, a name that is no parameter of the operator is looked up as a constant.
  const PlOperator* plop = ef >= 0 ? gef_conn[ef].plop : nullptr;
  const Action* action = ef >= 0 ? action_of(ef) : nullptr;
  int i = 0;
  for (const TokenList* t = head->atom->next; t != nullptr; t = t->next, i++) {
    const char* name = t->item != nullptr ? t->item : "";
    int c;
    if (ef >= 0) {
      int j = param_position(plop, name);
      if (j >= 0 && j < MAX_VARS && action != nullptr) {
        c = action->name_inst_table[j];
      } else {
        c = get_index_of_constant(const_cast<char*>(name));
      }
    } else {
      c = position_in_constants_table(name);
      if (c == -1) tav_fatal(stdout, 1, "\n\nObject name %s not found in objects table\n\n", name);
    }
    out[1 + i] = c;
  }
}

// Returns an index into gfullnum_initial, not a node. A term not yet known becomes a new variable
// with value 0, added together with its node.
int get_numvar_index_of_fn_head(const PlNode* head, int ef) {
  int32_t term[1 + MAX_ARITY] = {};
  create_numvar_from_fn_head(term, head, ef);
  int found = search_numvar_in_hash_table(term[0], term + 1);
  if (found >= 0) return found;
  NumVar* v = new_NumVar();
  v->function = term[0];
  memcpy(v->args, term + 1, sizeof(int32_t) * gfunarity[term[0]]);
  v->value = 0.0f;
  return add_numvar_with_node(v);
}

// Memoises make_duration_read per duration node, so all actions whose durations are the same
// expression node share one read node. -1 in gduration_read_of marks "not made yet". An
// out-of-range k, including -1, is returned as it is.
int duration_read_node(int k) {
  if (k < 0 || k >= gnum_comp_var) return k;
  if (gduration_read_of.size() <= (size_t)k) gduration_read_of.resize((size_t)k + 1, -1);
  if (gduration_read_of[(size_t)k] < 0) {
    const int r = make_duration_read(k);
    gduration_read_of[(size_t)k] = r;
  }
  return gduration_read_of[(size_t)k];
}

// Returns a gcomp_var index for expressions and a gcomp_var_effects index for effects, or -1 for a
// null node. ef < 0 means a goal or metric context, which marks the nodes in_goal_or_metric.
int index_in_cvars_of_expression(const PlNode* expr, int ef) {
  if (expr == nullptr) return -1;
  CompositeNumVar tmp{};
  tmp.in_goal_or_metric = ef < 0;
  tmp.first_op = tmp.second_op = -1;
  const int c = expr->connective;
  switch (c) {
    // These wrappers add nothing; only their first child is converted.
    case F_EXP:
    case F_EXP_T:
    case METRIC:
      return index_in_cvars_of_expression(expr->children, ef);
    case ATOM:
    case NUM_EXP:
      return constant_node(evaluate_exp(expr));
    case TIME_VAR: {
      // One time-variable node is shared by all uses. Its value starts at 0 and it is not marked
      // inertial.
      tmp.op = TIME_VAR_OP;
      int k = search_cvar_in_cvars(&tmp, 0.0f);
      if (k >= 0) return k;
      k = append_cvar(tmp, 0.0f);
      resize_num_var_vects();
      return k;
    }
    case FN_HEAD: {
      int v = get_numvar_index_of_fn_head(expr, ef);
      // The node of the variable, not the variable index, is returned.
      int k = gfullnum_initial[v]->cvar;
      if (ef < 0) gcomp_var[k].in_goal_or_metric = 1;
      return k;
    }
    case DURATION_VAR: {
      // ?duration exists only inside an action. A missing duration (-1) prints a warning and comes
      // back as -1, because duration_read_node passes it through.
      if (ef < 0) tav_fatal(stdout, 1, "\n\nindex_in_cvars_of_expression: shouldnt get here\n");
      int k = gef_conn[ef].dur_var;
      if (k == -1) printf("\n\nwarning! shouldn't be -1\n");
      return duration_read_node(k);
    }
    case TOTAL_TIME:
      // Node 1 stands for the total time. Clearing its inertial bit also clears every node that
      // reads it, through its affects list.
      sub_affects_list(1, gis_inertial);
      if (ef < 0) gcomp_var[1].in_goal_or_metric = 1;
      return 1;
    default:
      break;
  }

  // The operands are converted first, so nodes are built bottom-up and an operand always has a
  // lower index than the node reading it when the node is new. A node inherits in_goal_or_metric
  // from its operands.
  if (c == UMINUS || binary_op_of(c) >= 0) {
    if (c == UMINUS) {
      tmp.op = UMINUS_OP;
      tmp.first_op = index_in_cvars_of_expression(expr->children, ef);
    } else {
      tmp.op = binary_op_of(c);
      tmp.first_op = index_in_cvars_of_expression(expr->children, ef);
      if (c != MINIMIZE && c != MAXIMIZE) {
        tmp.second_op = index_in_cvars_of_expression(expr->children != nullptr ? expr->children->next : nullptr, ef);
      }
    }
    if ((tmp.first_op >= 0 && gcomp_var[tmp.first_op].in_goal_or_metric) ||
        (tmp.second_op >= 0 && gcomp_var[tmp.second_op].in_goal_or_metric)) {
      tmp.in_goal_or_metric = 1;
    }
    bool unary = tmp.op == UMINUS_OP || tmp.op == MINIMIZE_OP || tmp.op == MAXIMIZE_OP;
    if (tmp.first_op < 0 || (!unary && tmp.second_op < 0)) {
      // An operand that is no expression (an empty node) cannot be evaluated.
      tav_fatal(stdout, 1, "\n\nindex_in_cvars_of_expression: shouldnt get here\n");
    }
    // The value comes from the current values, and the search matches on structure and value. A
    // match is made non-inertial, together with everything that reads it, when one of its operands
    // is no longer inertial.
    float value = eval_comp_var(&tmp, -1, gcomp_var_value);
    int k = search_cvar_in_cvars(&tmp, value);
    if (k >= 0) {
      bool first_dynamic = tmp.first_op >= 0 && !test_bit(gis_inertial, tmp.first_op);
      bool second_dynamic = tmp.second_op >= 0 && !test_bit(gis_inertial, tmp.second_op);
      if (first_dynamic || second_dynamic) sub_affects_list(k, gis_inertial);
      return k;
    }
    // Entering the new node in each operand's affects list is what lets inertia and its removal
    // travel from operands to readers.
    k = append_cvar(tmp, value);
    if (tmp.first_op >= 0) gcomp_var[tmp.first_op].affects = prepend(gcomp_var[tmp.first_op].affects, k);
    if (tmp.second_op >= 0) gcomp_var[tmp.second_op].affects = prepend(gcomp_var[tmp.second_op].affects, k);
    resize_num_var_vects();
    return k;
  }

  // An effect needs both its target and its amount. The target and every node reading it lose
  // their inertial bit, since the effect changes the target.
  if (effect_op_of(c) >= 0) {
    tmp.op = effect_op_of(c);
    tmp.first_op = index_in_cvars_of_expression(expr->children, ef);
    tmp.second_op = index_in_cvars_of_expression(expr->children != nullptr ? expr->children->next : nullptr, ef);
    if (tmp.first_op < 0 || tmp.second_op < 0) {
      tav_fatal(stdout, 1, "\n\nindex_in_cvars_of_expression: shouldnt get here\n");
    }
    if (gcomp_var[tmp.first_op].in_goal_or_metric || gcomp_var[tmp.second_op].in_goal_or_metric) {
      tmp.in_goal_or_metric = 1;
    }
    sub_affects_list(tmp.first_op, gis_inertial);
    int k = search_cvar_in_cvars_effects(&tmp);
    if (k >= 0) return k;
    if (gnum_comp_var_effects + 1 >= max_num_value) {
      tav_fatal(stdout, 1, "\nNumeric variables exceed num var array. Check allocation.");
    }
    // The index is pre-incremented, so effect indexes start at 1. An effect stored negated in a
    // fact list is then never confused with fact 0, and gnum_comp_var_effects is also the last
    // index in use.
    k = ++gnum_comp_var_effects;
    gcomp_var_effects[k] = tmp;
    gcomp_var_effects[k].position = k;
    insert_cvar_in_hash_effects(&gcomp_var_effects[k]);
    resize_num_var_vects();
    return k;
  }

  tav_fatal(stdout, 1, "\n\nindex_in_cvars_of_expression: shouldnt get here\n");
}

// Sets held[k] to 1 for the node of each variable that a top-level numeric effect of a suspected
// action assigns. It does so only when suspected actions are tried.
void mark_vars_changed_by_suspected_groups(uint8_t* held, int num_nodes) {
  if (!RvR.try_suspected_actions) return;
  auto mark_target = [held, num_nodes](const PlNode* effect, int ef) {
    const PlNode* head = effect->children;
    if (head == nullptr || head->connective != FN_HEAD) return;
    int32_t term[1 + MAX_ARITY] = {};
    create_numvar_from_fn_head(term, head, ef);
    // Only a search: a variable that does not exist yet is skipped rather than created. Nodes from
    // num_nodes on are ignored.
    int v = search_numvar_in_hash_table(term[0], term + 1);
    if (v < 0) return;
    int k = gfullnum_initial[v]->cvar;
    if (k >= 0 && k < num_nodes) held[k] = 1;
  };
  for (int ef = gfirst_suspected_ef_conn; ef < gnum_ef_conn; ef++) {
    const PlOperator* plop = gef_conn[ef].plop;
    if (plop == nullptr || plop->effects == nullptr) continue;
    // The effects the modelling converts: top-level numeric effects, alone
    // or under a time specifier.
    for_each_effect(plop->effects, [&](const PlNode* n) {
      if ((n->connective == AT_START || n->connective == AT_END) && is_numeric_effect_node(n->children))
        mark_target(n->children, ef);
      else if (is_numeric_effect_node(n))
        mark_target(n, ef);
    });
  }
}

// ---------------------------------------------------------------------------
// Effects, descriptors, affect closure

void apply_numeric_effects_of_efconn(int ef) {
  // At-start effects are evaluated over gcomp_var_value_before. The other effects are evaluated
  // over a copy of gcomp_var_value taken after them, so all of those read the same snapshot.
  // Positive list entries are facts and are skipped; effect k sits in the list as -k.
  grow_value_start();
  const EfConn* e = &gef_conn[ef];
  if (e->sf != nullptr) {
    for (int i = 0; i < e->sf->num_A_start; i++) {
      int k = -e->sf->A_start[i];
      if (k > 0) eval_comp_var(&gcomp_var_effects[k], k, gcomp_var_value_before);
    }
  }
  memcpy(gcomp_var_value_start, gcomp_var_value, sizeof(float) * gnum_comp_var);
  for (int i = 0; i < e->num_A; i++) {
    int k = -e->A[i];
    if (k > 0) eval_comp_var(&gcomp_var_effects[k], k, gcomp_var_value_start);
  }
}

// Collects into desc->rvals the non-inertial nodes an expression reads. The first operand is
// handled by recursion and the second by the loop. A variable node adds its variable index and
// ends the branch. Example: node n = x + 3, with x a variable node 10 over variable 4 and 3 an
// inertial constant, gives rvals {10, 4}. The run fails once MAX_R_VALS entries are reached, and a
// start of -1 adds nothing.
void search_for_dynamic_vals_in_exp(int n, DescNumEff* desc) {
  auto append = [desc](int v) {
    desc->rvals[desc->num_rvals++] = v;
    if (desc->num_rvals >= MAX_R_VALS) {
      tav_fatal(stdout, 1, "\n\nMax number of Rvals reached; increase max_r_vals\n");
    }
  };
  while (n >= 0) {
    const CompositeNumVar& node = gcomp_var[n];
    if (node.op == VARIABLE_OP) {
      // A variable node reads its variable: its operand is a variable index,
      // not a node, so the walk ends here.
      if (!test_bit(gis_inertial, n)) append(node.first_op);
      return;
    }
    int f = node.first_op;
    if (f != -1 && !test_bit(gis_inertial, f)) {
      append(f);
      // The check against n stops a node that names itself as an operand from recursing forever.
      if (f != n) search_for_dynamic_vals_in_exp(f, desc);
    }
    int s = gcomp_var[n].second_op;
    if (s == -1 || test_bit(gis_inertial, s)) return;
    append(s);
    if (s == n) return;
    n = s;
  }
}

// Counts the numeric effects of the group: the negative entries of A and of the at-start adds. It
// then builds one descriptor each, end effects first and then at-start ones, holding the effect
// index, the target node and the dynamic inputs of the right-hand side. With none, nothing is
// allocated and the counter in RvR is left as it is.
void create_descnumeff_of_efconn(int ef) {
  EfConn* e = &gef_conn[ef];
  int count = 0;
  for (int i = 0; i < e->num_A; i++)
    if (e->A[i] < 0) count++;
  if (e->sf != nullptr)
    for (int i = 0; i < e->sf->num_A_start; i++)
      if (e->sf->A_start[i] < 0) count++;
  e->num_numeric_effects = count;
  if (count == 0) return;
  e->numeric_effects = tav_alloc<DescNumEff>(count, kModule, __LINE__);
  int d = 0;
  auto fill = [&](int entry, bool at_start) {
    DescNumEff* desc = &e->numeric_effects[d++];
    desc->effect = -entry;
    desc->lval = gcomp_var_effects[-entry].first_op;
    desc->is_at_start = at_start;
    search_for_dynamic_vals_in_exp(gcomp_var_effects[-entry].second_op, desc);
  };
  for (int i = 0; i < e->num_A; i++)
    if (e->A[i] < 0) fill(e->A[i], false);
  if (e->sf != nullptr)
    for (int i = 0; i < e->sf->num_A_start; i++)
      if (e->sf->A_start[i] < 0) fill(e->sf->A_start[i], true);
  RvR.num_numeric_effects += count;
}

// Every action, with a CPU-limit check between actions.
void create_descnumeff_of_efconns() {
  for (int i = 0; i < gnum_ef_conn; i++) {
    cpu_limit_poll();
    create_descnumeff_of_efconn(i);
  }
}

// Clears n unconditionally, then descends only into readers whose bit is still set. The walk stops
// at nodes already cleared, which bounds the work on shared readers.
void sub_affects_list(int n, uint32_t* set) {
  clear_bit(set, n);
  for (IntList* l = gcomp_var[n].affects; l != nullptr; l = l->next)
    if (test_bit(set, l->item)) sub_affects_list(l->item, set);
}

// Sets bits without testing them, so a reader shared by several paths is visited once per path.
// The CPU-limit check runs on every call.
void add_affects_list(int n, uint32_t* set) {
  cpu_limit_poll();
  set_bit(set, n);
  for (IntList* l = gcomp_var[n].affects; l != nullptr; l = l->next) add_affects_list(l->item, set);
}

// Puts ef on increased_by and/or decreased_by of each variable its numeric effects target, once
// per variable. The first effect on a variable decides: increase, scale up and assign count as
// increasing; decrease, scale down and assign as decreasing. Increase or decrease by a constant 0,
// and scale by a constant 1, decide nothing. Returns 1 when a target is read by a goal or the
// metric; its node is then prepended to metric_vars once per such effect.
int cvar_modified_by_ef_conn(int ef) {
  EfConn* e = &gef_conn[ef];
  std::vector<uint8_t> classified(gnum_comp_var, 0);
  int recorded[MAX_NUM_EFFECTS_PER_GROUP];
  int num_recorded = 0;
  int result = 0;
  auto visit = [&](int entry) {
    if (entry >= 0) return;
    const CompositeNumVar& eff = gcomp_var_effects[-entry];
    int v = eff.first_op;
    if (gcomp_var[v].in_goal_or_metric) {
      e->metric_vars = prepend(e->metric_vars, v);
      result = 1;
    }
    if (num_recorded >= MAX_NUM_EFFECTS_PER_GROUP) tav_fatal(stdout, 1, "\n Increase MAX_FUNCTIONS");
    recorded[num_recorded++] = v;
    if (classified[v]) return;
    int x = eff.second_op;
    bool constant = x >= 0 && gcomp_var[x].op == FIX_NUMBER;
    float amount = x >= 0 ? gcomp_var_value[x] : 0.0f;
    switch (eff.op) {
      case INCREASE_OP:
      case DECREASE_OP:
        if (constant && amount == 0.0f) return;
        break;
      case SCALE_UP_OP:
      case SCALE_DOWN_OP:
        if (constant && amount == 1.0f) return;
        break;
      default:
        break;
    }
    if (eff.op == INCREASE_OP || eff.op == SCALE_UP_OP || eff.op == ASSIGN_OP)
      gcomp_var[v].increased_by = prepend(gcomp_var[v].increased_by, ef);
    if (eff.op == DECREASE_OP || eff.op == SCALE_DOWN_OP || eff.op == ASSIGN_OP)
      gcomp_var[v].decreased_by = prepend(gcomp_var[v].decreased_by, ef);
    classified[v] = 1;
  };
  for (int i = 0; i < e->num_A; i++) visit(e->A[i]);
  if (e->sf != nullptr)
    for (int i = 0; i < e->sf->num_A_start; i++) visit(e->sf->A_start[i]);
  // Variables whose every effect was such a constant no-op are classified by comparing the current
  // value with the value before, with a tolerance of 1e-6. Example: now 5 and before 5 puts ef on
  // no list, and the variable still counts as classified.
  for (int r = 0; r < num_recorded; r++) {
    int v = recorded[r];
    if (classified[v]) continue;
    float now = gcomp_var_value[v];
    float before = gcomp_var_value_before[v];
    if (fabs((double)now - (double)before) >= 1e-6) {
      if (now < before) gcomp_var[v].decreased_by = prepend(gcomp_var[v].decreased_by, ef);
      else gcomp_var[v].increased_by = prepend(gcomp_var[v].increased_by, ef);
    }
    classified[v] = 1;  // one entry per variable and group
  }
  return result;
}

// For effects whose amount node is inertial with value 0 (increase, decrease) or 1 (scale up,
// scale down), removes ef once from the matching list of the target. An ef that is not on the list
// changes nothing.
void check_cvar_modified_by_ef_conn(int ef) {
  const EfConn* e = &gef_conn[ef];
  auto visit = [ef](int entry) {
    if (entry >= 0) return;
    const CompositeNumVar& eff = gcomp_var_effects[-entry];
    int x = eff.second_op;
    if (x < 0 || !test_bit(gis_inertial, x)) return;
    float amount = gcomp_var_value[x];
    CompositeNumVar& v = gcomp_var[eff.first_op];
    if ((eff.op == INCREASE_OP && amount == 0.0f) || (eff.op == SCALE_UP_OP && amount == 1.0f))
      unlink_first(&v.increased_by, ef);
    else if ((eff.op == DECREASE_OP && amount == 0.0f) || (eff.op == SCALE_DOWN_OP && amount == 1.0f))
      unlink_first(&v.decreased_by, ef);
  };
  for (int i = 0; i < e->num_A; i++) visit(e->A[i]);
  if (e->sf != nullptr)
    for (int i = 0; i < e->sf->num_A_start; i++) visit(e->sf->A_start[i]);
}

namespace {
bool display_warnings() { return RvR.info_search > 0 && RvR.verbose; }
}  // namespace

// The sign of node is ignored, so negated list entries can be passed directly. The result is 1
// when a VARIABLE_OP node of the expression names numvar. Nodes out of range give 0, and so do
// operators not listed, such as the time variable, with a message when warnings are displayed.
int is_var_in_prec_cvar(int numvar, int node) {
  if (numvar < 0) {
    if (display_warnings()) printf("\nWarning : negative var indexes passed to is_var_in_prec_cvar");
    return 0;
  }
  int n = node < 0 ? -node : node;
  if (n >= gnum_comp_var) return 0;
  const CompositeNumVar& c = gcomp_var[n];
  switch (c.op) {
    case FIX_NUMBER:
      return 0;
    case VARIABLE_OP:
      return c.first_op == numvar;
    case UMINUS_OP:
      return is_var_in_prec_cvar(numvar, c.first_op);
    case MUL_OP:
    case DIV_OP:
    case MINUS_OP:
    case PLUS_OP:
    case LESS_THAN_OP:
    case LESS_THAN_OR_EQUAL_OP:
    case EQUAL_OP:
    case GREATER_THAN_OP:
    case GREATER_OR_EQUAL_OP:
      return is_var_in_prec_cvar(numvar, c.first_op) || is_var_in_prec_cvar(numvar, c.second_op);
    default:
      if (display_warnings()) printf("\n\nwrong cvar [%d] : found operator %d \n\n", n, c.op);
      return 0;
  }
}

// The effect index must be 1..gnum_comp_var_effects. The target counts when it is the variable
// node itself or, otherwise, when numvar appears inside it; the amount is searched after that.
int is_var_in_eff_cvar(int numvar, int effect) {
  if (numvar < 0) {
    if (display_warnings()) printf("\nWarning : negative var indexes passed to is_var_in_eff_cvar");
    return 0;
  }
  int k = effect < 0 ? -effect : effect;
  if (k < 1 || k > gnum_comp_var_effects) return 0;
  const CompositeNumVar& e = gcomp_var_effects[k];
  if (!is_effect_op(e.op)) {
    if (display_warnings()) printf("\n\nwrong cvar [%d] : found operator %d \n\n", k, e.op);
    return 0;
  }
  const CompositeNumVar& lhs = gcomp_var[e.first_op];
  if (lhs.op == VARIABLE_OP) {
    if (lhs.first_op == numvar) return 1;
  } else if (is_var_in_prec_cvar(numvar, e.first_op)) {
    return 1;
  }
  return is_var_in_prec_cvar(numvar, e.second_op);
}

void print_compvar_lists() {
  for (int i = 0; i < gnum_comp_var; i++) {
    printf("\n\nComposite Numeric Var %d", i);
    printf("\n-----X affects X-----");
    for (IntList* l = gcomp_var[i].affects; l != nullptr; l = l->next) printf("\n  af: %d", l->item);
    printf("\n-----X increased by X-----");
    for (IntList* l = gcomp_var[i].increased_by; l != nullptr; l = l->next) printf("\n  inc: %d", l->item);
    printf("\n-----X decreased by X-----");
    for (IntList* l = gcomp_var[i].decreased_by; l != nullptr; l = l->next) printf("\n  dec: %d", l->item);
    printf("\n-----X changed by X-----");
    for (IntList* l = gcomp_var[i].changed_by; l != nullptr; l = l->next) printf("\n  ch: %d", l->item);
  }
}

// ---------------------------------------------------------------------------
// Numeric model of the effect groups

namespace {

// How a literal's predicate is looked up: a condition names NOT-p for a
// negated p when the negative conditions were compiled into complement
// predicates; an effect changes p itself; its complement is NOT-p.
enum class Lookup { kCondition, kPlain, kComplement };

// Returns the position in list, not the fact number, of the ground fact of the literal as
// instantiated by the action of op, or -1. Numeric entries (negative) are skipped. Only the
// predicate's arity of arguments is compared, and parameters map through the action's
// name_inst_table. "NOT-p" is built in a 256-byte buffer, and snprintf truncates longer names.
int find_literal_fact(const PlNode* literal, const PlOperator* plop, int op, const int32_t* list, int count,
                      Lookup mode) {
  if (literal == nullptr || (literal->connective != ATOM && literal->connective != NOT)) {
    tav_fatal(stdout, 1, "\n\nget_fct_pos_from_plnode: PlNode is not a boolean fact\n");
  }
  const PlNode* atom = literal;
  if (literal->connective == NOT) {
    atom = literal->children;
    if (atom == nullptr || atom->connective != ATOM) {
      tav_fatal(stdout, 1, "\n\nget_fct_pos_from_plnode: PlNode is not a boolean fact\n");
    }
  }
  if (atom->atom == nullptr || atom->atom->item == nullptr) {
    tav_fatal(stdout, 1, "\n\nget_fct_pos_from_plnode: PlNode is not a boolean fact\n");
  }
  const char* pname = atom->atom->item;
  int pred = -1;
  // A negated condition prefers NOT-p and falls back to p when there is no complement predicate.
  // The complement lookup gives up instead of falling back.
  if ((mode == Lookup::kCondition && literal->connective == NOT) || mode == Lookup::kComplement) {
    char negated[256];
    snprintf(negated, sizeof negated, "NOT-%s", pname);
    for (int p = 0; p < gnum_predicates && pred < 0; p++)
      if (gpredicates[p] != nullptr && strcmp(gpredicates[p], negated) == 0) pred = p;
    if (pred < 0 && mode == Lookup::kComplement) return -1;
  }
  for (int p = 0; p < gnum_predicates && pred < 0; p++)
    if (gpredicates[p] != nullptr && strcmp(gpredicates[p], pname) == 0) pred = p;
  if (pred < 0) tav_fatal(stdout, 1, "\n\nPred name %s not found in params\n\n", pname);

  Fact fact{};
  fact.predicate = pred;
  const Action* action = op >= 0 && op < gnum_op_conn ? gop_conn[op].action : nullptr;
  int i = 0;
  for (const TokenList* t = atom->atom->next; t != nullptr && i < MAX_ARITY; t = t->next, i++) {
    int j = param_position(plop, t->item);
    if (j >= 0 && j < MAX_VARS && action != nullptr) fact.args[i] = action->name_inst_table[j];
    else fact.args[i] = t->item != nullptr ? position_in_constants_table(t->item) : -1;
  }
  int arity = garity[pred];
  for (int x = 0; x < count; x++) {
    if (list[x] < 0) continue;
    const Fact& g = relevant_fact_atom(list[x]);
    if (g.predicate != pred) continue;
    bool same = true;
    for (int a = 0; a < arity && a < MAX_ARITY && same; a++) same = g.args[a] == fact.args[a];
    if (same) return x;
  }
  // An absent complement is normal, so only the other lookups report a missing fact, and only
  // above search display level 1.
  if (mode != Lookup::kComplement && RvR.info_search > 1 && RvR.verbose) {
    printf("\n\nget_fct_pos_from_plnode: Fact not found: (%s", gpredicates[pred]);
    for (int a = 0; a < arity && a < MAX_ARITY; a++)
      printf(" %s", fact.args[a] >= 0 && fact.args[a] < gnum_constants ? gconstants[fact.args[a]] : "?");
    printf(")");
  }
  return -1;
}

}  // namespace

int get_fct_pos_from_plnode(const PlNode* literal, const PlOperator* plop, int op, const int32_t* list,
                            int count) {
  return find_literal_fact(literal, plop, op, list, count, Lookup::kCondition);
}

namespace {

// Fact 0 and indexes out of range never count as dummy. The test is a substring match on the
// predicate name.
bool is_dummy_fact(int f) {
  if (f <= 0 || f >= gnum_relevant_facts) return false;
  int p = grelevant_facts[f].predicate;
  return p >= 0 && p < gnum_predicates && gpredicates[p] != nullptr && strstr(gpredicates[p], "DUMMYPRED") != nullptr;
}

// i is not advanced after a removal, because the last entry moved into slot i must be checked too.
// Example: {d, 3, d} becomes {d, 3} and then {3}.
void drop_dummy_facts(int32_t* list, int32_t* count) {
  for (int i = 0; i < *count;) {
    if (is_dummy_fact(list[i])) remove_at(list, count, i);
    else i++;
  }
}

// Creates the special lists on first use, so a group without durative parts keeps sf null.
SpecialFacts* special_facts_of(int ef) {
  if (gef_conn[ef].sf == nullptr) gef_conn[ef].sf = new_SpecialFacts();
  return gef_conn[ef].sf;
}

// The NOT-p complement of an at-start effect on p changes with p: its add
// (of a delete of p) or its delete (of an add of p) moves to the at-start
// lists too.
void move_complement_to_start(int ef, const PlNode* literal, bool complement_added) {
  // complement_added searches the end adds for NOT-p and moves it to the at-start adds; otherwise
  // the end deletes and the at-start deletes. A missing complement changes nothing.
  EfConn* e = &gef_conn[ef];
  int32_t* list = complement_added ? e->A : e->D;
  int32_t* count = complement_added ? &e->num_A : &e->num_D;
  int pos = find_literal_fact(literal, e->plop, e->op, list, *count, Lookup::kComplement);
  if (pos < 0) return;
  int f = list[pos];
  remove_at(list, count, pos);
  SpecialFacts* sf = special_facts_of(ef);
  if (complement_added) append_to_list(&sf->A_start, &sf->num_A_start, f);
  else append_to_list(&sf->D_start, &sf->num_D_start, f);
}

// The ground lists hold every fact effect as an end effect. An at-start delete or add is moved
// from D or A into the at-start lists of sf. Numeric effects are converted and stored as -k: an
// at-start effect in A_start, any other in A.
void model_effect(int ef, const PlNode* n) {
  EfConn* e = &gef_conn[ef];
  const PlNode* child = n->children;
  if (n->connective == AT_START && child != nullptr) {
    if (child->connective == NOT) {
      // The deleted fact is p itself, also when a NOT-p complement exists.
      int pos = find_literal_fact(child, e->plop, e->op, e->D, e->num_D, Lookup::kPlain);
      if (pos < 0) return;
      int f = e->D[pos];
      remove_at(e->D, &e->num_D, pos);
      SpecialFacts* sf = special_facts_of(ef);
      append_to_list(&sf->D_start, &sf->num_D_start, f);
      move_complement_to_start(ef, child, /*complement_added=*/true);
    } else if (child->connective == ATOM) {
      int pos = get_fct_pos_from_plnode(child, e->plop, e->op, e->A, e->num_A);
      if (pos < 0) return;
      int f = e->A[pos];
      remove_at(e->A, &e->num_A, pos);
      SpecialFacts* sf = special_facts_of(ef);
      append_to_list(&sf->A_start, &sf->num_A_start, f);
      // An at-start add that is also a condition of the action is taken off the fact's adder list.
      if (list_contains(e->PC, e->num_PC, f)) remove_adder(f, ef);
      move_complement_to_start(ef, child, /*complement_added=*/false);
    } else if (is_numeric_effect_node(child)) {
      int k = index_in_cvars_of_expression(child, ef);
      e = &gef_conn[ef];
      SpecialFacts* sf = special_facts_of(ef);
      append_to_list(&sf->A_start, &sf->num_A_start, -k);
    }
    return;
  }
  if (n->connective == AT_END && child != nullptr) {
    if (child->connective == ATOM) {
      int pos = get_fct_pos_from_plnode(child, e->plop, e->op, e->A, e->num_A);
      if (pos < 0) return;
      int f = e->A[pos];
      const SpecialFacts* sf = e->sf;
      // An at-end add stays in A but leaves the fact's adder list when any condition list of the
      // action requires the fact. Nothing else is done for at-end adds.
      bool required = list_contains(e->PC, e->num_PC, f) ||
                      (sf != nullptr && (list_contains(sf->PC_overall, sf->num_PC_overall, f) ||
                                         list_contains(sf->PC_end, sf->num_PC_end, f)));
      if (required) remove_adder(f, ef);
    } else if (is_numeric_effect_node(child)) {
      int k = index_in_cvars_of_expression(child, ef);
      e = &gef_conn[ef];
      append_to_list(&e->A, &e->num_A, -k);
    }
    return;
  }
  if (is_numeric_effect_node(n)) {
    int k = index_in_cvars_of_expression(n, ef);
    e = &gef_conn[ef];
    append_to_list(&e->A, &e->num_A, -k);
  }
}

}  // namespace

// Works on the half-open range [from, to). Dummy facts are dropped before any effect is modelled,
// and groups with no effects or an empty conjunction are skipped.
void add_effects_to_comp_vars(int from, int to) {
  for (int ef = from; ef < to; ef++) {
    cpu_limit_poll();
    EfConn* e = &gef_conn[ef];
    drop_dummy_facts(e->A, &e->num_A);
    drop_dummy_facts(e->D, &e->num_D);
    if (e->plop == nullptr || e->plop->effects == nullptr) continue;
    if (e->plop->effects->connective == AND && e->plop->effects->children == nullptr) continue;
    for_each_effect(e->plop->effects, [ef](const PlNode* n) { model_effect(ef, n); });
  }
}

// Durative conditions are added first. Each numeric condition then becomes a node stored negated
// in PC, PC_overall or PC_end according to its time specifier. A node that is no BIN_COMP is
// warned about and converted as it stands.
void add_preconds_to_comp_vars(int from, int to) {
  for (int ef = from; ef < to; ef++) {
    cpu_limit_poll();
    add_durative_preconditions(ef);
    const Action* a = action_of(ef);
    if (a == nullptr) continue;
    for (const PlNode* n = numeric_preconds_of_action(a); n != nullptr; n = n->next) {
      const PlNode* comparison = n;
      if (n->connective == BIN_COMP) comparison = n->children;
      else printf("\n\nWarning: found boolean precondition in \"numeric\" PlNode");
      int k = index_in_cvars_of_expression(comparison, ef);
      EfConn* e = &gef_conn[ef];
      if (n->time_spec == TIME_OVER_ALL) {
        SpecialFacts* sf = special_facts_of(ef);
        append_to_list(&sf->PC_overall, &sf->num_PC_overall, -k);
      } else if (n->time_spec == TIME_AT_END) {
        SpecialFacts* sf = special_facts_of(ef);
        append_to_list(&sf->PC_end, &sf->num_PC_end, -k);
      } else {
        append_to_list(&e->PC, &e->num_PC, -k);
      }
    }
  }
}

void add_cond_effects_to_comp_vars() {
  // Conditional effects are refused when the domain is read, so there is
  // none to model.
  if (gnum_condef_conn > 0) numeric_error(__LINE__, "ERRORE PARTE NUMERICA \n");
}

namespace {
// precs also sets the action's numeric-condition flag and the global one. The numeric-action bit
// set is touched only when it exists.
void mark_numeric(int ef, bool precs) {
  EfConn* e = &gef_conn[ef];
  e->is_numeric = 1;
  if (precs) {
    e->has_numeric_precs = 1;
    RvR.numeric_actions = 1;
  }
  if (RvR.bit_vect_numeric_actions != nullptr) set_bit(RvR.bit_vect_numeric_actions, ef);
}

bool has_negative(const int32_t* list, int n) {
  for (int i = 0; i < n; i++)
    if (list[i] < 0) return true;
  return false;
}
}  // namespace

// The first test that matches decides the call, in this order: start conditions, end effects, then
// over-all or end conditions, then at-start effects.
void set_numeric_flag(int from, int to) {
  for (int ef = from; ef < to; ef++) {
    cpu_limit_poll();
    const EfConn* e = &gef_conn[ef];
    if (has_negative(e->PC, e->num_PC)) {
      mark_numeric(ef, true);
    } else if (has_negative(e->A, e->num_A)) {
      mark_numeric(ef, false);
    } else if (e->sf != nullptr) {
      if (has_negative(e->sf->PC_overall, e->sf->num_PC_overall) || has_negative(e->sf->PC_end, e->sf->num_PC_end))
        mark_numeric(ef, true);
      else if (has_negative(e->sf->A_start, e->sf->num_A_start))
        mark_numeric(ef, false);
    }
  }
}

// The order matters: durations and the metric are converted before the effects and conditions, and
// the flags, durations and costs come last, once every node exists.
void add_composite_vars(int from, int to) {
  // Effects live in their own array; an effect code among the expression
  // nodes means the model is corrupt.
  for (int i = 0; i < gnum_comp_var; i++)
    if (is_effect_op(gcomp_var[i].op)) numeric_error(__LINE__, "ERRORE PARTE NUMERICA \n");

  // One operator with a duration makes the whole problem durative; only then are duration nodes
  // made.
  for (const PlOperator* o = gloaded_pl2ops; o != nullptr; o = o->next)
    if (o->duration != nullptr) RvR.durative_actions = 1;
  if (RvR.durative_actions) {
    for (int ef = from; ef < to; ef++) {
      cpu_limit_poll();
      const PlOperator* plop = gef_conn[ef].plop;
      if (plop != nullptr && plop->duration != nullptr) {
        int k = index_in_cvars_of_expression(duration_rhs_of(ef), ef);
        gef_conn[ef].dur_var = k;
        gef_conn[ef].has_duration = 1;
      } else {
        gef_conn[ef].has_duration = 0;
      }
    }
  }

  goptimization_exp = index_in_cvars_of_expression(gmetric_exp, -1);
  if (goptimization_exp == -1) {
    RvR.has_metric = 0;
  } else {
    RvR.has_metric = 1;
    const PlNode* direction = gmetric_exp != nullptr ? gmetric_exp->children : nullptr;
    const PlNode* expr = direction != nullptr ? direction->children : nullptr;
    // True only when the expression under the direction is total-time alone.
    RvR.metric_is_total_time = expr != nullptr && expr->connective == TOTAL_TIME && expr->next == nullptr;
  }
  if (gmetric_exp != nullptr && gmetric_exp->children != nullptr && gmetric_exp->children->connective == MAXIMIZE)
    RvR.maximize = 1;

  add_effects_to_comp_vars(from, to);
  add_preconds_to_comp_vars(from, to);
  add_cond_effects_to_comp_vars();

  // Words of one bit per node, always one more than n/32: 40 nodes give 2 words, and 64 give 3.
  gnum_block_compvar = gnum_comp_var / 32 + 1;
  bool set_here = false;
  // 1 when there are numeric effects. Otherwise 2 when there are more than 3 expression nodes. In
  // either case the numeric-action bit set is allocated if it is still missing.
  if (gnum_comp_var_effects > 0) {
    RvR.numeric_problem = 1;
    set_here = true;
  } else if (gnum_comp_var > 3) {
    RvR.numeric_problem = 2;
    set_here = true;
  }
  if (set_here && RvR.bit_vect_numeric_actions == nullptr) {
    RvR.bit_vect_numeric_actions = alloc_ef_set();
  }

  set_numeric_flag(from, to);
  calc_duration_of_actions(from, to);
  calc_cost_of_actions(from, to);
  calc_cost_of_cond_actions();

  // Display level 122 dumps the action records and their numeric parts.
  if (gcmd_line.info_level == 122) {
    print_efconn();
    print_numeric_effect();
    print_cond_efconn();
    print_numeric_cond_effect();
  }
}

// Each goal comparison is converted in goal context (ef = -1), which marks its nodes, and stored
// negated among the goal facts. Capacity is MAX_STATE entries.
void make_numgoal_state(const PlNode* list) {
  for (const PlNode* n = list; n != nullptr; n = n->next) {
    int k = index_in_cvars_of_expression(n, -1);
    if (ggoal_state.num_facts >= MAX_STATE) {
      tav_capacity_exceeded("for the goal state", "MAX_STATE");
    }
    ggoal_state.facts[ggoal_state.num_facts++] = -k;
  }
  gnum_block_compvar = gnum_comp_var / 32 + 1;
}

// Enters the suspected actions [gfirst_suspected_ef_conn, gnum_ef_conn) in the per-fact lists,
// then models their numeric part and propagates the inertias. enter ignores negative entries, so
// numeric conditions and effects stay out of the fact lists.
void add_suspected_ef_conns_effects() {
  auto enter = [](int f, int ef, int32_t* FtConn::*list_field, int32_t FtConn::*count_field) {
    if (f < 0 || f >= gnum_ft_conn) return;
    FtConn* ft = &gft_conn[f];
    append_to_list(&(ft->*list_field), &(ft->*count_field), ef);
  };
  auto in = [](const int32_t* list, int n, int f) { return list_contains(list, n, f); };
  for (int ef = gfirst_suspected_ef_conn; ef < gnum_ef_conn; ef++) {
    const EfConn e = gef_conn[ef];
    const SpecialFacts* sf = e.sf;
    const int32_t* ov = sf != nullptr ? sf->PC_overall : nullptr;
    int nov = sf != nullptr ? sf->num_PC_overall : 0;
    const int32_t* end = sf != nullptr ? sf->PC_end : nullptr;
    int nend = sf != nullptr ? sf->num_PC_end : 0;
    for (int i = 0; i < e.num_PC; i++) enter(e.PC[i], ef, &FtConn::PC, &FtConn::num_PC);
    for (int i = 0; i < nov; i++) enter(ov[i], ef, &FtConn::PC, &FtConn::num_PC);
    for (int i = 0; i < nend; i++) enter(end[i], ef, &FtConn::PC, &FtConn::num_PC);
    for (int i = 0; i < e.num_D; i++) enter(e.D[i], ef, &FtConn::D, &FtConn::num_D);
    if (sf != nullptr)
      for (int i = 0; i < sf->num_D_start; i++) enter(sf->D_start[i], ef, &FtConn::D, &FtConn::num_D);
    if (sf != nullptr) {
      for (int i = 0; i < sf->num_A_start; i++) {
        int f = sf->A_start[i];
        // An at-start add is listed as an adder only when no start or over-all condition already
        // requires the fact.
        if (!in(e.PC, e.num_PC, f) && !in(ov, nov, f)) enter(f, ef, &FtConn::A, &FtConn::num_A);
      }
    }
    for (int i = 0; i < e.num_A; i++) {
      int f = e.A[i];
      // With PDDL2 constructs an end add is dropped when an over-all or end condition requires it;
      // otherwise when a start condition does.
      bool required = RvR.pddl2_constructs ? (in(ov, nov, f) || in(end, nend, f)) : in(e.PC, e.num_PC, f);
      if (!required) enter(f, ef, &FtConn::A, &FtConn::num_A);
    }
  }
  add_composite_vars(gfirst_suspected_ef_conn, gnum_ef_conn);
  propagate_inertias();
}
