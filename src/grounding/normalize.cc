/*
 * Brings the goal, operator preconditions, effect conditions and derived rules into a
 * quantifier-free normal form. Atoms are decided against static information (initial facts,
 * gis_added, gis_deleted), quantifiers whose variable never occurs are dropped, and the rest are
 * expanded over their type's constants. Negations are then pushed down onto atoms and comparisons,
 * nested junctions are flattened and tautologies removed. The goal is additionally turned into a
 * disjunction of conjunctions through collect_hitting_sets, which shares the scratch state lset,
 * lmax_set and lhitting_sets. That scratch must be set up by allocate_lset or dnf before
 * ANDs_below_ORs_in_wff runs.
 */
#include "grounding/normalize.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/dump.h"
#include "grounding/inst_pre.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"

// Scratch for collect_hitting_sets: one chosen member per child of the conjunction being expanded;
// lmax_set is its capacity, grown to the widest conjunction met.
WffNode** lset = nullptr;
int lmax_set = 0;
// Conjunctions built by collect_hitting_sets, newest first; reset to empty before and after each
// expansion.
WffNode* lhitting_sets = nullptr;

namespace {

const char* kModule = "normalize";

// Equality atoms (negative predicate) always have two arguments.
int num_args(const Fact* f) { return f->predicate < 0 ? 2 : garity[f->predicate]; }

// Turns a node into a constant, releasing what it held.
void make_constant(WffNode* w, int connective) {
  w->connective = connective;
  // The node's own subtrees, fact and name are released; its next and prev stay, so it keeps its
  // place among its siblings.
  free(w->fact);
  w->fact = nullptr;
  free_WffNode(w->son);
  w->son = nullptr;
  free_WffNode(w->children);
  w->children = nullptr;
  free(w->var_name);
  w->var_name = nullptr;
}

// Unlinks a child from its parent's list.
void unlink_child(WffNode* parent, WffNode* c) {
  if (c->prev != nullptr) {
    c->prev->next = c->next;
  } else {
    // A first child has no prev, so the parent's head pointer moves instead.
    parent->children = c->next;
  }
  if (c->next != nullptr) c->next->prev = c->prev;
  c->next = c->prev = nullptr;
}

// Puts the children of `c` in the place of `c` among the children of its
// parent `w`; `c` leaves the list (its own fields are left as they are).
void splice_in_children(WffNode* w, WffNode* c) {
  WffNode* first = c->children;
  if (first == nullptr) {
    // An empty junction simply disappears from the list.
    unlink_child(w, c);
    return;
  }
  WffNode* last = first;
  while (last->next != nullptr) last = last->next;
  first->prev = c->prev;
  if (c->prev != nullptr) {
    c->prev->next = first;
  } else {
    w->children = first;
  }
  // c's fields still point into the list; callers must clear c->children before releasing c, or
  // the spliced nodes would be freed with it.
  last->next = c->next;
  if (c->next != nullptr) c->next->prev = last;
}

// The parent takes over the contents of its only child; the child's record
// is released. The child's time marker goes with it: a conjunction left
// with one at-end condition is that at-end condition.
void take_over_child(WffNode* w, WffNode* c) {
  // Fields move rather than copy, so only c's record is freed; w keeps its own next and prev and
  // so its position in its parent.
  w->connective = c->connective;
  w->time_spec = c->time_spec;
  w->var = c->var;
  w->var_type = c->var_type;
  free(w->var_name);
  w->var_name = c->var_name;
  free(w->fact);
  w->fact = c->fact;
  w->son = c->son;
  w->children = c->children;
  w->comparison = c->comparison;
  w->substitutions = c->substitutions;
  free(c);
}

// An initial fact of the atom's predicate matches the atom.
bool initial_fact_matches(const Fact* atom, const Fact* init) {
  for (int i = 0; i < garity[atom->predicate]; i++) {
    // Negative arguments are variables and match anything: the atom (at ?x b) matches the initial
    // fact (at a b).
    if (atom->args[i] < 0 || init->args[i] < 0) continue;
    if (atom->args[i] != init->args[i]) return false;
  }
  return true;
}

bool some_initial_fact_matches(const Fact* f) {
  int p = f->predicate;
  // Without the initial tables nothing can match.
  if (ginitial_predicate == nullptr || gnum_initial_predicate == nullptr) return false;
  for (int i = 0; i < gnum_initial_predicate[p]; i++) {
    if (initial_fact_matches(f, &ginitial_predicate[p][i])) return true;
  }
  return false;
}

// Decides an atom from the static information; equalities by their
// arguments. Marks an undecided atom checked.
void decide_atom(WffNode* w) {
  Fact* f = w->fact;
  if (f->predicate == FACT_EQ) {
    // Equal arguments, whether the same constant or the same variable, make the equality true.
    if (f->args[0] == f->args[1]) {
      make_constant(w, CONST_TRUE);
    } else if (f->args[0] < 0 || f->args[1] < 0) {
      // A variable on either side leaves the equality undecided and unchecked, so a later
      // substitution in expand decides it again.
      return;
    } else {
      make_constant(w, CONST_FALSE);
    }
    return;
  }
  // Never false means true; never true means false. An atom that can be either is marked checked
  // so simplify does not retry it.
  if (!possibly_negative(f)) {
    make_constant(w, CONST_TRUE);
  } else if (!possibly_positive(f)) {
    make_constant(w, CONST_FALSE);
  } else {
    w->checked = 1;
  }
}

void simplify(WffNode* w);

// AND and OR: `stop` is the constant that decides the node at once, the
// other one is dropped from the children.
void simplify_junction(WffNode* w, int stop) {
  // For AND the stop value is FALSE and TRUE children are dropped; for OR the reverse. AND(TRUE,
  // a, FALSE) thus drops TRUE, keeps a, and becomes FALSE at the third child.
  int drop = stop == CONST_FALSE ? CONST_TRUE : CONST_FALSE;
  WffNode* c = w->children;
  while (c != nullptr) {
    simplify(c);
    if (c->connective == stop) {
      // make_constant frees all children, c included, so the loop must end here.
      make_constant(w, stop);
      return;
    }
    // Saved before unlinking, which clears c->next.
    WffNode* next = c->next;
    if (c->connective == drop) {
      unlink_child(w, c);
      free_single_WffNode(c);
    }
    c = next;
  }
  if (w->children == nullptr) {
    // A junction whose children were all dropped takes the neutral value: an AND of only TRUE
    // children is TRUE, an empty OR is FALSE.
    w->connective = drop;
  } else if (w->children->next == nullptr) {
    // A single remaining child replaces the junction.
    take_over_child(w, w->children);
  }
}

void simplify(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case BIN_COMP:
      return;
    case ATOM:
      if (!w->checked) decide_atom(w);
      return;
    case NOT:
      simplify(w->son);
      if (w->son->connective == CONST_TRUE || w->son->connective == CONST_FALSE) {
        // Negating a constant flips it; make_constant releases the son.
        make_constant(w, w->son->connective == CONST_TRUE ? CONST_FALSE : CONST_TRUE);
      }
      return;
    case AND:
      simplify_junction(w, CONST_FALSE);
      return;
    case OR:
      simplify_junction(w, CONST_TRUE);
      return;
    case ALL:
    case EX:
      simplify(w->son);
      if (w->son->connective == CONST_TRUE || w->son->connective == CONST_FALSE) {
        // A quantifier over a constant body has that body's value.
        make_constant(w, w->son->connective);
      }
      return;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: simplify, non logical %d\n\n", w->connective);
  }
}

void remove_unused_vars(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return;
    case NOT:
      remove_unused_vars(w->son);
      return;
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) remove_unused_vars(c);
      return;
    case ALL:
    case EX: {
      remove_unused_vars(w->son);
      // Variables are stored in arguments as ~index, so the quantifier's variable is searched as
      // ~w->var.
      if (var_used_in_wff(~w->var, w->son)) return;
      // The quantifier disappears, so every variable with a higher index moves down by one before
      // the body takes the node's place.
      decrement_inferior_vars(w->var, w->son);
      WffNode* s = w->son;
      w->son = nullptr;
      take_over_child(w, s);
      return;
    }
    default:
      tav_fatal(stdout, 1, "\nwon't get here: remove var, non logical %d\n\n", w->connective);
  }
}

void expand(WffNode* w, const char* name, int var, int constant);

void expand_quantifier(WffNode* w) {
  WffNode* body = w->son;
  w->son = nullptr;
  int t = w->var_type;
  int v = w->var;
  // ALL becomes the conjunction and EX the disjunction of one body copy per constant of the type.
  // An empty type leaves no children, which simplify later turns into TRUE for ALL and FALSE for
  // EX.
  w->connective = w->connective == ALL ? AND : OR;
  w->children = nullptr;
  for (int i = 0; i < gtype_size[t]; i++) {
    WffNode* copy = copy_Wff(body);
    expand(copy, w->var_name, v, gtype_consts[t][i]);
    // Copies are prepended, so the children end up in reverse constant order.
    copy->next = w->children;
    if (w->children != nullptr) w->children->prev = copy;
    w->children = copy;
  }
  free_single_WffNode(body);
  w->var = -1;
  w->var_type = -1;
  free(w->var_name);
  w->var_name = nullptr;
  // Nested quantifiers were only substituted into above; this pass with var -1 expands them inside
  // each copy.
  for (WffNode* c = w->children; c != nullptr; c = c->next) expand(c, nullptr, -1, -1);
}

void expand(WffNode* w, const char* name, int var, int constant) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
      return;
    case ATOM: {
      // var -1 is a plain descent with no substitution; atoms stay as they are.
      if (var == -1) return;
      Fact* f = w->fact;
      bool replaced = false;
      for (int i = 0; i < num_args(f); i++) {
        // With var 0 and constant 5, (at ?0 ?1) becomes (at 5 ?1).
        if (f->args[i] == ~var) {
          f->args[i] = constant;
          replaced = true;
        }
      }
      // A substituted or never checked atom may now be decidable from static information.
      if (f->predicate == FACT_EQ || replaced || !w->checked) decide_atom(w);
      return;
    }
    case NOT:
      expand(w->son, name, var, constant);
      return;
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) expand(c, name, var, constant);
      return;
    case ALL:
    case EX:
      // Inside a substitution pass, a nested quantifier only receives the substitution; it is
      // expanded later by the descent at the end of expand_quantifier.
      if (var != -1) {
        expand(w->son, name, var, constant);
      } else {
        expand_quantifier(w);
      }
      return;
    case BIN_COMP: {
      // Comparisons refer to variables by name, so without a name there is nothing to replace.
      if (name == nullptr) return;
      VarList* b = new_VarList(name, constant);
      b->next = w->substitutions;
      w->substitutions = b;
      // The binding is recorded in substitutions and the name is replaced in the parse tree by the
      // constant's name.
      replace_var_with_const(name, constant, w->comparison);
      w->checked = 1;
      return;
    }
    default:
      tav_fatal(stdout, 1, "\nwon't get here: expansion, non logical %d\n\n", w->connective);
  }
}

// The opposite relation of a negated comparison.
void reverse_relation(PlNode* relation) {
  switch (relation->connective) {
    case LESS_THAN:
      // NOT(a < b) is a >= b, and likewise for the other strict and non-strict relations.
      relation->connective = GREATER_OR_EQUAL;
      break;
    case LESS_THAN_OR_EQUAL:
      relation->connective = GREATER_THAN;
      break;
    case GREATER_THAN:
      relation->connective = LESS_THAN_OR_EQUAL;
      break;
    case GREATER_OR_EQUAL:
      relation->connective = LESS_THAN;
      break;
    case EQUAL:
      // nots_down turns a negated equality into a disjunction before calling here; this warning
      // only covers other callers, and leaves the relation as it is.
      printf("\n\nWarning: numeric NOT EQUAL found in action preconditions. Not handled yet.");
      break;
    default:
      tav_fatal(stdout, 1, "\n\nError: Invalid numeric action precondition.");
  }
}

void nots_down(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return;
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) nots_down(c);
      return;
    case ALL:
    case EX:
      // Quantifiers must be expanded before negations are pushed down.
      tav_fatal(stdout, 1, "\ntrying to put nots down in quantified formula! debug me\n\n");
    case NOT:
      break;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: nots down, non logical %d\n\n", w->connective);
  }
  // From here w is a NOT whose son s is rewritten into w itself.
  WffNode* s = w->son;
  switch (s->connective) {
    case BIN_COMP: {
      if (s->comparison == nullptr || s->comparison->children == nullptr) {
        tav_fatal(stdout, 1, "\n\nError: Invalid numeric action precondition.");
      }
      if (s->comparison->children->connective == EQUAL) {
        // a != b holds where a < b or a > b: the NOT becomes that OR.
        WffNode* above = copy_Wff(s);
        // s is reused as the "<" member and its copy becomes the ">" member.
        above->comparison->children->connective = GREATER_THAN;
        s->comparison->children->connective = LESS_THAN;
        w->connective = OR;
        w->son = nullptr;
        w->children = s;
        s->next = above;
        s->prev = nullptr;
        above->prev = s;
        return;
      }
      // Other relations are reversed in place and the comparison moves up into w; only s's record
      // is freed.
      reverse_relation(s->comparison->children);
      w->connective = BIN_COMP;
      w->comparison = s->comparison;
      w->substitutions = s->substitutions;
      w->checked = s->checked;
      w->son = nullptr;
      free(s);
      return;
    }
    // Double negation: w takes the grandchild's contents and is processed again, as that
    // grandchild may itself be a NOT.
    case NOT: {
      WffNode* g = s->son;
      w->connective = g->connective;
      w->fact = g->fact;
      w->son = g->son;
      w->children = g->children;
      w->comparison = g->comparison;
      w->substitutions = g->substitutions;
      free(g);
      free(s);
      nots_down(w);
      return;
    }
    case AND:
    case OR: {
      // De Morgan: NOT(AND(a, b)) becomes OR(NOT a, NOT b), and NOT(OR(a, b)) becomes AND(NOT a,
      // NOT b).
      w->connective = s->connective == AND ? OR : AND;
      w->children = s->children;
      w->son = nullptr;
      free(s);
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        // The NOT node takes the child's place in the list and the child's
        // contents move below it.
        WffNode* inner = new_WffNode(c->connective);
        // The list node c itself becomes the NOT, so sibling links stay valid; its former contents
        // move into inner.
        memcpy(inner, c, sizeof(WffNode));
        inner->next = inner->prev = nullptr;
        int16_t t = c->time_spec;
        WffNode* next = c->next;
        WffNode* prev = c->prev;
        memset(c, 0, sizeof(WffNode));
        c->connective = NOT;
        c->var = -1;
        c->var_type = -1;
        c->complemented_predicate = -1;
        // The child's time marker stays on the NOT that now heads it.
        c->time_spec = t;
        c->son = inner;
        c->next = next;
        c->prev = prev;
        nots_down(c);
      }
      return;
    }
    default:
      // A NOT above an atom or a constant is already in normal form and stays.
      return;
  }
}

// The descent of the junction rewrites: true for AND and OR; constants,
// atoms and comparisons are left alone, NOT and quantifiers hand their body
// to `pass`. Any other connective ends the run, naming the pass `what`.
bool is_junction(WffNode* w, void (*pass)(WffNode*), const char* what) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return false;
    case NOT:
    case ALL:
    case EX:
      pass(w->son);
      return false;
    case AND:
    case OR:
      return true;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: %s, non logical %d\n\n", what, w->connective);
  }
}

// Flattens nested junctions of the same kind: AND(a, AND(b, c)) becomes AND(a, b, c). Children are
// merged first, so a chain of nested ANDs flattens in one pass.
void merge(WffNode* w) {
  if (!is_junction(w, merge, "merge")) return;
  WffNode* c = w->children;
  while (c != nullptr) {
    merge(c);
    WffNode* next = c->next;
    if (c->connective == w->connective) {
      splice_in_children(w, c);
      // Cleared so that releasing c does not free the children just spliced into w.
      c->children = nullptr;
      c->next = c->prev = nullptr;
      free_single_WffNode(c);
    }
    c = next;
  }
}

// Atoms with the same time marker, predicate and arguments.
bool same_atom(const WffNode* a, const WffNode* b) {
  // The same atom at start and at end counts as two different conditions.
  if (a->time_spec != b->time_spec) return false;
  const Fact* f = a->fact;
  const Fact* g = b->fact;
  if (f->predicate != g->predicate) return false;
  for (int i = 0; i < num_args(f); i++) {
    if (f->args[i] != g->args[i]) return false;
  }
  return true;
}

bool negated_atom(const WffNode* w) {
  return w->connective == NOT && w->son != nullptr && w->son->connective == ATOM;
}

// Only direct children are compared, after each child has been processed itself.
void tautologies(WffNode* w) {
  if (!is_junction(w, tautologies, "tautologies")) return;
  for (WffNode* c = w->children; c != nullptr; c = c->next) tautologies(c);
  for (WffNode* i = w->children; i != nullptr; i = i->next) {
    WffNode* j = i->next;
    while (j != nullptr) {
      WffNode* next = j->next;
      if (i->connective == ATOM && j->connective == ATOM) {
        if (same_atom(i, j)) {
          // Duplicate atoms collapse to the first occurrence.
          unlink_child(w, j);
          free_single_WffNode(j);
        }
      } else if ((i->connective == ATOM && negated_atom(j) && same_atom(i, j->son)) ||
                 (j->connective == ATOM && negated_atom(i) && same_atom(j, i->son))) {
        // An atom together with its negation decides the junction: OR(p, NOT p) is TRUE and AND(p,
        // NOT p) is FALSE. make_constant frees the children, so the scan stops.
        make_constant(w, w->connective == AND ? CONST_FALSE : CONST_TRUE);
        return;
      }
      j = next;
    }
  }
}

// Flattens one level only, with no recursion; free releases just c's record since its children
// were spliced into w.
void merge_next_step(WffNode* w) {
  WffNode* c = w->children;
  while (c != nullptr) {
    WffNode* next = c->next;
    if (c->connective == w->connective) {
      splice_in_children(w, c);
      free(c);
    }
    c = next;
  }
}

// Brings a NOT-free-of-junctions formula into disjunctive form; NOT is treated as a leaf, so
// negations must already sit on atoms.
void ands_below_ors(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case NOT:
    case BIN_COMP:
      return;
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) ands_below_ors(c);
      merge_next_step(w);
      return;
    case AND: {
      // n counts all children and k only the OR children.
      int n = 0;
      int k = 0;
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        ands_below_ors(c);
        n++;
        if (c->connective == OR) k++;
      }
      // AND(a, OR(b, c), OR(d, e)) becomes OR of (a b d), (a b e), (a c d) and (a c e): one
      // conjunction per choice of one member from each OR child.
      if (k > 0) {
        lhitting_sets = nullptr;
        // Each conjunction takes one member per child, so n slots in lset are enough.
        if (lmax_set < n) {
          free(lset);
          lset = tav_alloc<WffNode*>(n, kModule, 1);
          lmax_set = n;
        }
        collect_hitting_sets(w->children, 0);
        // The conjunctions hold copies, so the original children are released.
        free_WffNode(w->children);
        w->connective = OR;
        w->children = lhitting_sets;
        lhitting_sets = nullptr;
      }
      merge_next_step(w);
      return;
    }
    case ALL:
    case EX:
      tav_fatal(stdout, 1, "\ntrying to put quantified formula into DNF! (ands down) debug me\n\n");
    default:
      tav_fatal(stdout, 1, "\nwon't get here: ands down, non logical %d\n\n", w->connective);
  }
}

void allocate_lset() {
  if (lset != nullptr) return;
  // Made once at a size of 1000; ands_below_ors grows it when a conjunction is wider.
  lset = tav_alloc<WffNode*>(1000, kModule, 2);
  lmax_set = 1000;
}

// The nine steps that bring a formula into normal form.
void normalize_formula(WffNode** w) {
  if (*w == nullptr) return;
  // Static simplification comes first, so decided atoms are gone before expansion multiplies them.
  simplify_wff(w);
  remove_unused_vars_in_wff(w);
  expand_quantifiers_in_wff(w, nullptr, -1, -1);
  // Expansion must precede this step, as nots_down refuses quantifiers.
  NOTs_down_in_wff(w);
  cleanup_wff(w);
}

void normalize_operator(Operator* op) {
  // The implicit inequalities are added first, so they are normalized with the rest.
  add_implicit_preconds(op);
  // An operator left without a precondition keeps its effect conditions as they are.
  if (op->preconds == nullptr) return;
  normalize_formula(&op->preconds);
  for (Effect* e = op->effects; e != nullptr; e = e->next) normalize_formula(&e->conditions);
}

}  // namespace

void free_single_WffNode(WffNode* w) {
  if (w == nullptr) return;
  // Cleared so that free_WffNode, which also takes whole sibling lists, releases only this node
  // and what hangs below it.
  w->next = nullptr;
  free_WffNode(w);
}

bool possibly_negative(const Fact* f) {
  int p = f->predicate;
  // Deleted by some action means possibly false.
  if (gis_deleted[p]) return true;
  for (int i = 0; i < garity[p]; i++) {
    // A variable argument cannot be decided from the initial facts.
    if (f->args[i] < 0) return true;
  }
  // Under the closed world, a predicate with no initial facts is false somewhere.
  if (gnum_initial_predicate == nullptr || gnum_initial_predicate[p] == 0) return true;
  return !some_initial_fact_matches(f);
}

bool possibly_positive(const Fact* f) {
  // Added by some action, or matching some initial fact (variables matching anything).
  return gis_added[f->predicate] || some_initial_fact_matches(f);
}

void simplify_wff(WffNode** w) { simplify(*w); }

void remove_unused_vars_in_wff(WffNode** w) { remove_unused_vars(*w); }

bool var_used_in_wff(int code, WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case BIN_COMP:
      // Constants and comparisons count as a use, so quantifiers over them are kept.
      return true;
    case ATOM: {
      const Fact* f = w->fact;
      if (f->predicate == FACT_EQ) return f->args[0] == code || f->args[1] == code;
      for (int i = 0; i < num_args(f); i++) {
        if (f->args[i] < 0 && f->args[i] == code) return true;
      }
      return false;
    }
    case NOT:
    case ALL:
    case EX:
      return var_used_in_wff(code, w->son);
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        if (var_used_in_wff(code, c)) return true;
      }
      return false;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: var used ?, non logical %d\n\n", w->connective);
  }
}

void decrement_inferior_vars(int var, WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case BIN_COMP:
      return;
    case ATOM: {
      Fact* f = w->fact;
      for (int i = 0; i < num_args(f); i++) {
        // Raising ~k by one gives ~(k - 1): with var 1, argument ~3 becomes ~2.
        if (f->args[i] < 0 && ~f->args[i] > var) f->args[i]++;
      }
      return;
    }
    case NOT:
      decrement_inferior_vars(var, w->son);
      return;
    case ALL:
    case EX:
      // Quantifiers nested deeper carry higher indices and move down by one as well.
      w->var--;
      decrement_inferior_vars(var, w->son);
      return;
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) decrement_inferior_vars(var, c);
      return;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: decrement, non logical %d\n\n", w->connective);
  }
}

void expand_quantifiers_in_wff(WffNode** w, const char* name, int var, int constant) {
  expand(*w, name, var, constant);
}

void replace_var_with_const(const char* name, int constant, PlNode* tree) {
  if (tree == nullptr) return;
  switch (tree->connective) {
    case ATOM:
    case FN_HEAD:
      for (TokenList* t = tree->atom; t != nullptr; t = t->next) {
        if (t->item != nullptr && strcmp(t->item, name) == 0) {
          free(t->item);
          // Each matching token gets its own copy of the constant's name.
          t->item = copy_Token(gconstants[constant]);
        }
      }
      return;
    case NOT:
    case AND:
    case OR:
    case NUM_EXP:
    case F_EXP:
    case F_EXP_T:
    case BIN_COMP:
    case LESS_THAN:
    case LESS_THAN_OR_EQUAL:
    case EQUAL:
    case GREATER_THAN:
    case GREATER_OR_EQUAL:
    case MUL:
    case DIV:
    case MINUS:
    case UMINUS:
    case PLUS:
    case ASSIGN:
    case INCREASE:
    case DECREASE:
    case SCALE_UP:
    case SCALE_DOWN:
    case MINIMIZE:
    case MAXIMIZE:
    case METRIC:
      for (PlNode* c = tree->children; c != nullptr; c = c->next) {
        replace_var_with_const(name, constant, c);
      }
      return;
    default:
      return;
  }
}

WffNode* copy_Wff(const WffNode* w) {
  WffNode* n = new_WffNode(w->connective);
  n->time_spec = w->time_spec;
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
      break;
    case ATOM:
      n->fact = new_Fact();
      n->fact->suspected = w->fact->suspected;
      n->fact->predicate = w->fact->predicate;
      for (int i = 0; i < num_args(w->fact); i++) n->fact->args[i] = w->fact->args[i];
      // The atom's own time marker: the hard instantiation reads it.
      n->fact->time_spec = w->fact->time_spec;
      n->checked = w->checked;
      break;
    case NOT:
      n->son = copy_Wff(w->son);
      break;
    case ALL:
    case EX:
      n->var = w->var;
      n->var_type = w->var_type;
      n->var_name = copy_Token(w->var_name);
      n->son = copy_Wff(w->son);
      break;
    case AND:
    case OR:
      for (const WffNode* c = w->children; c != nullptr; c = c->next) {
        WffNode* cc = copy_Wff(c);
        // Children are prepended, so the copy lists them in reverse order.
        cc->next = n->children;
        if (n->children != nullptr) n->children->prev = cc;
        n->children = cc;
      }
      break;
    case BIN_COMP:
      n->comparison = copy_PlNode(w->comparison);
      n->substitutions = copy_VarList(w->substitutions);
      n->checked = w->checked;
      break;
    default:
      tav_fatal(stdout, 1, "\nwon't get here: copy, non logical %d\n\n", w->connective);
  }
  return n;
}

void NOTs_down_in_wff(WffNode** w) { nots_down(*w); }

void merge_ANDs_and_ORs_in_wff(WffNode** w) { merge(*w); }

void detect_tautologies_in_wff(WffNode** w) { tautologies(*w); }

void cleanup_wff(WffNode** w) {
  // Merging first lets tautology detection see atoms lifted from nested junctions. Simplify can
  // collapse a one-child junction into its parent, so tautology detection and merging run again.
  merge_ANDs_and_ORs_in_wff(w);
  detect_tautologies_in_wff(w);
  simplify_wff(w);
  detect_tautologies_in_wff(w);
  merge_ANDs_and_ORs_in_wff(w);
}

void ANDs_below_ORs_in_wff(WffNode** w) { ands_below_ors(*w); }

void dnf(WffNode** w) {
  allocate_lset();
  ANDs_below_ORs_in_wff(w);
}

void collect_hitting_sets(WffNode* member, int i) {
  // Non-OR members are always part of every conjunction and are placed consecutively in lset.
  while (member != nullptr && member->connective != OR) {
    lset[i++] = member;
    member = member->next;
  }
  if (member != nullptr) {
    // At the first OR member each of its children in turn takes slot i, and the rest of the list
    // is processed from there.
    for (WffNode* c = member->children; c != nullptr; c = c->next) {
      lset[i] = c;
      collect_hitting_sets(member->next, i + 1);
    }
    return;
  }
  // The end of the list completes one choice: a conjunction of copies of the i chosen members,
  // prepended to lhitting_sets.
  WffNode* conj = new_WffNode(AND);
  for (int k = 0; k < i; k++) {
    WffNode* cc = copy_Wff(lset[k]);
    cc->next = conj->children;
    if (conj->children != nullptr) conj->children->prev = cc;
    conj->children = cc;
  }
  conj->next = lhitting_sets;
  if (lhitting_sets != nullptr) lhitting_sets->prev = conj;
  lhitting_sets = conj;
}

void merge_next_step_ANDs_and_ORs_in_wff(WffNode** w) { merge_next_step(*w); }

void add_implicit_preconds(Operator* op) {
  // With same_objects set, parameters may bind the same object and no inequalities are added.
  if (RvR.same_objects) return;
  for (Effect* e1 = op->effects; e1 != nullptr; e1 = e1->next) {
    for (Literal* l1 = e1->effects; l1 != nullptr; l1 = l1->next) {
      // l2 runs over the later literals of the same effect and then over those of all later
      // effects, so each pair is seen once.
      Effect* e2 = e1;
      Literal* l2 = l1->next;
      while (true) {
        while (l2 == nullptr) {
          e2 = e2->next;
          if (e2 == nullptr) break;
          l2 = e2->effects;
        }
        if (e2 == nullptr) break;
        const Fact& f1 = l1->fact;
        const Fact& f2 = l2->fact;
        // An add and a delete on the same predicate must not address the same fact: for add (p ?x)
        // and delete (p ?y), NOT(?x = ?y) is added.
        if (f1.predicate == f2.predicate && f1.predicate >= 0 && l1->negated != l2->negated) {
          for (int i = 0; i < garity[f1.predicate]; i++) {
            int a = f1.args[i];
            int b = f2.args[i];
            // Only the operator's own parameters may stand in its
            // precondition; an effect's forall variable is out of scope.
            if (a >= 0 || ~a >= op->num_vars || a == b) continue;
            // One inequality is added for each argument position where the first literal has an
            // operator parameter that differs from the second.
            if (b < 0 && ~b >= op->num_vars) continue;
            if (RvR.info_search > 4 && RvR.verbose) {
              printf("\nImpongo una disuglualianza tra i parametri : %d e %d", ~a, b < 0 ? ~b : b);
            }
            WffNode* eq = new_WffNode(ATOM);
            eq->fact = new_Fact();
            eq->fact->predicate = FACT_EQ;
            eq->fact->args[0] = a;
            eq->fact->args[1] = b;
            if (RvR.try_suspected_actions) eq->fact->suspected = 1;
            WffNode* neq = new_WffNode(NOT);
            neq->son = eq;
            // Prepended to an existing conjunction; otherwise a new conjunction holds the
            // inequality followed by the old precondition.
            if (op->preconds != nullptr && op->preconds->connective == AND) {
              neq->next = op->preconds->children;
              if (neq->next != nullptr) neq->next->prev = neq;
              op->preconds->children = neq;
            } else {
              WffNode* conj = new_WffNode(AND);
              conj->children = neq;
              if (op->preconds != nullptr) {
                neq->next = op->preconds;
                op->preconds->prev = neq;
                op->preconds->next = nullptr;
              }
              op->preconds = conj;
            }
          }
        }
        l2 = l2->next;
      }
    }
  }
}

void normalize_all_wffs() {
  if (ggoal != nullptr) {
    normalize_formula(&ggoal);
    // A goal decided FALSE by static information ends the run at once.
    if (ggoal->connective == CONST_FALSE) {
      tav_fatal(stdout, 1, "\nwq: goal can be simplified to FALSE. No plan will solve it\n\n");
    }
  }
  allocate_lset();
  if (ggoal != nullptr) {
    // Only the goal is brought into disjunctive form here; operators keep the normal form from
    // normalize_formula.
    ANDs_below_ORs_in_wff(&ggoal);
    cleanup_wff(&ggoal);
  }
  for (int i = 0; i < gnum_operators; i++) {
    if (goperators[i] != nullptr) normalize_operator(goperators[i]);
  }
  if (RvR.derived_predicates) {
    for (int i = 0; i < gnum_derived_predicates && i < MAX_DERIVED_PREDICATES; i++) {
      if (gderivedpred[i] != nullptr) normalize_operator(gderivedpred[i]);
    }
  }
  // Info level 107 dumps the operators and goal after normalization.
  if (gcmd_line.info_level == 107) {
    printf("\n\ndomain with normalized PL1 formula:");
    printf("\n\noperators are:");
    for (int i = 0; i < gnum_operators; i++) print_Operator(goperators[i]);
    printf("\n\n");
    printf("\n\ngoal is:\n");
    print_Wff(ggoal, 0);
  }
}
