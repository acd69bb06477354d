/*
 * Sorts the operators, and the derived-predicate rules when they are enabled, into easy ones,
 * whose precondition and every effect condition are already in disjunctive normal form, and hard
 * ones, kept as plain Operator pointers. Each easy operator is rewritten as one NormOperator per
 * disjunct of its precondition, with flat Fact arrays for the conditions, numeric comparisons
 * copied aside, and one NormEffect per disjunct of each effect condition. split_domain runs two
 * passes over each input array. split_array clears the hard flag of easy operators and sizes the
 * arrays from the summed is_dnf disjunct counts. fill_arrays then routes each operator by that
 * flag.
 */
#include "grounding/split.h"

#include <cstdio>
#include <cstdlib>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/dump.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"

// The easy arrays hold one normalized record per precondition disjunct, and the hard arrays hold
// the source operators unchanged. split_array resets both counts to 0 before fill_arrays appends
// to them.
NormOperator** geasy_operators = nullptr;
int gnum_easy_operators = 0;
Operator** ghard_operators = nullptr;
int gnum_hard_operators = 0;
NormOperator** geasy_derivedpred = nullptr;
int gnum_easy_derivedpred = 0;
Operator** ghard_derivedpred = nullptr;
int gnum_hard_derivedpred = 0;

// split_domain only resets each count here to -1.
int gintersected_types[MAX_TYPES][MAX_TYPE_INTERSECTIONS];
int gnum_intersected_types[MAX_TYPES];

namespace {

const char* kModule = "split";

// Any unexpected connective met while flattening ends the run through tav_fatal, so callers need
// no error path.
[[noreturn]] void bad_dnf() {
  tav_fatal(stdout, 1, "\nwon't get here: non OR, AND, ATOM, TRUE, FALSE in dnf. debug me\n\n");
}

// An inequality arrives as a NOT over an equality atom. is_dnf accepts no other NOT.
bool is_neq(const WffNode* w) {
  return w->connective == NOT && w->son != nullptr && w->son->connective == ATOM &&
         w->son->fact->predicate == FACT_EQ;
}

// These are the members allowed directly in a conjunction or as a whole disjunct: an atom, a
// numeric comparison or an inequality.
bool simple_member(const WffNode* w) {
  return w->connective == ATOM || w->connective == BIN_COMP || is_neq(w);
}

bool and_passes(const WffNode* w) {
  for (const WffNode* c = w->children; c != nullptr; c = c->next) {
    if (!simple_member(c)) return false;
  }
  return true;
}

// Equality atoms carry a negative predicate and always have two arguments. Other predicates take
// their arity from garity.
int num_args(const Fact* f) { return f->predicate < 0 ? 2 : garity[f->predicate]; }

// A simple condition as a Fact; `in_and` selects the time marker of the
// equality atom under a NOT.
void condition_to_fact(const WffNode* w, Fact* f, bool in_and) {
  if (w->connective == ATOM) {
    f->predicate = w->fact->predicate;
    for (int i = 0; i < num_args(w->fact); i++) f->args[i] = w->fact->args[i];
    f->time_spec = w->time_spec;
    f->suspected = w->fact->suspected;
  } else if (is_neq(w)) {
    f->predicate = FACT_NEQ;
    f->args[0] = w->son->fact->args[0];
    f->args[1] = w->son->fact->args[1];
    // Inside a conjunction the time marker comes from the equality atom; otherwise it comes from
    // the NOT node itself.
    f->time_spec = in_and ? w->son->time_spec : w->time_spec;
    f->suspected = w->son->fact->suspected;
  } else {
    bad_dnf();
  }
}

// Comparisons are not Facts. A copy goes to the tail of numeric_preconds so their order follows
// the formula, and the copied substitution list, if any, is chained after the existing ones.
void add_numeric(NormOperator* nop, const WffNode* w) {
  PlNode* c = copy_PlNode(w->comparison);
  if (nop->numeric_preconds == nullptr) {
    nop->numeric_preconds = c;
  } else {
    PlNode* last = nop->numeric_preconds;
    while (last->next != nullptr) last = last->next;
    last->next = c;
  }
  VarList* v = copy_VarList(w->substitutions);
  if (v == nullptr) return;
  if (nop->numeric_precond_vars == nullptr) {
    nop->numeric_precond_vars = v;
  } else {
    VarList* last = nop->numeric_precond_vars;
    while (last->next != nullptr) last = last->next;
    last->next = v;
  }
}

// The conditions of one disjunct (a simple condition or a conjunction).
void fill_disjunct(NormOperator* nop, const WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
      return;
    case ATOM:
    case NOT:
      nop->preconds = tav_alloc<Fact>(1, kModule, 1);
      condition_to_fact(w, &nop->preconds[0], false);
      nop->num_preconds = 1;
      return;
    case BIN_COMP:
      add_numeric(nop, w);
      return;
    case AND: {
      // Comparisons get no Fact slot, so the array is sized by the other children. For example, an
      // AND of two atoms and one comparison allocates two Facts and adds one numeric precondition.
      // With only comparisons, nothing is allocated and num_preconds stays 0.
      int n = 0;
      for (const WffNode* c = w->children; c != nullptr; c = c->next) {
        if (c->connective != BIN_COMP) n++;
      }
      if (n > 0) nop->preconds = tav_alloc<Fact>(n, kModule, 2);
      for (const WffNode* c = w->children; c != nullptr; c = c->next) {
        if (c->connective == BIN_COMP) {
          add_numeric(nop, c);
        } else {
          condition_to_fact(c, &nop->preconds[nop->num_preconds++], true);
        }
      }
      return;
    }
    default:
      bad_dnf();
  }
}

// Effects are built per record, so each disjunct's NormOperator gets its own NormEffect copies.
// The number of slots comes from split_array's sum of disjunct counts.
void append_record(NormOperator* nop, Operator* op, NormOperator** array, int* count) {
  make_normal_effects(&nop, op);
  array[(*count)++] = nop;
}

// Gathers every atom with a non-negative predicate in the whole formula, including those under
// NOT, using the same rule count_all_facts used to size or_preconds. Only the predicate and the
// arguments are copied.
void collect_or_atoms(const WffNode* w, NormOperator* nop) {
  switch (w->connective) {
    case ATOM:
      if (w->fact->predicate >= 0) {
        Fact* f = &nop->or_preconds[nop->num_or_preconds++];
        f->predicate = w->fact->predicate;
        for (int i = 0; i < garity[f->predicate]; i++) f->args[i] = w->fact->args[i];
      }
      return;
    case NOT:
      collect_or_atoms(w->son, nop);
      return;
    case AND:
    case OR:
      for (const WffNode* c = w->children; c != nullptr; c = c->next) collect_or_atoms(c, nop);
      return;
    default:
      return;
  }
}

// Appends the condition facts of one effect condition member.
void add_effect_condition(NormEffect* ne, const WffNode* w, int room) {
  // The array is allocated once, with `room` slots, on the first member, so callers pass the full
  // member count of the conjunction up front.
  if (ne->conditions == nullptr) ne->conditions = tav_alloc<Fact>(room, kModule, 3);
  // A numeric comparison cannot stand in an effect condition and ends the run.
  if (w->connective == BIN_COMP) bad_dnf();
  condition_to_fact(w, &ne->conditions[ne->num_conditions++], true);
}

NormEffect* new_effect_instance(const Effect* e) {
  NormEffect* ne = new_NormEffect1(e);
  // Literals are counted first so that adds and dels are allocated exactly; a second pass then
  // copies them in list order.
  for (const Literal* l = e->effects; l != nullptr; l = l->next) {
    if (l->negated) {
      ne->num_dels++;
    } else {
      ne->num_adds++;
    }
  }
  if (ne->num_adds > 0) ne->adds = tav_alloc<Fact>(ne->num_adds, kModule, 4);
  if (ne->num_dels > 0) ne->dels = tav_alloc<Fact>(ne->num_dels, kModule, 5);
  int a = 0;
  int d = 0;
  for (const Literal* l = e->effects; l != nullptr; l = l->next) {
    Fact* f = l->negated ? &ne->dels[d++] : &ne->adds[a++];
    f->predicate = l->fact.predicate;
    for (int i = 0; i < num_args(&l->fact); i++) f->args[i] = l->fact.args[i];
    f->time_spec = l->fact.time_spec;
  }
  return ne;
}

// Prepends to the doubly linked list, so a record's effects end up in the reverse order of the
// operator's effects.
void push_effect(NormOperator* nop, NormEffect* ne) {
  ne->next = nop->effects;
  if (nop->effects != nullptr) nop->effects->prev = ne;
  nop->effects = ne;
}

// An absent effect condition counts as one unconditional disjunct.
int effect_condition_dnf(const WffNode* w) { return w == nullptr ? 1 : is_dnf(const_cast<WffNode*>(w)); }

// `disjuncts` receives the precondition's disjunct count, which is 1 when there is no
// precondition. It is written only when the operator is easy.
bool operator_is_easy(Operator* op, int* disjuncts) {
  int d = op->preconds == nullptr ? 1 : is_dnf(op->preconds);
  if (d == -1) return false;
  for (Effect* e = op->effects; e != nullptr; e = e->next) {
    if (effect_condition_dnf(e->conditions) == -1) return false;
  }
  *disjuncts = d;
  return true;
}

void split_array(Operator** ops, int n, NormOperator*** easy, int* num_easy, Operator*** hard,
                 int* num_hard, int hard_room) {
  // Easy operators get their hard flag cleared and their disjunct counts summed. For example,
  // preconditions (or a b) and (and c d) give 2 + 1 = 3 easy slots. A FALSE precondition counts 1
  // even though it yields no record. The hard array always gets hard_room slots, and the easy
  // array gets at least one.
  int total = 0;
  for (int i = 0; i < n; i++) {
    int d = 0;
    if (ops[i] != nullptr && operator_is_easy(ops[i], &d)) {
      ops[i]->hard = false;
      total += d;
    }
  }
  *hard = tav_alloc<Operator*>(hard_room, kModule, 6);
  *easy = tav_alloc<NormOperator*>(total > 0 ? total : 1, kModule, 7);
  *num_easy = 0;
  *num_hard = 0;
}

void fill_arrays(Operator** ops, int n, NormOperator** easy, int* num_easy, Operator** hard,
                 int* num_hard) {
  // The second pass routes each operator by the flag that split_array left on it.
  for (int i = 0; i < n; i++) {
    if (ops[i] == nullptr) continue;
    if (ops[i]->hard) {
      hard[(*num_hard)++] = ops[i];
    } else {
      make_norm_operator(ops[i], easy, num_easy);
    }
  }
}

}  // namespace

// Counts atoms by the same rule as collect_or_atoms, so the or_preconds allocation fits exactly.
int count_all_facts(WffNode* w) {
  switch (w->connective) {
    case ATOM:
      return w->fact->predicate >= 0 ? 1 : 0;
    case NOT:
      return count_all_facts(w->son);
    case AND:
    case OR: {
      int n = 0;
      for (WffNode* c = w->children; c != nullptr; c = c->next) n += count_all_facts(c);
      return n;
    }
    default:
      return 0;
  }
}

// Returns 1 for a single simple condition or a conjunction of simple members, the number of
// disjuncts for a qualifying OR (0 for an empty one), and -1 when a member is nested deeper. For
// example, (or a (and b c) (not (= x y))) gives 3, while (and a (or b c)) gives -1.
int is_dnf(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return 1;
    case NOT:
      if (is_neq(w)) return 1;
      tav_fatal(stdout, 1, "\nNOT with non eq - son in presimplified formula. debug me\n\n");
    case AND:
      return and_passes(w) ? 1 : -1;
    case OR: {
      if (w->children == nullptr) return 0;
      int n = 0;
      for (const WffNode* c = w->children; c != nullptr; c = c->next, n++) {
        if (simple_member(c)) continue;
        if (c->connective == AND && and_passes(c)) continue;
        return -1;
      }
      return n;
    }
    case ALL:
    case EX:
      tav_fatal(stdout, 1, "\nchecking quantifier for dnf. debug me\n\n");
    default:
      tav_fatal(stdout, 1, "\nwon't get here: check dnf, non logical %d\n\n", w->connective);
  }
}

// With `first` set, or_preconds is reset and sized from count_all_facts. When the formula has no
// such atoms, nothing is allocated or collected.
void add_or_preconditions(WffNode* w, NormOperator* nop, bool first) {
  if (first) {
    nop->num_or_preconds = 0;
    int n = count_all_facts(w);
    if (n == 0) return;
    nop->or_preconds = tav_alloc<Fact>(n, kModule, 8);
  }
  collect_or_atoms(w, nop);
}

// A missing precondition yields one record without conditions, and FALSE yields none, so the
// operator vanishes. An OR yields one record per child, and each record also carries every atom of
// the whole disjunction as or_preconds.
void make_norm_operator(Operator* op, NormOperator** array, int* count) {
  WffNode* w = op->preconds;
  if (w == nullptr) {
    append_record(new_NormOperator(op), op, array, count);
    return;
  }
  switch (w->connective) {
    case CONST_FALSE:
      return;
    case CONST_TRUE:
    case ATOM:
    case NOT:
    case BIN_COMP:
    case AND: {
      NormOperator* nop = new_NormOperator(op);
      fill_disjunct(nop, w);
      append_record(nop, op, array, count);
      return;
    }
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        NormOperator* nop = new_NormOperator(op);
        add_or_preconditions(w, nop, true);
        fill_disjunct(nop, c);
        append_record(nop, op, array, count);
      }
      return;
    default:
      bad_dnf();
  }
}

// Each effect becomes one NormEffect per disjunct of its condition, and a FALSE condition drops
// the effect. Only *nop_place is read.
void make_normal_effects(NormOperator** nop_place, Operator* op) {
  NormOperator* nop = *nop_place;
  for (Effect* e = op->effects; e != nullptr; e = e->next) {
    WffNode* w = e->conditions;
    int connective = w == nullptr ? CONST_TRUE : w->connective;
    switch (connective) {
      case CONST_TRUE:
        push_effect(nop, new_effect_instance(e));
        break;
      case CONST_FALSE:
        break;
      case ATOM:
      case NOT: {
        NormEffect* ne = new_effect_instance(e);
        add_effect_condition(ne, w, 1);
        push_effect(nop, ne);
        break;
      }
      case AND: {
        NormEffect* ne = new_effect_instance(e);
        int n = 0;
        for (WffNode* c = w->children; c != nullptr; c = c->next) n++;
        for (WffNode* c = w->children; c != nullptr; c = c->next) add_effect_condition(ne, c, n);
        push_effect(nop, ne);
        break;
      }
      case OR:
        for (WffNode* c = w->children; c != nullptr; c = c->next) {
          NormEffect* ne = new_effect_instance(e);
          if (c->connective == AND) {
            int n = 0;
            for (WffNode* g = c->children; g != nullptr; g = g->next) n++;
            for (WffNode* g = c->children; g != nullptr; g = g->next) add_effect_condition(ne, g, n);
          } else {
            add_effect_condition(ne, c, 1);
          }
          push_effect(nop, ne);
        }
        break;
      default:
        bad_dnf();
    }
  }
}

void split_domain() {
  for (int t = 0; t < MAX_TYPES; t++) gnum_intersected_types[t] = -1;
  split_array(goperators, gnum_operators, &geasy_operators, &gnum_easy_operators, &ghard_operators,
              &gnum_hard_operators, MAX_OPERATORS);
  // Only the first MAX_DERIVED_PREDICATES rules are split.
  int num_rules = gnum_derived_predicates < MAX_DERIVED_PREDICATES ? gnum_derived_predicates
                                                                    : MAX_DERIVED_PREDICATES;
  if (RvR.derived_predicates) {
    split_array(gderivedpred, num_rules, &geasy_derivedpred, &gnum_easy_derivedpred,
                &ghard_derivedpred, &gnum_hard_derivedpred, MAX_DERIVED_PREDICATES);
  }
  // Filling waits until both arrays of each kind are sized.
  fill_arrays(goperators, gnum_operators, geasy_operators, &gnum_easy_operators, ghard_operators,
              &gnum_hard_operators);
  if (RvR.derived_predicates) {
    fill_arrays(gderivedpred, num_rules, geasy_derivedpred, &gnum_easy_derivedpred,
                ghard_derivedpred, &gnum_hard_derivedpred);
  }
  if (gcmd_line.info_level == 109) {
    printf("\n\nsplitted operators are:\n");
    printf("\nEASY:\n");
    for (int i = 0; i < gnum_easy_operators; i++) print_NormOperator(geasy_operators[i]);
    printf("\n\n\nHARD:\n");
    for (int i = 0; i < gnum_hard_operators; i++) print_Operator(ghard_operators[i]);
    printf("\n\nDP splitted operators are:\n");
    printf("\nEASY:\n");
    for (int i = 0; i < gnum_easy_derivedpred; i++) print_NormOperator(geasy_derivedpred[i]);
    printf("\n\n\nHARD:\n");
    for (int i = 0; i < gnum_hard_derivedpred; i++) print_Operator(ghard_derivedpred[i]);
  }
}
