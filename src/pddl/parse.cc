#include "pddl/parse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "pddl/memory.h"
#include "pddl/output.h"

bool numeric_nodes = false;

char* ltype_names[MAX_TYPE_NAMES];
int lnum_types = 0;
int lnum_either_ty[MAX_TYPE_NAMES];
int leither_ty[MAX_TYPE_NAMES][MAX_TYPE_NAMES];

namespace {

const char* const kDummyPred = "DUMMYPRED";

bool is_time_wrapper(const PlNode* n) {
  return n != nullptr &&
         (n->connective == AT_START || n->connective == AT_END || n->connective == OVER_ALL);
}

bool is_comparison(int c) { return c >= LESS_THAN && c <= GREATER_OR_EQUAL; }
bool is_arithmetic(int c) { return c >= MUL && c <= PLUS; }
bool is_assignment(int c) { return c >= ASSIGN && c <= SCALE_DOWN; }
bool is_metric_kind(int c) { return c >= MINIMIZE && c <= TOTAL_TIME; }

// Numeric expression, comparison, assignment and metric kinds (BIN_COMP and
// the time wrappers are not among them).
bool is_numeric_kind(int c) {
  return (c >= NUM_EXP && c <= DURATION_VAR && c != 13) || is_comparison(c) ||
         is_arithmetic(c) || is_assignment(c) || is_metric_kind(c);
}

PlNode* dummy_atom() {
  PlNode* n = new_PlNode(ATOM);
  n->atom = new_TokenList();
  n->atom->item = copy_Token(kDummyPred);
  return n;
}

// Unlinks and releases every CONST_TRUE node among the siblings that
// follow `first`.
void drop_true_siblings(PlNode* first) {
  PlNode* prev = first;
  while (prev->next != nullptr) {
    PlNode* n = prev->next;
    if (n->connective == CONST_TRUE) {
      prev->next = n->next;
      n->next = nullptr;
      free_PlNode(n);
    } else {
      prev = n;
    }
  }
}

// Unlinks and releases the first child of `q`.
void drop_first_child(PlNode* q) {
  PlNode* c = q->children;
  q->children = c->next;
  c->next = nullptr;
  free_PlNode(c);
}

// Removes the true parts below every node of the list that starts at `first`.
void clean_true_children(PlNode* first) {
  for (PlNode* q = first; q != nullptr; q = q->next) {
    if (q->children != nullptr && !remove_true_nodes(q->children)) {
      if (q->connective == WHEN) add_dummy_cond(q);
      else drop_first_child(q);
    }
  }
}

// Cleans a precondition, effect or goal formula after its reduction: true
// parts disappear, a formula that is true as a whole becomes NULL.
void clean_formula(PlNode** slot) {
  PlNode* root = *slot;
  if (root == nullptr) return;
  drop_true_siblings(root);
  clean_true_children(root);
  if (root->connective == CONST_TRUE) {
    free_PlNode(root);
    *slot = nullptr;
  }
}

void reduce_PlOperator(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    reduce_PlNode(&op->preconds);
    clean_formula(&op->preconds);
    reduce_PlNode(&op->effects);
    clean_formula(&op->effects);
    for (PlNode* q = op->effects; q != nullptr; q = q->next) {
      if (q->children != nullptr && q->children->connective == AND &&
          q->children->children == nullptr)
        add_dummy_cond(q);
      if (q->children != nullptr) remove_null_and(q->children);
    }
  }
}

// Replaces the time wrapper in `*slot` by its child (with any further
// nodes of the child list), which takes over the wrapper's next sibling.
// With `tag` not 0, the moved nodes and everything below them get it.
void unwrap_time(PlNode** slot, int tag) {
  PlNode* w = *slot;
  RvR.pddl2_constructs = 1;
  PlNode* child = w->children;
  if (child == nullptr) {
    *slot = w->next;
  } else {
    PlNode* last = child;
    for (;;) {
      if (tag != 0) {
        last->time_spec = (int16_t)tag;
        set_start_end_ovr_sons(last, tag);
      }
      if (last->next == nullptr) break;
      last = last->next;
    }
    last->next = w->next;
    *slot = child;
  }
  w->children = nullptr;
  w->next = nullptr;
  free_PlNode(w);
}

int wrapper_tag(const PlNode* w) {
  if (w->connective == AT_START) return TIME_AT_START;
  if (w->connective == AT_END) return TIME_AT_END;
  return TIME_OVER_ALL;
}

void fatal_conditional_effects() {
  tav_fatal(stderr, 1, "\n\nConditional effects not supported by this exp version.\n\n");
}

// The comparison that states the opposite of `c`.
int negated_comparison(int c) {
  switch (c) {
    case LESS_THAN: return GREATER_OR_EQUAL;
    case LESS_THAN_OR_EQUAL: return GREATER_THAN;
    case GREATER_THAN: return LESS_THAN_OR_EQUAL;
    case GREATER_OR_EQUAL: return LESS_THAN;
    default: return -1;  // an equality has no single opposite
  }
}

// Moves the numeric goal comparison `cmp` into RvR.numeric_goal_list, as
// it stands or as its opposite.
void collect_goal_comparison(const PlNode* cmp, bool opposite) {
  RvR.pddl2_constructs = 1;
  cp_PlNode2list(cmp, &RvR.numeric_goal_list);
  if (opposite) {
    int c = negated_comparison(cmp->connective);
    if (c < 0) {
      tav_fatal(stdout, 1,
                "\nNegated numeric equality in the goal not handled yet: "
                "the goal can't be handled by this version.\n");
    }
    RvR.numeric_goal_list->connective = c;
  }
}

// Makes `x` a truth constant without children or atom.
void make_constant(PlNode* x, int connective) {
  free_PlNode(x->children);
  x->children = nullptr;
  free_TokenList(x->atom);
  x->atom = nullptr;
  free_TypedList(x->quantified_vars);
  x->quantified_vars = nullptr;
  x->connective = connective;
}

// The goal walk. `conjunct` tells that only ANDs stand between the root and
// the nodes of the list. A comparison that is such a conjunct, or the
// negation of one other than an equality, goes to the numeric goals (as
// its opposite under the NOT) and its node becomes TRUE. Any other
// comparison (under OR, an implication, a quantifier or a negated
// conjunction, or a negated equality) stays in the goal formula, as in a
// precondition: grounding expands and splits it, and the goal actions of
// the disjuncts test it.
void reduce_goal_list(PlNode** slot, bool conjunct) {
  while (*slot != nullptr && is_time_wrapper(*slot)) unwrap_time(slot, 0);
  for (PlNode* x = *slot; x != nullptr; x = x->next) {
    int c = x->connective;
    bool visit_children = true;
    if (c == NOT && x->children != nullptr && x->children->connective == BIN_COMP &&
        x->children->children != nullptr && is_comparison(x->children->children->connective)) {
      RvR.pddl2_constructs = 1;
      if (conjunct && negated_comparison(x->children->children->connective) >= 0) {
        collect_goal_comparison(x->children->children, true);
        make_constant(x, CONST_TRUE);
      }
      visit_children = false;
    } else if (c == BIN_COMP) {
      RvR.pddl2_constructs = 1;
      if (conjunct && x->children != nullptr && is_comparison(x->children->connective)) {
        collect_goal_comparison(x->children, false);
        make_constant(x, CONST_TRUE);
      }
      visit_children = false;
    } else if (is_comparison(c)) {
      collect_goal_comparison(x, false);
      make_constant(x, CONST_TRUE);
      visit_children = false;
    } else if (is_numeric_kind(c)) {
      RvR.pddl2_constructs = 1;
      make_constant(x, CONST_TRUE);
      visit_children = false;
    } else if (c == WHEN) {
      fatal_conditional_effects();
    } else if (c == TIMED_FACT) {
      RvR.timed_facts = 1;
    }
    while (is_time_wrapper(x->next)) unwrap_time(&x->next, 0);
    while (is_time_wrapper(x->children)) unwrap_time(&x->children, 0);
    if (visit_children && x->children != nullptr) reduce_goal_list(&x->children, conjunct && c == AND);
  }
}

// Dump of the parse at the display levels of the front end.
void print_constant_lines() {
  printf("\nobjects:");
  for (const FactList* f = gorig_constant_list; f != nullptr; f = f->next) {
    const char* name = f->item != nullptr && f->item->item != nullptr ? f->item->item : "";
    const char* type = f->item != nullptr && f->item->next != nullptr && f->item->next->item != nullptr
                           ? f->item->next->item
                           : "";
    printf("\n%s : %s", name, type);
  }
}

// The whole parse after `heading`: constants, initial state, goal (under
// `goal_label`), operators and, with `metric`, the metric expression.
void print_parse(const char* heading, const char* goal_label, bool metric) {
  printf("%s", heading);
  print_constant_lines();
  printf("\n\ninitial state:\n");
  print_PlNode(gorig_initial_facts, 0);
  printf("%s", goal_label);
  print_PlNode(gorig_goal_facts, 0);
  printf("\n\nops:");
  print_plops(gloaded_ops);
  if (metric) {
    printf("\n\nmetric:");
    print_PlNode(gmetric_exp, 0);
  }
}

// ---- Type tables ---------------------------------------------------------

// The type name of a type list: its only word, or the either-type name
// EITHER~M1~M2... for two or more words. `buf` holds MAX_TYPE_NAME_LENGTH
// characters and a NUL; a longer name ends the run with the capacity message.
const char* type_name_of(const TokenList* type, char* buf) {
  if (type == nullptr || type->item == nullptr) return "OBJECT";
  if (type->next == nullptr) return type->item;
  size_t len = snprintf(buf, MAX_TYPE_NAME_LENGTH + 1, "EITHER");
  for (const TokenList* t = type; t != nullptr; t = t->next) {
    const char* word = t->item != nullptr ? t->item : "";
    size_t need = len + 1 + strlen(word);
    if (need > (size_t)MAX_TYPE_NAME_LENGTH)
      tav_capacity_exceeded("for the either-type names", "MAX_TYPE_NAME_LENGTH");
    snprintf(buf + len, MAX_TYPE_NAME_LENGTH + 1 - len, "~%s", word);
    len = need;
  }
  return buf;
}

int find_type(const char* name) {
  for (int i = 0; i < lnum_types; i++)
    if (strcmp(ltype_names[i], name) == 0) return i;
  return -1;
}

int add_type_name(const char* name) {
  int i = find_type(name);
  if (i >= 0) return i;
  if (lnum_types >= MAX_TYPE_NAMES) tav_capacity_exceeded("for the types", "MAX_TYPES");
  ltype_names[lnum_types] = copy_Token(name);
  return lnum_types++;
}

// Entering a typed-list entry: its type name joins the table and the
// entry's type_index is set to it.
void enter_type(TypedList* e) {
  char buf[MAX_TYPE_NAME_LENGTH + 1];
  e->type_index = add_type_name(type_name_of(e->type, buf));
}

void enter_types(TypedList* list) {
  for (TypedList* e = list; e != nullptr; e = e->next) enter_type(e);
}

// Either-types of the table: entries whose name came from two or more
// words. Kept for the subtype step.
bool lis_either[MAX_TYPE_NAMES];

// Records the members of the entry's type unless recorded already. A word
// that names no type in the table is left out: no constant can be of it.
void record_members(const TypedList* e) {
  int t = e->type_index;
  if (t < 0 || lnum_either_ty[t] != 0) return;
  lis_either[t] = e->type != nullptr && e->type->next != nullptr;
  if (e->type == nullptr) {
    leither_ty[t][lnum_either_ty[t]++] = t;
    return;
  }
  for (const TokenList* w = e->type; w != nullptr; w = w->next) {
    int m = w->item != nullptr ? find_type(w->item) : -1;
    if (m < 0) continue;
    if (lnum_either_ty[t] >= MAX_TYPE_NAMES)
      tav_capacity_exceeded("for the either-type members", "MAX_TYPES");
    leither_ty[t][lnum_either_ty[t]++] = m;
  }
}

void record_members_list(const TypedList* list) {
  for (const TypedList* e = list; e != nullptr; e = e->next) record_members(e);
}

// Walk shared by the two quantifier passes: `visit` gets the variable list
// of every quantifier met.
template <typename Visit>
void walk_quantifiers(PlNode* n, Visit visit) {
  while (n != nullptr) {
    switch (n->connective) {
      case AND:
      case OR:
        for (PlNode* c = n->children; c != nullptr; c = c->next) walk_quantifiers(c, visit);
        return;
      case ALL:
      case EX:
        visit(n->quantified_vars);
        n = n->children;
        break;
      case NOT:
        n = n->children;
        break;
      case WHEN:
        if (n->children == nullptr) return;
        walk_quantifiers(n->children, visit);
        n = n->children->next;
        break;
      default:
        return;
    }
  }
}

void for_each_declaration(TypedListList* list, void (*fn)(TypedList*)) {
  for (TypedListList* d = list; d != nullptr; d = d->next) fn(d->args);
}

void enter_operator_types(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    collect_type_names_in_pl(op->preconds);
    collect_type_names_in_pl(op->effects);
    enter_types(op->typed_params);
  }
}

void record_operator_members(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    make_either_ty_in_pl(op->preconds);
    make_either_ty_in_pl(op->effects);
    record_members_list(op->typed_params);
  }
}

TokenList* word_list2(const char* a, const char* b) {
  TokenList* l = new_TokenList();
  l->item = copy_Token(a);
  l->next = new_TokenList();
  l->next->item = copy_Token(b);
  return l;
}

void push_fact(FactList** list, TokenList* item) {
  FactList* f = new_FactList();
  f->item = item;
  f->next = *list;
  *list = f;
}

void normalize_operators(PlOperator* list) {
  char buf[MAX_TYPE_NAME_LENGTH + 1];
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    normalize_tyl_in_pl(&op->preconds);
    normalize_tyl_in_pl(&op->effects);
    if (op->typed_params == nullptr) continue;
    FactList* head = nullptr;
    FactList** tail = &head;
    for (const TypedList* p = op->typed_params; p != nullptr; p = p->next) {
      FactList* f = new_FactList();
      f->item = word_list2(p->name != nullptr ? p->name : "", type_name_of(p->type, buf));
      *tail = f;
      tail = &f->next;
    }
    op->params = head;
    free_TypedList(op->typed_params);
    op->typed_params = nullptr;
  }
}

void declarations_to_words(const TypedListList* list, FactList** out) {
  char buf[MAX_TYPE_NAME_LENGTH + 1];
  for (const TypedListList* d = list; d != nullptr; d = d->next) {
    TokenList* head = new_TokenList();
    head->item = copy_Token(d->name != nullptr ? d->name : "");
    TokenList** tail = &head->next;
    for (const TypedList* a = d->args; a != nullptr; a = a->next) {
      TokenList* w = new_TokenList();
      w->item = copy_Token(type_name_of(a->type, buf));
      *tail = w;
      tail = &w->next;
    }
    push_fact(out, head);
  }
}

// ---- ADL check ---------------------------------------------------------

bool is_literal(const PlNode* n) {
  if (n == nullptr) return false;
  if (n->connective == ATOM) return n->atom != nullptr;
  return n->connective == NOT && n->children != nullptr && n->children->connective == ATOM &&
         n->children->atom != nullptr;
}

// Ends the run when the literal is an equality: equality can't be an effect.
void refuse_equality(const PlNode* lit) {
  const PlNode* a = lit->connective == NOT ? lit->children : lit;
  if (a->atom->item != nullptr && strcmp(a->atom->item, "EQ") == 0)
    tav_fatal(stdout, 1, "\nequality in effect! check input files\n\n");
}

// Every child of `and_node` is a literal (none an equality).
bool literals_only(const PlNode* and_node) {
  for (const PlNode* c = and_node->children; c != nullptr; c = c->next) {
    if (!is_literal(c)) return false;
    refuse_equality(c);
  }
  return true;
}

int count_words(const TokenList* t) {
  int n = 0;
  for (; t != nullptr; t = t->next) n++;
  return n;
}

// `node` becomes an AND whose only child is a new node of the same kind
// that takes over its atom, variables and children.
void push_down_into_and(PlNode* node) {
  PlNode* inner = new_PlNode(node->connective);
  inner->atom = node->atom;
  inner->children = node->children;
  inner->quantified_vars = node->quantified_vars;
  node->atom = nullptr;
  node->quantified_vars = nullptr;
  node->children = inner;
  node->connective = AND;
}

// A WHEN's condition, made CONST_TRUE when missing, must be well-formed.
bool check_when_condition(PlNode* when) {
  if (when->children == nullptr) when->children = new_PlNode(CONST_TRUE);
  return is_wff(when->children);
}

// A new WHEN with a CONST_TRUE condition and `effect` as effect part,
// taking effect's place in its list.
PlNode* when_true(PlNode* effect) {
  PlNode* w = new_PlNode(WHEN);
  PlNode* t = new_PlNode(CONST_TRUE);
  w->children = t;
  w->next = effect->next;
  effect->next = nullptr;
  t->next = effect;
  return w;
}

// The ALL chain starting at `all`, ending in the rewritten body.
bool make_quantified_effect(PlNode* all) {
  PlNode* q = all;
  while (q->children != nullptr && q->children->connective == ALL) {
    q = q->children;
    if (count_words(q->atom) != 2) return false;
  }
  PlNode* body = q->children;
  if (body == nullptr) return false;
  if (is_literal(body)) {
    refuse_equality(body);
    PlNode* a = new_PlNode(AND);
    a->next = body->next;
    body->next = nullptr;
    a->children = body;
    q->children = a;
    body = a;
  }
  if (body->connective == AND) {
    if (!literals_only(body)) return false;
    q->children = when_true(body);
    return true;
  }
  if (body->connective == WHEN) {
    if (!check_when_condition(body)) return false;
    return make_conjunction_of_literals(&body->children->next);
  }
  return false;
}

bool check_operators(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    const char* name = op->name != nullptr ? op->name : "";
    if (op->preconds == nullptr) op->preconds = new_PlNode(CONST_TRUE);
    if (!is_wff(op->preconds)) {
      printf("\nop %s has illegal precondition", name);
      return false;
    }
    if (!make_effects(&op->effects)) {
      printf("\nop %s has illegal effects", name);
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- Effect preparation -------------------------------------------------

void add_dummy_effects(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    if (op->effects == nullptr) {
      // An operator without effect gets the dummy effect, so that every
      // operator has a literal effect.
      op->effects = dummy_atom();
      continue;
    }
    PlNode* start = op->effects;
    if (start->connective == AND) {
      start = start->children;
      if (start == nullptr) tav_fatal(stdout, 1, "\n\nNull PLNODE!!!\n\n");
    }
    PlNode* last = start;
    bool has_literal = false;
    for (PlNode* n = start; n != nullptr; n = n->next) {
      int kind = n->connective;
      if (is_time_wrapper(n) && n->children != nullptr) kind = n->children->connective;
      if (kind == ATOM || kind == NOT) {
        has_literal = true;
        break;
      }
      last = n;
    }
    if (!has_literal) last->next = dummy_atom();
  }
}

void add_and_effect(PlOperator* list) {
  for (PlOperator* op = list; op != nullptr; op = op->next) {
    if (op->effects == nullptr || op->effects->connective == AND) continue;
    PlNode* a = new_PlNode(AND);
    a->children = op->effects;
    op->effects = a;
  }
}

namespace {

void count_operator(PlOperator* op) {
  op->is_durative = 0;
  for (PlNode* n = op->preconds; n != nullptr;) {
    if (n->connective == AND) {
      n = n->children;
      continue;
    }
    bool numeric = n->children != nullptr && n->children->connective == BIN_COMP;
    if (n->connective == AT_END && !numeric) {
      op->num_end_preconds++;
      op->is_durative = 1;
    } else if (n->connective == OVER_ALL && !numeric) {
      op->num_overall_preconds++;
      op->is_durative = 1;
    }
    n = n->next;
  }
  for (PlNode* n = op->effects; n != nullptr;) {
    if (n->connective == AND) {
      n = n->children;
      continue;
    }
    int child = n->children != nullptr ? n->children->connective : -1;
    if (n->connective == AT_END) {
      if (child != ATOM && child != NOT) op->num_other_effects++;
    } else if (n->connective == AT_START) {
      if (child == NOT) op->num_start_dels++;
      else op->num_start_adds++;
      op->is_durative = 1;
    } else if (n->connective != ATOM && n->connective != NOT) {
      op->num_other_effects++;
    }
    n = n->next;
  }
}

}  // namespace

void count_num_preconds_and_effects() {
  for (PlOperator* op = gloaded_pl2ops; op != nullptr; op = op->next) count_operator(op);
  if (RvR.derived_predicates)
    for (PlOperator* op = gderived_pl2predicates; op != nullptr; op = op->next)
      count_operator(op);
}

void prepare_effects() {
  add_dummy_effects(gloaded_ops);
  add_dummy_effects(gloaded_pl2ops);
  if (RvR.derived_predicates) {
    add_dummy_effects(gderived_predicates);
    add_dummy_effects(gderived_pl2predicates);
  }
  add_and_effect(gloaded_ops);
  add_and_effect(gloaded_pl2ops);
  count_num_preconds_and_effects();
}

// ---- Propositional reduction -----------------------------------------------

PlNode* cp_PlNode(const PlNode* node) {
  PlNode* head = nullptr;
  PlNode** tail = &head;
  for (; node != nullptr; node = node->next) {
    PlNode* c = new_PlNode(node->connective);
    c->time_spec = 0;
    c->value = node->value;
    c->atom = copy_TokenList(node->atom);
    c->children = cp_PlNode(node->children);
    *tail = c;
    tail = &c->next;
  }
  return head;
}

void cp_PlNode2list(const PlNode* node, PlNode** list) {
  PlNode* c = new_PlNode(node->connective);
  c->time_spec = 0;
  c->value = node->value;
  c->atom = copy_TokenList(node->atom);
  c->children = cp_PlNode(node->children);
  c->next = *list;
  *list = c;
}

void set_start_end_ovr_sons(PlNode* node, int tag) {
  for (PlNode* c = node->children; c != nullptr; c = c->next) {
    c->time_spec = (int16_t)tag;
    set_start_end_ovr_sons(c, tag);
  }
}

void reduce_PlNode(PlNode** slot) {
  // A time wrapper at the root of a formula (a durative action's condition
  // written without "and"): its child takes its place and the wrapper's tag,
  // as a wrapper inside a conjunction leaves it; an at-end or over-all
  // condition is never required at the start.
  while (*slot != nullptr && is_time_wrapper(*slot)) unwrap_time(slot, wrapper_tag(*slot));
  for (PlNode* x = *slot; x != nullptr; x = x->next) {
    int c = x->connective;
    if (c == BIN_COMP) {
      RvR.pddl2_constructs = 1;
      numeric_nodes = true;
    } else if (is_numeric_kind(c)) {
      RvR.pddl2_constructs = 1;
      if (c == NUM_EXP || is_comparison(c) || is_arithmetic(c) || is_assignment(c))
        numeric_nodes = true;
      x->connective = CONST_TRUE;
    } else if (c == WHEN) {
      if (!RvR.cond_effects_enabled) fatal_conditional_effects();
    } else if (c == TIMED_FACT) {
      RvR.timed_facts = 1;
    }
    // A time wrapper among the siblings or children leaves its tag on what
    // it held.
    while (is_time_wrapper(x->next)) unwrap_time(&x->next, wrapper_tag(x->next));
    while (is_time_wrapper(x->children)) unwrap_time(&x->children, wrapper_tag(x->children));
    if (x->connective != BIN_COMP && x->children != nullptr) reduce_PlNode(&x->children);
  }
}

void reduce_PlGoals(PlNode** slot) { reduce_goal_list(slot, true); }

bool remove_true_nodes(PlNode* first) {
  if (first == nullptr) return true;
  drop_true_siblings(first);
  clean_true_children(first);
  return first->connective != CONST_TRUE;
}

void add_dummy_cond(PlNode* q) {
  PlNode* first = q->children;
  if (first == nullptr) return;
  PlNode* e = first->next;
  first->next = nullptr;
  free_PlNode(first);
  q->children = e;
  // Nothing follows the empty part (a quantified effect whose body held
  // only numeric effects): the body is simply gone and the effect check
  // refuses it.
  if (e == nullptr) return;
  PlNode* neg = new_PlNode(NOT);
  neg->children = dummy_atom();
  q->children = neg;
  if (e->connective == AND) {
    PlNode* d = dummy_atom();
    d->next = e->children;
    e->children = d;
    neg->next = e;
  } else {
    PlNode* a = new_PlNode(AND);
    a->next = e->next;
    e->next = nullptr;
    PlNode* d = dummy_atom();
    d->next = e;
    a->children = d;
    neg->next = a;
  }
}

void remove_null_and(PlNode* first) {
  for (PlNode* q = first; q != nullptr; q = q->next) {
    if (q->children != nullptr && q->children->connective == AND &&
        q->children->children == nullptr)
      add_dummy_cond(q);
    if (q->children != nullptr) remove_null_and(q->children);
  }
}

void reduce_pddl2_to_pddl1() {
  if (gcmd_line.info_level == 100) {
    print_parse("\noriginal problem parsing BEFORE REDUCTION TO PDDL1 is:\n", "\n\ngoal state:\n",
                true);
  }

  if (gorig_initial_facts != nullptr) {
    if (gorig_initial_facts->connective != AND)
      tav_fatal(stdout, 1, "\n\nError in initial state definition");
    // Negated literals say nothing in a closed-world initial state.
    PlNode** link = &gorig_initial_facts->children;
    while (*link != nullptr) {
      PlNode* n = *link;
      if (n->connective == NOT) {
        *link = n->next;
        n->next = nullptr;
        free_PlNode(n);
      } else {
        link = &n->next;
      }
    }
  }

  reduce_PlOperator(gloaded_ops);

  if (RvR.derived_predicates) {
    numeric_nodes = false;
    reduce_PlOperator(gderived_predicates);
    if (numeric_nodes)
      tav_fatal(stdout, 1, "\nNumeric conditions in derived predicates not handled yet.\n");
  }

  reduce_PlGoals(&gorig_goal_facts);
  clean_formula(&gorig_goal_facts);
}

// ---- Type and constant tables ---------------------------------------------

void collect_type_names_in_pl(PlNode* formula) {
  walk_quantifiers(formula, [](TypedList* vars) { enter_types(vars); });
}

void make_either_ty_in_pl(PlNode* formula) {
  walk_quantifiers(formula, [](TypedList* vars) { record_members_list(vars); });
}

void normalize_tyl_in_pl(PlNode** slot) {
  char buf[MAX_TYPE_NAME_LENGTH + 1];
  while (*slot != nullptr) {
    PlNode* n = *slot;
    switch (n->connective) {
      case NOT:
        slot = &n->children;
        break;
      case AND:
      case OR:
        for (PlNode** c = &n->children; *c != nullptr; c = &(*c)->next) normalize_tyl_in_pl(c);
        return;
      case WHEN:
        if (n->children == nullptr) return;
        normalize_tyl_in_pl(&n->children);
        slot = &n->children->next;
        break;
      case ALL:
      case EX: {
        if (n->quantified_vars == nullptr)
          tav_fatal(stdout, 1, "\n\nquantifier without argument !! check input files.\n\n");
        PlNode* body = n->children;
        PlNode* last = n;
        for (TypedList* v = n->quantified_vars; v != nullptr; v = v->next) {
          PlNode* q = v == n->quantified_vars ? n : new_PlNode(n->connective);
          free_TokenList(q->atom);
          q->atom = word_list2(v->name != nullptr ? v->name : "", type_name_of(v->type, buf));
          if (q != n) last->children = q;
          last = q;
        }
        last->children = body;
        free_TypedList(n->quantified_vars);
        n->quantified_vars = nullptr;
        slot = &last->children;
        break;
      }
      default:
        return;
    }
  }
}

void build_orig_constant_list() {
  // 1. Type names.
  for (int i = 0; i < lnum_types; i++) {
    free(ltype_names[i]);
    ltype_names[i] = nullptr;
  }
  lnum_types = 0;
  for (TypedList* t = gparse_types; t != nullptr; t = t->next) {
    if (t->name != nullptr) add_type_name(t->name);
    enter_type(t);
  }
  enter_types(gparse_constants);
  enter_types(gparse_objects);
  for_each_declaration(gparse_predicates, enter_types);
  for_each_declaration(gparse_functions, enter_types);
  collect_type_names_in_pl(gorig_goal_facts);
  enter_operator_types(gloaded_ops);
  if (RvR.derived_predicates) enter_operator_types(gderived_predicates);

  // 2. Member lists, walking the same entries in the same order.
  for (int i = 0; i < MAX_TYPE_NAMES; i++) {
    lnum_either_ty[i] = 0;
    lis_either[i] = false;
  }
  record_members_list(gparse_types);
  record_members_list(gparse_constants);
  record_members_list(gparse_objects);
  for (const TypedListList* d = gparse_predicates; d != nullptr; d = d->next)
    record_members_list(d->args);
  for (const TypedListList* d = gparse_functions; d != nullptr; d = d->next)
    record_members_list(d->args);
  make_either_ty_in_pl(gorig_goal_facts);
  record_operator_members(gloaded_ops);
  if (RvR.derived_predicates) record_operator_members(gderived_predicates);

  // 3. Subtype relation: sub[a][b] when a is a subtype of b or equal.
  static bool sub[MAX_TYPE_NAMES][MAX_TYPE_NAMES];
  const int n = lnum_types;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) sub[i][j] = i == j;
  int object = find_type("OBJECT");
  if (object >= 0)
    for (int i = 0; i < n; i++) sub[i][object] = true;
  for (const TypedList* t = gparse_types; t != nullptr; t = t->next) {
    int own = t->name != nullptr ? find_type(t->name) : -1;
    if (own >= 0 && t->type_index >= 0) sub[own][t->type_index] = true;
  }
  auto close = [&]() {
    for (int k = 0; k < n; k++)
      for (int i = 0; i < n; i++)
        if (sub[i][k])
          for (int j = 0; j < n; j++)
            if (sub[k][j]) sub[i][j] = true;
  };
  close();
  for (int t = 0; t < n; t++) {
    // Either-types: their members belong to them, and they lie below every
    // common supertype of their members.
    if (!lis_either[t] || lnum_either_ty[t] == 0) continue;
    for (int m = 0; m < lnum_either_ty[t]; m++) sub[leither_ty[t][m]][t] = true;
    for (int s = 0; s < n; s++) {
      if (s == t) continue;
      bool all = true;
      for (int m = 0; m < lnum_either_ty[t] && all; m++) all = sub[leither_ty[t][m]][s];
      if (all) sub[t][s] = true;
    }
  }
  close();

  // 4. Constant list: each constant with its type and every supertype.
  for (int pass = 0; pass < 2; pass++) {
    for (const TypedList* e = pass == 0 ? gparse_constants : gparse_objects; e != nullptr;
         e = e->next) {
      int t = e->type_index;
      const char* name = e->name != nullptr ? e->name : "";
      push_fact(&gorig_constant_list, word_list2(name, ltype_names[t]));
      for (int j = 0; j < n; j++)
        if (j != t && sub[t][j]) push_fact(&gorig_constant_list, word_list2(name, ltype_names[j]));
    }
  }

  // 5. Quantifiers and parameters.
  normalize_tyl_in_pl(&gorig_goal_facts);
  normalize_operators(gloaded_ops);
  if (RvR.derived_predicates) normalize_operators(gderived_predicates);

  // 6. Declarations.
  declarations_to_words(gparse_predicates, &gpredicates_and_types);
  declarations_to_words(gparse_functions, &gfunctions_and_types);

  // 7. The typed parse lists are no longer needed.
  free_TypedList(gparse_types);
  free_TypedList(gparse_constants);
  free_TypedList(gparse_objects);
  free_TypedListList(gparse_predicates);
  free_TypedListList(gparse_functions);
  gparse_types = nullptr;
  gparse_constants = nullptr;
  gparse_objects = nullptr;
  gparse_predicates = nullptr;
  gparse_functions = nullptr;
}

// ---- ADL check and effect normal form ------------------------------------

bool is_wff(const PlNode* n) {
  if (n == nullptr) return false;
  switch (n->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
      if (n->children == nullptr) return true;
      printf("vero o false\n");
      return false;
    case ATOM:
      return n->atom != nullptr && n->children == nullptr;
    case NOT:
      return n->children != nullptr && is_wff(n->children);
    case AND:
    case OR:
      for (const PlNode* c = n->children; c != nullptr; c = c->next)
        if (!is_wff(c)) return false;
      return true;
    case ALL:
    case EX:
      return count_words(n->atom) == 2 && n->children != nullptr && is_wff(n->children);
    case BIN_COMP:
      return true;
    default:
      return false;
  }
}

bool make_conjunction_of_literals(PlNode** slot) {
  PlNode* f = *slot;
  if (f == nullptr) return false;
  if (f->connective == AND) return literals_only(f);
  if (is_literal(f)) {
    push_down_into_and(f);
    return true;
  }
  return false;
}

bool make_effects(PlNode** slot) {
  PlNode* top = *slot;
  if (top == nullptr) return false;
  if (top->connective != AND) {
    if (is_literal(top)) refuse_equality(top);
    else if (top->connective != ALL && top->connective != WHEN) return false;
    push_down_into_and(top);
  }

  int literals = 0;
  for (PlNode* c = top->children; c != nullptr; c = c->next) {
    if (is_literal(c)) {
      refuse_equality(c);
      literals++;
    } else if (c->connective == AND) {
      if (!literals_only(c)) return false;
      for (const PlNode* l = c->children; l != nullptr; l = l->next) literals++;
    } else if (c->connective == ALL) {
      if (!make_quantified_effect(c)) return false;
    } else if (c->connective == WHEN) {
      if (!check_when_condition(c)) return false;
      PlNode** effect = &c->children->next;
      if (*effect == nullptr) return false;
      if ((*effect)->connective == AND) {
        if ((*effect)->children == nullptr || !literals_only(*effect)) return false;
      } else if (is_literal(*effect)) {
        refuse_equality(*effect);
        push_down_into_and(*effect);
      } else {
        return false;
      }
    } else {
      return false;
    }
  }

  if (literals > 0) {
    // Gather the plain literals into one unconditional effect in front.
    PlNode* gathered = new_PlNode(AND);
    PlNode* w = new_PlNode(WHEN);
    w->children = new_PlNode(CONST_TRUE);
    w->children->next = gathered;
    w->next = top->children;
    top->children = w;
    PlNode* prev = w;
    while (prev->next != nullptr) {
      PlNode* c = prev->next;
      if (is_literal(c)) {
        prev->next = c->next;
        c->next = gathered->children;
        gathered->children = c;
      } else if (c->connective == AND) {
        prev->next = c->next;
        PlNode* block = c->children;
        if (block != nullptr) {
          PlNode* last = block;
          while (last->next != nullptr) last = last->next;
          last->next = gathered->children;
          gathered->children = block;
        }
        c->children = nullptr;
        c->next = nullptr;
        free_PlNode(c);
      } else {
        prev = c;
      }
    }
  }
  return true;
}

bool make_adl_domain() {
  if (gcmd_line.info_level == 101) {
    print_parse("\noriginal problem parsing is:\n", "\n\ngoal state:\n", true);
  }

  if (gorig_goal_facts == nullptr) gorig_goal_facts = new_PlNode(CONST_TRUE);
  if (!is_wff(gorig_goal_facts)) {
    printf("\nillegal goal formula");
    print_PlNode(gorig_goal_facts, 0);
    return false;
  }

  if (!check_operators(gloaded_ops)) return false;
  if (RvR.derived_predicates && !check_operators(gderived_predicates)) return false;

  if (gcmd_line.info_level == 102) {
    print_parse("\nfinal ADL representation is:\n", "\n\ngoal formula:\n", false);
  }
  return true;
}
