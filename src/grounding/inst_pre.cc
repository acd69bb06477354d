/*
 * Turns the parsed domain and problem into integer structures and derives inertia information from
 * them. collect_all_strings fills the symbol tables and frees the parse lists.
 * create_integer_representation then encodes initial facts, numeric values, goal, timed literals,
 * operators and derived rules, coding each variable as ~i for its index i in the lvar_names scope.
 * While rule bodies are encoded, rules_precs records which predicates each rule reads;
 * check_for_recursive_rules consumes and frees it. do_inertia_preprocessing_step_1 then marks
 * predicates ever added or deleted, groups initial facts by predicate and turns static unary
 * predicates into types.
 */
#include "grounding/inst_pre.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "base/bits.h"
#include "grounding/numeric.h"
#include "pddl/memory.h"
#include "grounding/ground_output.h"
#include "pddl/output.h"

// Ground initial facts with duplicates removed, grown through make_room.
GrowTable<Fact> gfull_initial;
int gnum_full_initial = 0;
WffNode* ggoal = nullptr;
// Timed initial literals unlinked from the initial state, newest first.
PlNode* timed_nodes = nullptr;
// Encoded timed literals chained through next, in timed_nodes order.
WffNode* timed_wff = nullptr;
int gnum_timed_initial = 0;
Operator* goperators[MAX_OPERATORS];
int gnum_operators = 0;
Operator* gderivedpred[MAX_DERIVED_PREDICATES];
// One bit row per stored derived rule: bit p is set when predicate p appears as an atom in the
// rule's body. Row i belongs to gderivedpred[i].
uint32_t** rules_precs = nullptr;
// make_Wff records atoms into rules_precs only while this is set.
bool save_rule_precond = false;
int rule_num = 0;

// Per predicate: whether some action effect, rule effect or timed literal adds it; gis_deleted is
// the same for deletes.
bool gis_added[MAX_PREDICATES];
bool gis_deleted[MAX_PREDICATES];
// Per predicate, its initial facts; the arrays have ginitial_predicate_room slots.
Fact** ginitial_predicate = nullptr;
int* gnum_initial_predicate = nullptr;
int ginitial_predicate_room = 0;
// Initial facts of non-static predicates, newest first.
Facts* ginitial = nullptr;
int gnum_initial = 0;
// Indexed by predicate, it gives the inferred type of a static unary predicate, or -1 otherwise.
// gpredicate_to_type maps back from type to predicate.
int gtype_to_predicate[MAX_PREDICATES];
int gpredicate_to_type[MAX_TYPES];

namespace {

const char* kModule = "inst_pre";

// Rows of rules_precs, so that no rule writes past the matrix.
int rules_precs_rows = 0;

const char* or_null(const char* s) { return s != nullptr ? s : "(null)"; }

// First and second word of a word list (NULL when missing).
const char* word(const TokenList* t, int i) {
  // Returns the entry at position i of the list.
  for (; t != nullptr && i > 0; i--) t = t->next;
  return t != nullptr ? t->item : nullptr;
}

// ---- collect_all_strings ----------------------------------------------------

void collect_arg_types(const TokenList* types, int owner, bool function) {
  // Registers the argument types of one predicate or function in declaration order.
  for (const TokenList* t = types; t != nullptr; t = t->next) {
    if (function) {
      add_function_arg_type(owner, t->item);
    } else {
      add_predicate_arg_type(owner, t->item);
    }
  }
}

// ---- make_Fact ------------------------------------------------------------------

// Index of the variable `name` among the first num_vars entries in scope,
// the innermost declaration first; -1 when it is not in scope.
int variable_in_scope(const char* name, int num_vars) {
  // Scanning from the highest index makes the latest declaration of a repeated name win.
  for (int h = num_vars - 1; h >= 0; h--) {
    // The pointer test matches without a string compare when the scope holds the very same string.
    if (lvar_names[h] == name || (lvar_names[h] != nullptr && strcmp(lvar_names[h], name) == 0)) {
      return h;
    }
  }
  return -1;
}

// Puts `node` in front of a doubly linked child list.
void push_front(WffNode** head, WffNode* node) {
  // Repeated pushes reverse the order of insertion.
  node->prev = nullptr;
  node->next = *head;
  if (*head != nullptr) (*head)->prev = node;
  *head = node;
}

// Encodes the parameters (name, type) of a parsed operator or rule into
// `op` and into the variables in scope. False (with the warning printed)
// when a parameter type is unknown or empty: the operator is then dropped.
bool encode_parameters(Operator* op, const PlOperator* parsed) {
  for (const FactList* p = parsed->params; p != nullptr; p = p->next) {
    const char* name = word(p->item, 0);
    const char* type_name = word(p->item, 1);
    int t = position_in_types_table(type_name);
    if (t == -1) {
      printf("\nwarning: parameter %s of op %s has unknown or empty type %s. skipping op",
             or_null(name), or_null(op->name), or_null(type_name));
      return false;
    }
    if (op->num_vars == MAX_VARS) {
      tav_fatal(stdout, 1, "\ntoo many parameters! increase MAX_VARS (currently %d)\n\n", MAX_VARS);
    }
    // A repeated name only warns. Both entries are kept, and lookups find the later one.
    for (int j = 0; j < op->num_vars; j++) {
      if (op->var_names[j] != nullptr && name != nullptr && strcmp(op->var_names[j], name) == 0) {
        printf("\nwarning: operator %s parameter %s overwrites previous declaration\n\n",
               or_null(op->name), name);
      }
    }
    op->var_names[op->num_vars] = copy_name(name, kModule, 1);
    op->var_types[op->num_vars] = t;
    op->num_vars++;
  }
  // Publishes the parameters as variables 0 to num_vars-1, so the precondition and effects can
  // refer to them. The scope entries point at the operator's own name strings.
  for (int i = 0; i < op->num_vars; i++) {
    lvar_names[i] = op->var_names[i];
    lvar_types[i] = op->var_types[i];
  }
  return true;
}

// Encodes the effect conjunction of a parsed operator or rule; each new
// effect goes in front, so the list runs in reverse file order.
void encode_effects(Operator* op, const PlNode* effects) {
  if (effects == nullptr) return;
  // A non-AND effect is a single effect, and the loop breaks after it.
  const PlNode* first = effects->connective == AND ? effects->children : effects;
  for (const PlNode* e = first; e != nullptr; e = e->next) {
    Effect* ef = make_effect(e, op->num_vars);
    // A skipped effect comes back as null and leaves the list unchanged.
    if (ef != nullptr) {
      ef->prev = nullptr;
      ef->next = op->effects;
      if (op->effects != nullptr) op->effects->prev = ef;
      op->effects = ef;
    }
    if (effects->connective != AND) break;
  }
}

// Releases an operator dropped during its encoding (parameters included).
void drop_operator(Operator* op) {
  for (int i = 0; i < op->num_vars; i++) free(op->var_names[i]);
  free_Operator(op);
}

// ---- Numeric initial values -------------------------------------------------

void add_internal_numvar(int function) {
  NumVar* v = new_NumVar();
  v->function = function;
  v->defined = 1;
  add_numvar_with_node(v);
}

// ---- Dumps ------------------------------------------------------------------------

void print_integer_encoding() {
  printf("\n\nfirst step initial state is:");
  for (int i = 0; i < gnum_full_initial; i++) {
    printf("\n");
    print_Fact(&gfull_initial[i]);
  }
  printf("\n\nnumeric variables:");
  for (int i = 0; i < gnum_fullnum_initial; i++) {
    printf("\n");
    print_NumVar(gfullnum_initial[i], i, -1);
  }
  printf("\n\nfirst step operators are:");
  for (int i = 0; i < gnum_operators; i++) print_Operator(goperators[i]);
  printf("\n\n");
  printf("\n\nfirst step goal is:\n");
  print_Wff(ggoal, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Symbol tables

void collect_all_strings() {
  // Each constant is entered with its type. An unknown type is created, a repeated constant reuses
  // its index, and add_type_member records the membership.
  for (const FactList* l = gorig_constant_list; l != nullptr; l = l->next) {
    cpu_limit_poll();
    const char* c_name = word(l->item, 0);
    const char* t_name = word(l->item, 1);
    int t = position_in_types_table(t_name);
    if (t == -1) t = add_type(t_name);
    int c = position_in_constants_table(c_name);
    if (c == -1) c = add_constant(c_name);
    add_type_member(t, c);
  }
  // The dummy predicate is registered before the declared ones, as are the internal functions
  // before the declared functions.
  add_dummy_predicate();
  for (const FactList* l = gpredicates_and_types; l != nullptr; l = l->next) {
    int p = add_predicate(word(l->item, 0));
    collect_arg_types(l->item != nullptr ? l->item->next : nullptr, p, false);
  }
  add_internal_functions();
  for (const FactList* l = gfunctions_and_types; l != nullptr; l = l->next) {
    int f = add_function(word(l->item, 0));
    collect_arg_types(l->item != nullptr ? l->item->next : nullptr, f, true);
  }
  // The parse lists are freed and cleared, so the tables are built from them only once.
  free_FactList(gorig_constant_list);
  free_FactList(gpredicates_and_types);
  free_FactList(gfunctions_and_types);
  gorig_constant_list = nullptr;
  gpredicates_and_types = nullptr;
  gfunctions_and_types = nullptr;
}

// ---------------------------------------------------------------------------
// Encoders

void make_Fact(Fact* fact, const PlNode* atom, int num_vars) {
  // Encodes one parsed atom: its predicate index (FACT_EQ for "EQ"), then each argument as a
  // constant index or as ~h for variable h of the scope. Undeclared names, type mismatches and
  // wrong argument counts end the run.
  if (atom == nullptr || atom->atom == nullptr) {
    tav_fatal(stdout, 1, "\nillegal (empty) atom used in domain. check input files\n");
  }
  const char* pred_word = atom->atom->item;
  int p;
  if (pred_word != nullptr && strcmp(pred_word, "EQ") == 0) {
    p = FACT_EQ;
  } else {
    p = position_in_predicates_table(pred_word);
    if (p == -1) {
      tav_fatal(stdout, 1, "\nundeclared predicate %s used in domain definition\n\n",
                or_null(pred_word));
    }
  }
  fact->predicate = p;
  // Arguments beyond what the predicate allows are looked up but neither
  // type-checked nor stored; the count check below refuses the atom.
  int allowed = p < 0 ? 2 : garity[p];
  int i = 0;
  for (const TokenList* t = atom->atom->next; t != nullptr; t = t->next, i++) {
    const char* w = t->item != nullptr ? t->item : "";
    int code;
    if (w[0] == '?') {
      int h = variable_in_scope(w, num_vars);
      if (h == -1) {
        tav_fatal(stdout, 1, "\nundeclared variable %s in literal %s. check input files\n\n", w,
                  or_null(pred_word));
      }
      if (p >= 0 && i < allowed) {
        int declared = gpredicates_args_type[p][i];
        // A variable fits when its type equals the declared argument type or is a subtype of it.
        if (lvar_types[h] != declared && !is_subtype(lvar_types[h], declared)) {
          tav_fatal(stdout, 1, "\ntype of var %s does not match type of arg %d of predicate %s\n\n",
                    w, i, gpredicates[p]);
        }
      }
      // Variable h is stored as ~h, so h = 2 becomes -3, apart from constant indices, which start
      // at 0.
      code = ~h;
    } else {
      int c = position_in_constants_table(w);
      if (c == -1) {
        tav_fatal(stdout, 1, "\nunknown constant %s in literal %s. check input files\n\n", w,
                  or_null(pred_word));
      }
      // A constant fits when it is a member of the declared argument type.
      if (p >= 0 && i < allowed && !gis_member[c][gpredicates_args_type[p][i]]) {
        tav_fatal(stdout, 1, "\ntype mismatch: constant %s as arg %d of %s. check input files\n\n", w,
                  i, gpredicates[p]);
      }
      code = c;
    }
    // i still counts every argument given, stored or not, so the count check below sees the true
    // number.
    if (i < allowed && i < MAX_ARITY) fact->args[i] = code;
  }
  if (p == FACT_EQ) {
    if (i != 2) {
      tav_fatal(stdout, 1, "\nfound eq - predicate with %d arguments. check input files\n\n", i);
    }
  } else if (i != garity[p]) {
    tav_fatal(stdout, 1,
              "\npredicate %s is declared to have %d (not %d) arguments. check input files\n\n",
              gpredicates[p], garity[p], i);
  }
  fact->time_spec = atom->time_spec;
}

// Builds a WffNode tree from a parsed formula with num_vars variables in scope. Child lists come
// out reversed, and empty conjunctions and disjunctions become constants. Each quantifier adds one
// variable, at index num_vars, for its body only.
WffNode* make_Wff(const PlNode* p, int num_vars) {
  if (p == nullptr) return nullptr;
  WffNode* w = new_WffNode(p->connective);
  w->time_spec = p->time_spec;
  switch (p->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
      break;
    case ATOM:
      w->fact = new_Fact();
      make_Fact(w->fact, p, num_vars);
      // While a rule is encoded, each body atom sets its predicate's bit in the rule's row;
      // equality atoms are skipped.
      if (save_rule_precond && w->fact->predicate >= 0 && rule_num < rules_precs_rows) {
        set_bit(rules_precs[rule_num], w->fact->predicate);
      }
      break;
    case NOT:
      w->son = make_Wff(p->children, num_vars);
      break;
    case AND:
    case OR:
      if (p->children == nullptr) {
        // An empty AND is true and an empty OR is false.
        w->connective = p->connective == AND ? CONST_TRUE : CONST_FALSE;
        break;
      }
      for (const PlNode* c = p->children; c != nullptr; c = c->next) {
        push_front(&w->children, make_Wff(c, num_vars));
      }
      break;
    case ALL:
    case EX: {
      const char* name = word(p->atom, 0);
      const char* type_name = word(p->atom, 1);
      for (int h = 0; h < num_vars; h++) {
        if (name != nullptr && lvar_names[h] != nullptr && strcmp(lvar_names[h], name) == 0) {
          printf("\nwarning: var quantification of %s overwrites previous declaration\n\n", name);
        }
      }
      int t = position_in_types_table(type_name);
      if (t == -1) {
        printf("\nwarning: quantified var %s has unknown or empty type %s. simplifying.\n\n",
               or_null(name), or_null(type_name));
        // A quantifier over an unknown or empty type collapses: forall becomes true and exists
        // becomes false.
        w->connective = p->connective == ALL ? CONST_TRUE : CONST_FALSE;
        break;
      }
      check_vars_capacity(num_vars + 1);
      // The bound variable takes the next free index. Its scope slot is reused by later
      // quantifiers at the same depth.
      w->var = num_vars;
      w->var_type = t;
      w->var_name = copy_name(name, kModule, 2);
      lvar_names[num_vars] = w->var_name;
      lvar_types[num_vars] = t;
      w->son = make_Wff(p->children, num_vars + 1);
      break;
    }
    case BIN_COMP:
      w->comparison = new_PlNode(BIN_COMP);
      w->comparison->time_spec = p->time_spec;
      w->comparison->children = copy_PlNode(p->children);
      break;
    case TIMED_FACT:
      // The time is taken from value, which clear_Timed_Fact_Nodes parses from the number node.
      w->time = p->value;
      for (const PlNode* c = p->children; c != nullptr; c = c->next) {
        push_front(&w->children, make_Wff(c, num_vars));
      }
      // next is cleared because the timed literal chain is linked through it.
      w->next = nullptr;
      break;
    default:
      tav_fatal(stdout, 1, "\nforbidden connective %d in Pl Wff. must be a bug somewhere...\n\n",
                p->connective);
  }
  return w;
}

// Builds one effect. Each nested forall adds an effect parameter after the operator's, then a WHEN
// node gives the condition followed by an AND of literals. With two operator parameters, forall ?x
// forall ?y makes ?x variable 2 (code -3) and ?y variable 3. An unknown parameter type drops the
// whole effect, returned as null.
Effect* make_effect(const PlNode* p, int num_vars) {
  Effect* e = new_Effect();
  const PlNode* node = p;
  while (node != nullptr && node->connective == ALL) {
    const char* name = word(node->atom, 0);
    const char* type_name = word(node->atom, 1);
    int t = position_in_types_table(type_name);
    if (t == -1) {
      printf("\nwarning: effect parameter %s has unknown or empty type %s. skipping effect.\n\n",
             or_null(name), or_null(type_name));
      for (int j = 0; j < e->num_vars; j++) free(e->var_names[j]);
      free(e);
      return nullptr;
    }
    int in_scope = num_vars + e->num_vars;
    for (int h = 0; h < in_scope; h++) {
      if (name != nullptr && lvar_names[h] != nullptr && strcmp(lvar_names[h], name) == 0) {
        printf("\nwarning: effect parameter %s overwrites previous declaration\n\n", name);
      }
    }
    check_vars_capacity(in_scope + 1);
    e->var_names[e->num_vars] = copy_name(name, kModule, 3);
    e->var_types[e->num_vars] = t;
    lvar_names[in_scope] = e->var_names[e->num_vars];
    lvar_types[in_scope] = t;
    e->num_vars++;
    node = node->children;
  }
  if (node == nullptr || node->connective != WHEN) {
    printf("\nnon WHEN %d at end of effect parameters. debug me\n\n",
           node != nullptr ? node->connective : -1);
    print_PlNode(node, 1);
    tav_exit(1);
  }
  int n = num_vars + e->num_vars;
  const PlNode* cond = node->children;
  e->conditions = make_Wff(cond, n);
  // The literal conjunction is the sibling that follows the condition.
  const PlNode* lits = cond != nullptr ? cond->next : nullptr;
  if (lits == nullptr || lits->connective != AND) {
    tav_fatal(stdout, 1, "\nnon AND %d in front of literal effect list. debug me\n\n",
              lits != nullptr ? lits->connective : -1);
  }
  for (const PlNode* c = lits->children; c != nullptr; c = c->next) {
    Literal* l = new_Literal();
    const PlNode* atom = c;
    // A NOT wraps the atom of a delete literal.
    if (c->connective == NOT) {
      l->negated = true;
      atom = c->children;
    }
    l->time_spec = c->time_spec;
    make_Fact(&l->fact, atom, n);
    l->prev = nullptr;
    // Literals are pushed in front, which reverses their order.
    l->next = e->effects;
    if (e->effects != nullptr) e->effects->prev = l;
    e->effects = l;
  }
  return e;
}

// ---------------------------------------------------------------------------
// Integer encoding

void clear_Timed_Fact_Nodes() {
  gnum_timed_initial = 0;
  if (gorig_initial_facts == nullptr) return;
  PlNode** slot = &gorig_initial_facts->children;
  while (*slot != nullptr) {
    PlNode* n = *slot;
    if (n->connective != TIMED_FACT) {
      slot = &n->next;
      continue;
    }
    gnum_timed_initial++;
    *slot = n->next;
    n->next = timed_nodes;
    timed_nodes = n;
    // Children: the literal, then the number node holding the time.
    PlNode* literal = n->children;
    // A literal followed by a number node gets its time from that node's text (0.0 without text).
    // The number node is then freed, leaving the literal as the only child.
    if (literal != nullptr && literal->next != nullptr) {
      PlNode* number = literal->next;
      const char* text = number->atom != nullptr ? number->atom->item : nullptr;
      n->value = text != nullptr ? strtod(text, nullptr) : 0.0;
      literal->next = nullptr;
      free_PlNode(number);
    }
  }
}

// Runs the encoding steps in order, using the symbol tables from collect_all_strings. Initial
// facts and the goal have no variables in scope.
void create_integer_representation() {
  // 1. Ground initial facts.
  if (gorig_initial_facts != nullptr) {
    for (const PlNode* n = gorig_initial_facts->children; n != nullptr; n = n->next) {
      if (n->atom == nullptr && n->connective != NOT) continue;
      cpu_limit_poll();
      make_room(&gfull_initial, gnum_full_initial + 1, MAX_INITIAL, kModule, __LINE__);
      Fact* f = &gfull_initial[gnum_full_initial];
      // With no variables in scope, any variable argument ends the run.
      make_Fact(f, n, 0);
      if (f->predicate == FACT_EQ) {
        tav_fatal(stdout, 1, "\nequality in initial state! check input files.\n");
      }
      if (RvR.info_search > 0 && RvR.verbose) {
        print_Fact(f);
        printf(" %d\n", gnum_full_initial);
      }
      gnum_full_initial++;
    }
    // 2. Duplicates: the last fact takes the freed slot.
    for (int i = 0; i < gnum_full_initial - 1; i++) {
      cpu_limit_poll(cpu_list_units(gnum_full_initial - i));
      // The scan is quadratic. After a removal j stays put, because the fact moved into slot j has
      // not been compared yet. Example: A B A C, with i = 0, replaces the second A with C and
      // gives A B C. The original order is not kept.
      int j = i + 1;
      while (j < gnum_full_initial) {
        if (identical_fact(&gfull_initial[i], &gfull_initial[j])) {
          gnum_full_initial--;
          gfull_initial[j] = gfull_initial[gnum_full_initial];
        } else {
          j++;
        }
      }
    }
    // 3. Numeric initial values; variables 0, 1, 2 are DUMMY_VAR,
    // TOTAL-TIME and INTERNAL-TOTAL-COST.
    reset_numvar_hash_table();
    ensure_fullnum_capacity();
    add_internal_numvar(0);
    add_internal_numvar(2);
    add_internal_numvar(1);
    for (const PlNode* n = gorig_initial_facts->children; n != nullptr; n = n->next) {
      // The capacity check runs for every node and keeps one spare slot ahead of each addition.
      if (gnum_fullnum_initial >= max_num_value - 1) resize_num_var_vects();
      if (n->connective != EQUAL) continue;
      NumVar* v = new_NumVar();
      make_VarAssign(v, n, 0);
      // A function of -1 from make_VarAssign is refused.
      if (v->function == -1) tav_fatal(stdout, 1, "\nequality in initial state! check input files.\n");
      add_numvar_with_node(v);
    }
    // The initial-state parse tree is released after encoding.
    free_PlNode(gorig_initial_facts);
    gorig_initial_facts = nullptr;
  }

  // 4. Goal.
  ggoal = make_Wff(gorig_goal_facts, 0);

  // 5. Timed literals, in the order of timed_nodes.
  if (RvR.timed_facts) {
    // tail always points at the last next field, so literals are appended and keep the timed_nodes
    // order.
    WffNode** tail = &timed_wff;
    for (const PlNode* n = timed_nodes; n != nullptr; n = n->next) {
      WffNode* w = make_Wff(n, 0);
      *tail = w;
      tail = &w->next;
    }
  }

  // 6. Operators.
  for (const PlOperator* o = gloaded_ops; o != nullptr; o = o->next) {
    cpu_limit_poll(16);
    Operator* op = new_Operator(o->name, o->num_real_params);
    op->kind = o->kind;
    // A parameter of unknown type drops the operator together with its names.
    if (!encode_parameters(op, o)) {
      drop_operator(op);
      continue;
    }
    op->preconds = make_Wff(o->preconds, op->num_vars);
    encode_effects(op, o->effects);
    if (gnum_operators == MAX_OPERATORS) {
      tav_fatal(stdout, 1, "\ntoo many operators! increase MAX_OPERATORS (currently %d)\n\n",
                MAX_OPERATORS);
    }
    goperators[gnum_operators++] = op;
  }

  // 7. Every predicate ordinary until a rule claims it.
  for (int i = 0; i < MAX_PREDICATES; i++) gpredicates_type[i] = -1;

  // 8. Derived rules.
  if (RvR.derived_predicates) {
    int parsed = 0;
    for (const PlOperator* o = gderived_predicates; o != nullptr; o = o->next) parsed++;
    // One row per parsed rule or per declared count, whichever is larger, so every rule_num stays
    // inside the matrix.
    rules_precs_rows = parsed > gnum_derived_predicates ? parsed : gnum_derived_predicates;
    rules_precs = alloc_matrix(rules_precs_rows, bit_words(gnum_predicates));
    int stored = 0;
    for (const PlOperator* o = gderived_predicates; o != nullptr; o = o->next) {
      Operator* op = new_Operator(o->name, o->num_real_params);
      op->kind = KIND_DERIVED_RULE;
      int p = position_in_predicates_table(o->name);
      if (p == -1) tav_fatal(stdout, 1, "\nUndefined predicate %s found.", or_null(o->name));
      // The head is marked derived even when the rule is dropped just below.
      gpredicates_type[p] = 1;
      if (!encode_parameters(op, o)) {
        drop_operator(op);
        continue;
      }
      save_rule_precond = true;
      // Rows follow the index in gderivedpred, not the parse position, so dropped rules leave no
      // gap.
      rule_num = stored;
      op->preconds = make_Wff(o->preconds, op->num_vars);
      save_rule_precond = false;
      encode_effects(op, o->effects);
      if (stored == MAX_DERIVED_PREDICATES) {
        printf("\ntoo many derived predicates! increase MAX_DERIVED_PREDICATES (currently %d)",
               MAX_DERIVED_PREDICATES);
        tav_fatal(stdout, 1, "\nNedeed : %d\n\n", gnum_derived_predicates);
      }
      gderivedpred[stored++] = op;
    }
    // A count mismatch is reported but does not stop the run.
    if (stored != gnum_derived_predicates) {
      printf("Error : found %d derived predicates instead of %d", stored, gnum_derived_predicates);
    }
    // Every later stage walks gderivedpred up to this count: only the rules
    // actually stored.
    gnum_derived_predicates = stored;
  }

  // 9.
  gnum_fullnum_blocks = static_cast<int>(bit_words(gnum_fullnum_initial));
}

// Reports whether a derived rule depends on itself, directly or through other rules. dep[j] gets
// bit i when rule j's body reads the head of rule i, and each row is then closed transitively.
// rules_precs is freed at the end, so this runs once per encoding.
bool check_for_recursive_rules() {
  int r = gnum_derived_predicates;
  size_t words = bit_words(r);
  uint32_t** dep = alloc_matrix(r, words);
  bool recursive = false;
  for (int i = 0; i < r && !recursive; i++) {
    const Operator* rule = gderivedpred[i];
    if (rule == nullptr || rule->effects == nullptr || rule->effects->effects == nullptr) continue;
    // The head is the predicate of the first literal of the first effect.
    int head = rule->effects->effects->fact.predicate;
    if (head < 0) continue;
    for (int j = 0; j < r; j++) {
      if (j >= rules_precs_rows || !test_bit(rules_precs[j], head)) continue;
      // A rule that reads its own head is recursive at once.
      if (j == i) {
        recursive = true;
        break;
      }
      set_bit(dep[j], i);
    }
  }
  if (!recursive) {
    uint32_t* visited = alloc_vect(words);
    for (int i = 0; i < r && !recursive; i++) {
      // For each rule, the rows of every reachable rule are merged into dep[i]; bits are scanned
      // from high to low within each word.
      reset_bitarray(visited, words);
      size_t w = 0;
      while (w < words && !recursive) {
        bool restart = false;
        for (int b = 31; b >= 0; b--) {
          if (!((dep[i][w] >> b) & 1u)) continue;
          int k = static_cast<int>(w * 32 + b);
          if (k == i) {
            recursive = true;
            break;
          }
          if (test_bit(visited, k)) continue;
          set_bit(visited, k);
          // Merging may set bits in earlier words, so the scan restarts from word 0. Each restart
          // follows a newly visited rule, so a row takes at most r merges.
          for (size_t x = 0; x < words; x++) dep[i][x] |= dep[k][x];
          // A rule that reaches itself through the merged rows is recursive.
          if (test_bit(dep[i], i)) {
            recursive = true;
            break;
          }
          restart = true;
          break;
        }
        w = restart ? 0 : w + 1;
      }
    }
    free(visited);
  }
  free_matrix(dep);
  free_matrix(rules_precs);
  rules_precs = nullptr;
  rules_precs_rows = 0;
  return recursive;
}

namespace {

// Head predicate of a rule, or -1 when the rule has no literal.
int rule_head(const Operator* rule) {
  if (rule == nullptr || rule->effects == nullptr || rule->effects->effects == nullptr) return -1;
  return rule->effects->effects->fact.predicate;
}

// gpredicates_type 1 marks predicates that head a derived rule.
bool is_derived(int predicate) {
  return predicate >= 0 && predicate < MAX_PREDICATES && gpredicates_type[predicate] == 1;
}

// Calls visit(predicate, negative) for every atom of a rule body, with the
// polarity under which it stands (an odd number of NOT nodes above it).
// Iterative: a body nests as deep as the reader allows.
template <typename Visit>
void visit_atoms(const WffNode* body, Visit visit) {
  std::vector<std::pair<const WffNode*, bool>> todo;
  if (body != nullptr) todo.push_back({body, false});
  while (!todo.empty()) {
    // The pair is copied out before pop_back, so both names stay valid.
    auto [w, negative] = todo.back();
    todo.pop_back();
    switch (w->connective) {
      case ATOM:
        if (w->fact != nullptr) visit(w->fact->predicate, negative);
        break;
      case NOT:
        if (w->son != nullptr) todo.push_back({w->son, !negative});
        break;
      case ALL:
      case EX:
        if (w->son != nullptr) todo.push_back({w->son, negative});
        break;
      case AND:
      case OR:
        for (const WffNode* c = w->children; c != nullptr; c = c->next) todo.push_back({c, negative});
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Ends the run when derived rules recurse through negation or when an action changes a derived
// predicate. Edges run from a rule's head to each derived predicate in its body. A negative edge
// whose two ends share a strongly connected component lies on a cycle. Example: p from (not q)
// with q from p puts p and q in one component with the negative edge from p to q.
void check_derived_rules_are_stratified() {
  // Dependency graph over predicates: head -> derived predicate of the body.
  const int n = gnum_predicates;
  std::vector<std::vector<int>> next((size_t)n);
  std::vector<std::pair<int, int>> negative_edges;
  for (int i = 0; i < gnum_derived_predicates; i++) {
    const int head = rule_head(gderivedpred[i]);
    if (head < 0 || head >= n) continue;
    visit_atoms(gderivedpred[i]->preconds, [&](int p, bool negative) {
      if (!is_derived(p) || p >= n) return;
      next[(size_t)head].push_back(p);
      if (negative) negative_edges.push_back({head, p});
    });
  }

  // Strongly connected components (iterative Tarjan): a negative edge inside
  // one component is a recursion through negation.
  std::vector<int> index((size_t)n, -1), low((size_t)n, 0), component((size_t)n, -1);
  std::vector<char> on_stack((size_t)n, 0);
  std::vector<int> stack;
  std::vector<std::pair<int, size_t>> calls;  // node, next edge to follow
  int counter = 0, components = 0;
  for (int root = 0; root < n; root++) {
    // A node without outgoing edges starts no search. It gets a component only when it is reached
    // from another node.
    if (index[(size_t)root] != -1 || next[(size_t)root].empty()) continue;
    calls.push_back({root, 0});
    while (!calls.empty()) {
      // v and e refer into calls. After push_back they are not used again before being bound anew.
      auto& [v, e] = calls.back();
      const size_t vi = (size_t)v;
      // On the first visit, v gets its discovery index and goes on the stack.
      if (e == 0 && index[vi] == -1) {
        index[vi] = low[vi] = counter++;
        stack.push_back(v);
        on_stack[vi] = 1;
      }
      if (e < next[vi].size()) {
        const int w = next[vi][e++];
        if (index[(size_t)w] == -1) {
          calls.push_back({w, 0});
        } else if (on_stack[(size_t)w] && index[(size_t)w] < low[vi]) {
          low[vi] = index[(size_t)w];
        }
        continue;
      }
      // v is the root of a component, so every node above it on the stack belongs to that
      // component.
      if (low[vi] == index[vi]) {
        int w;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[(size_t)w] = 0;
          component[(size_t)w] = components;
        } while (w != v);
        components++;
      }
      // v refers into calls, so it is copied before pop_back.
      const int done = v;
      calls.pop_back();
      if (!calls.empty()) {
        const size_t parent = (size_t)calls.back().first;
        // A finished child passes its low link up to its parent.
        if (low[(size_t)done] < low[parent]) low[parent] = low[(size_t)done];
      }
    }
  }
  for (const auto& [head, p] : negative_edges) {
    // A rule p built from (not p) gives a negative self edge and stops the run here.
    if (component[(size_t)head] != -1 && component[(size_t)head] == component[(size_t)p]) {
      tav_fatal(stdout, 1,
                "\nderived predicate %s depends on its own negation: derived rules recursive through "
                "negation are not supported\n\n",
                gpredicates[head]);
    }
  }

  // Derived facts change only through their rules.
  for (int i = 0; i < gnum_operators; i++) {
    const Operator* op = goperators[i];
    if (op == nullptr) continue;
    for (const Effect* e = op->effects; e != nullptr; e = e->next) {
      for (const Literal* l = e->effects; l != nullptr; l = l->next) {
        if (!is_derived(l->fact.predicate)) continue;
        tav_fatal(stdout, 1,
                  "\nderived predicate %s is %s by action %s: derived predicates are changed only by "
                  "their rules\n\n",
                  gpredicates[l->fact.predicate], l->negated ? "deleted" : "added", op->name);
      }
    }
  }
}

// Encodes the domain. With derived predicates on, it then checks stratification and recursion,
// switching dp_pruning on for recursive rules unless no_pruning is set.
void encode_domain_in_integers() {
  collect_all_strings();
  if (gcmd_line.info_level == 103) print_symbol_tables();
  create_integer_representation();
  if (RvR.derived_predicates) {
    check_derived_rules_are_stratified();
    bool r = check_for_recursive_rules();
    if (r && RvR.no_pruning == 0) {
      RvR.dp_pruning = 1;
      printf("\nRecursive derived predicates: pruning ON");
    } else {
      RvR.dp_pruning = 0;
    }
  }
  if (gcmd_line.info_level == 104) print_integer_encoding();
}

// ---------------------------------------------------------------------------
// Inertia

void collect_inertia_information() {
  // The flags are reset, then marked from timed literals, action effects and, when enabled, rule
  // effects.
  for (int i = 0; i < gnum_predicates; i++) {
    gis_added[i] = false;
    gis_deleted[i] = false;
  }
  if (RvR.timed_facts) {
    for (const WffNode* t = timed_wff; t != nullptr; t = t->next) {
      for (const WffNode* l = t->children; l != nullptr; l = l->next) {
        // A positive timed literal counts as an add and a negated one as a delete.
        if (l->connective == ATOM && l->fact != nullptr && l->fact->predicate >= 0) {
          gis_added[l->fact->predicate] = true;
        } else if (l->connective == NOT && l->son != nullptr && l->son->fact != nullptr &&
                   l->son->fact->predicate >= 0) {
          gis_deleted[l->son->fact->predicate] = true;
        }
      }
    }
  }
  auto mark = [](const Operator* op) {
    for (const Effect* e = op->effects; e != nullptr; e = e->next) {
      for (const Literal* l = e->effects; l != nullptr; l = l->next) {
        int p = l->fact.predicate;
        if (p < 0) continue;
        if (l->negated) {
          gis_deleted[p] = true;
        } else {
          gis_added[p] = true;
        }
      }
    }
  };
  for (int i = 0; i < gnum_operators; i++) mark(goperators[i]);
  if (RvR.derived_predicates) {
    for (int i = 0; i < gnum_derived_predicates; i++) mark(gderivedpred[i]);
  }
}

namespace {

// A static predicate is never added nor deleted, so its initial facts hold throughout.
bool is_static(int p) { return !gis_added[p] && !gis_deleted[p]; }

}  // namespace

// Needs collect_inertia_information first. Each static unary predicate becomes a new unnamed type,
// and initial facts are copied into per-predicate arrays. Facts of non-static predicates also go
// to the ginitial list, and each static unary fact adds its constant to its predicate's type.
void split_initial_state() {
  for (int i = 0; i < MAX_PREDICATES; i++) gtype_to_predicate[i] = -1;
  for (int i = 0; i < MAX_TYPES; i++) gpredicate_to_type[i] = -1;

  for (int p = 0; p < gnum_predicates; p++) {
    if (!is_static(p) || garity[p] != 1) continue;
    if (gnum_types == MAX_TYPES) {
      tav_fatal(stdout, 1, "\ntoo many (inferred) types! increase MAX_TYPES (currently %d)\n\n",
                MAX_TYPES);
    }
    // Example: a static unary p with initial facts p(a) and p(b) gets a type whose only members
    // are a and b.
    int t = add_type(nullptr);
    gtype_to_predicate[p] = t;
    gpredicate_to_type[t] = p;
  }

  free(ginitial_predicate);
  free(gnum_initial_predicate);
  // The per-predicate arrays get twice gnum_predicates slots, leaving room for later predicates;
  // ensure_initial_predicate_room grows them further.
  ginitial_predicate = tav_alloc<Fact*>(2 * static_cast<size_t>(gnum_predicates), kModule, 10);
  gnum_initial_predicate = tav_alloc<int>(2 * static_cast<size_t>(gnum_predicates), kModule, 11);
  ginitial_predicate_room = 2 * gnum_predicates;
  int* counts = tav_alloc<int>(static_cast<size_t>(gnum_predicates) + 1, kModule, 12);
  // These counts size each predicate's array exactly.
  for (int i = 0; i < gnum_full_initial; i++) counts[gfull_initial[i].predicate]++;
  for (int p = 0; p < gnum_predicates; p++) {
    ginitial_predicate[p] = tav_alloc<Fact>(counts[p], kModule, 13);
  }
  free(counts);

  ginitial = nullptr;
  gnum_initial = 0;
  for (int i = 0; i < gnum_full_initial; i++) {
    const Fact* f = &gfull_initial[i];
    int p = f->predicate;
    Fact* slot = &ginitial_predicate[p][gnum_initial_predicate[p]++];
    slot->predicate = p;
    // Only the predicate and its arguments are copied, not the time marker.
    for (int j = 0; j < garity[p]; j++) slot->args[j] = f->args[j];
    if (!is_static(p)) {
      Facts* cell = new_Facts();
      cell->fact->predicate = p;
      for (int j = 0; j < garity[p]; j++) cell->fact->args[j] = f->args[j];
      cell->next = ginitial;
      ginitial = cell;
      gnum_initial++;
    } else if (garity[p] == 1) {
      int t = gtype_to_predicate[p];
      int c = f->args[0];
      // The constant must belong to the declared argument type before it joins the inferred type.
      if (!gis_member[c][gpredicates_args_type[p][0]]) {
        tav_fatal(stdout, 1, "\ntype mismatch in initial state! %s as arg 0 of %s\n\n",
                  gconstants[c], gpredicates[p]);
      }
      add_type_member(t, c);
    }
  }
}

// Grows the per-predicate arrays by doubling until they hold at least `predicates` slots, and
// clears the new slots. Example: room 8 with 20 needed gives 32.
void ensure_initial_predicate_room(int predicates) {
  if (predicates <= ginitial_predicate_room) return;
  int room = ginitial_predicate_room > 0 ? ginitial_predicate_room : 1;
  while (room < predicates) room *= 2;
  ginitial_predicate =
      static_cast<Fact**>(tav_realloc(ginitial_predicate, (size_t)room, sizeof(Fact*), kModule, 14));
  gnum_initial_predicate =
      static_cast<int*>(tav_realloc(gnum_initial_predicate, (size_t)room, sizeof(int), kModule, 15));
  for (int i = ginitial_predicate_room; i < room; i++) {
    ginitial_predicate[i] = nullptr;
    gnum_initial_predicate[i] = 0;
  }
  ginitial_predicate_room = room;
}

// Inertia flags come first, since split_initial_state decides staticness from them; info levels
// 105 and 106 dump the results.
void do_inertia_preprocessing_step_1() {
  collect_inertia_information();
  if (gcmd_line.info_level == 105) {
    printf("\n\npredicates inertia info:");
    for (int i = 0; i < gnum_predicates; i++) {
      printf("\n%3d --> %s: ", i, gpredicates[i]);
      printf(" is %s, %s", gis_added[i] ? "ADDED" : "NOT ADDED",
             gis_deleted[i] ? "DELETED" : "NOT DELETED");
    }
    printf("\n\n");
  }
  split_initial_state();
  if (gcmd_line.info_level == 106) {
    printf("\n\nsplitted initial state is:");
    printf("\nindividual predicates:");
    for (int p = 0; p < gnum_predicates; p++) {
      printf("\n\n%s:", gpredicates[p]);
      if (is_static(p)) printf(" ---  STATIC");
      for (int j = 0; j < gnum_initial_predicate[p]; j++) {
        printf("\n");
        print_Fact(&ginitial_predicate[p][j]);
      }
    }
    printf("\n\nnon static part:");
    for (const Facts* f = ginitial; f != nullptr; f = f->next) {
      printf("\n");
      print_Fact(f->fact);
    }
    printf("\n\nextended types table:");
    for (int t = 0; t < gnum_types; t++) {
      printf("\n%d --> ", t);
      if (gpredicate_to_type[t] == -1) {
        printf("%s ", or_null(gtype_names[t]));
      } else {
        printf("UNARY INERTIA TYPE (%s) ", gpredicates[gpredicate_to_type[t]]);
      }
      for (int j = 0; j < gtype_size[t]; j++) printf("%d ", gtype_consts[t][j]);
    }
  }
}
