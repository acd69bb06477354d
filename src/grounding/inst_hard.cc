// Hard operator instantiation by enumeration of the parameters over their
// types, with the formulas instantiated and simplified per binding.
#include "grounding/inst_hard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/inst_final.h"
#include "grounding/stage_links.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"

MixedOperator* ghard_mixed_operators = nullptr;
int gnum_hard_mixed_operators = 0;
PseudoAction** ghard_templates = nullptr;
int gnum_hard_templates = 0;
PseudoAction** ghard_dp_templates = nullptr;
int gnum_hard_dp_templates = 0;

// Slot i holds the constant bound to variable i. Variable codes are ~i, so the argument -1 reads
// slot 0. The enumerators reset each slot to -1 on the way back, so no binding leaks into a
// sibling branch.
int32_t linst_table[MAX_VARS];
BitTable lini;
// Set once lini is built, so the action and derived-rule builders share one table.
bool initialized = false;

namespace {

const char* const kModule = "inst_hard";

// Atoms found under the disjunctions of the current binding's precondition. The array is either
// handed to every record of that binding or freed.
Fact* lor_precs = nullptr;
int lnum_or_precs = 0;

// A negative argument is a variable code, and ~a gives its index. A bound variable is replaced by
// its constant: a = -3 with slot 2 holding 5 yields 5. An unbound variable or a constant passes
// through unchanged.
int bind_arg(int a) {
  if (a < 0 && linst_table[~a] != -1) return linst_table[~a];
  return a;
}

WffNode* constant_node(int connective, int16_t time_spec) {
  WffNode* w = new_WffNode(connective);
  w->time_spec = time_spec;
  return w;
}

// Links `first` (a chain through next) as the children of `parent`.
void adopt_children(WffNode* parent, WffNode* first) {
  parent->children = first;
  WffNode* prev = nullptr;
  // Only the prev links are set here; the next chain is already in place, and the last child keeps
  // its null next.
  for (WffNode* c = first; c != nullptr; c = c->next) {
    c->prev = prev;
    prev = c;
  }
}

// Dumps the formula and ends the run when the normalised precondition is not in DNF.
[[noreturn]] void illegal_dnf(Operator* o, WffNode* w) {
  printf("\n\nILLEGAL DNF %s AFTER INSTANTIATION\n\n", o->name);
  print_Wff(w, 0);
  tav_exit(1);
}

// Copies the atom of a precondition or condition node.
void copy_atom(Fact* dst, const WffNode* node) {
  *dst = *node->fact;
  // The node's time marker overrides the one copied from the fact.
  dst->time_spec = node->time_spec;
}

// Appends copies of a comparison and its substitution list to the record. last_comp and last_var
// track the tails across calls within one disjunct, so each append keeps the order without
// rescanning from the head.
void append_numeric(MixedOperator* m, WffNode* comp, PlNode** last_comp, VarList** last_var) {
  PlNode* c = copy_PlNode(comp->comparison);
  if (*last_comp == nullptr) m->numeric_preconds = c;
  else (*last_comp)->next = c;
  while (c->next != nullptr) c = c->next;
  *last_comp = c;
  VarList* v = copy_VarList(comp->substitutions);
  // A comparison without substitutions leaves last_var where it was.
  if (v == nullptr) return;
  if (*last_var == nullptr) m->numeric_precond_vars = v;
  else (*last_var)->next = v;
  while (v->next != nullptr) v = v->next;
  *last_var = v;
}

// Fills one record from a disjunct (an AND, a comparison or one atom).
void fill_disjunct(MixedOperator* m, WffNode* d) {
  PlNode* last_comp = nullptr;
  VarList* last_var = nullptr;
  if (d->connective == AND) {
    // n counts every non-comparison child. That is an upper bound on the atoms stored, since a
    // child without a fact gets a slot but is skipped.
    int n = 0;
    for (WffNode* c = d->children; c != nullptr; c = c->next)
      if (c->connective != BIN_COMP) n++;
    m->preconds = n > 0 ? tav_alloc<Fact>(n, kModule, 1) : nullptr;
    for (WffNode* c = d->children; c != nullptr; c = c->next) {
      if (c->connective == BIN_COMP) append_numeric(m, c, &last_comp, &last_var);
      else if (c->fact != nullptr) copy_atom(&m->preconds[m->num_preconds++], c);
    }
  } else if (d->connective == BIN_COMP) {
    append_numeric(m, d, &last_comp, &last_var);
  } else if (d->fact != nullptr) {
    m->preconds = tav_alloc<Fact>(1, kModule, 2);
    copy_atom(&m->preconds[0], d);
    m->num_preconds = 1;
  }
}

// Walks only AND and OR nodes. Atoms under NOT or any other connective are not collected, and
// neither are equality atoms, whose predicate code is negative.
void collect_or_atoms(WffNode* f) {
  switch (f->connective) {
    case ATOM:
      if (f->fact->predicate >= 0) {
        lor_precs[lnum_or_precs] = *f->fact;
        lor_precs[lnum_or_precs].time_spec = f->fact->time_spec;
        lnum_or_precs++;
      }
      break;
    case AND:
    case OR:
      for (WffNode* c = f->children; c != nullptr; c = c->next) collect_or_atoms(c);
      break;
    default:
      break;
  }
}

void collect_hard_or_preconditions(WffNode* f) {
  lor_precs = nullptr;
  lnum_or_precs = 0;
  // Only a precondition with a disjunction, found under AND or NOT, gets an atom array; otherwise
  // the records carry none.
  if (f == nullptr || !contains_ORs(f)) return;
  int n = count_all_facts(f);
  if (n == 0) return;
  // The array has room for count_all_facts(f) atoms, which collect_or_atoms fills from index 0.
  lor_precs = tav_alloc<Fact>(n, kModule, 3);
  collect_or_atoms(f);
}

// Runs at a leaf of the binding enumeration, with every operator parameter bound. It makes one
// record per DNF disjunct of the precondition. Each record copies linst_table, gets its own
// freshly instantiated effect list, and goes on the front of ghard_mixed_operators. A precondition
// that folds to false makes no record.
void make_mixed_records(Operator* o) {
  // Grounding and normalising the formulas of one binding: many passes.
  cpu_limit_poll(16);
  collect_hard_or_preconditions(o->preconds);
  // The disjunction atoms of this binding, shared by all its records.
  for (int i = 0; i < lnum_or_precs; i++)
    for (int k = 0; k < garity[lor_precs[i].predicate]; k++)
      lor_precs[i].args[k] = bind_arg(lor_precs[i].args[k]);
  // Becomes true once a record points at lor_precs, which then must not be freed here.
  bool shared = false;

  WffNode* w = instantiate_wff(o->preconds);
  // dnf and cleanup run only on a non-false formula. Cleanup may still reduce it to false, hence
  // the second test.
  if (w->connective != CONST_FALSE) {
    dnf(&w);
    cleanup_wff(&w);
  }
  if (w->connective != CONST_FALSE) {
    if (is_dnf(w) == -1) illegal_dnf(o, w);
    WffNode* single = w;
    WffNode* first = w;
    // An OR yields one record per child; any other accepted top node is itself the single
    // disjunct.
    if (w->connective == OR) first = w->children;
    else if (w->connective != CONST_TRUE && w->connective != ATOM && w->connective != AND &&
             w->connective != BIN_COMP) {
      tav_fatal(stdout, 1, "\n\nillegal connective %d in parsing DNF precond.\n\n", w->connective);
    }
    // For a non-OR formula the step yields null, so the body runs once. Example: (or (and a b) c)
    // gives two records, one holding a and b, the other holding c.
    for (WffNode* d = first; d != nullptr; d = (w->connective == OR ? d->next : nullptr)) {
      MixedOperator* m = new_MixedOperator(o);
      m->or_preconds = lor_precs;
      m->num_or_preconds = lnum_or_precs;
      shared = shared || lor_precs != nullptr;
      for (int i = 0; i < o->num_vars; i++) m->inst_table[i] = linst_table[i];
      // A true precondition leaves the record without preconditions.
      if (single->connective != CONST_TRUE) fill_disjunct(m, d);
      m->effects = instantiate_Effect(o->effects);
      m->next = ghard_mixed_operators;
      ghard_mixed_operators = m;
      gnum_hard_mixed_operators++;
    }
  }
  free_WffNode(w);
  // If no record holds the atom array it is released here; the globals are reset in either case.
  if (!shared) free(lor_precs);
  lor_precs = nullptr;
  lnum_or_precs = 0;
}

// Depth-first enumeration over parameter positions. Position pos tries each constant of its type,
// and the leaf pos == num_vars builds the records. With two used parameters whose types have 3 and
// 4 constants, twelve bindings reach the leaf.
void create_hard_mixed_operators(Operator* o, int pos) {
  if (pos == o->num_vars) {
    make_mixed_records(o);
    return;
  }
  const int t = o->var_types[pos];
  if (o->removed[pos]) {
    // An unused parameter takes one constant; a type without members gives
    // no binding at all.
    if (gtype_size[t] == 0) return;
    // The unused parameter is still bound, so the records' copies of inst_table hold a constant in
    // its slot.
    linst_table[pos] = gtype_consts[t][0];
    create_hard_mixed_operators(o, pos + 1);
    linst_table[pos] = -1;
    return;
  }
  for (int j = 0; j < gtype_size[t]; j++) {
    cpu_limit_poll();
    const int c = gtype_consts[t][j];
    linst_table[pos] = c;
    create_hard_mixed_operators(o, pos + 1);
    linst_table[pos] = -1;
  }
}

// Splits the literals into adds and dels, sizing both arrays exactly from the first pass. Every
// variable argument is read straight from linst_table, so all operator and effect parameters must
// be bound here.
void make_instantiate_literals(PseudoActionEffect* pe, Literal* list) {
  int na = 0, nd = 0;
  for (Literal* l = list; l != nullptr; l = l->next) (l->negated ? nd : na)++;
  pe->adds = tav_alloc<Fact>(na, kModule, 4);
  pe->dels = tav_alloc<Fact>(nd, kModule, 5);
  for (Literal* l = list; l != nullptr; l = l->next) {
    Fact* f = l->negated ? &pe->dels[pe->num_dels++] : &pe->adds[pe->num_adds++];
    f->predicate = l->fact.predicate;
    f->time_spec = l->fact.time_spec;
    for (int k = 0; k < garity[l->fact.predicate]; k++) {
      int a = l->fact.args[k];
      f->args[k] = a < 0 ? linst_table[~a] : a;
    }
  }
}

// Builds one ground effect under the given condition disjunct and pushes it on the front of
// p->effects. Only ATOM children of a conjunction become conditions; comparisons are not carried
// over. A null condition gives an unconditional effect.
void add_pseudo_effect(PseudoAction* p, Effect* e, WffNode* cond) {
  PseudoActionEffect* pe = new_PseudoActionEffect();
  if (cond != nullptr) {
    if (cond->connective == AND) {
      int n = 0;
      for (WffNode* c = cond->children; c != nullptr; c = c->next)
        if (c->connective == ATOM) n++;
      pe->conditions = tav_alloc<Fact>(n, kModule, 6);
      for (WffNode* c = cond->children; c != nullptr; c = c->next)
        if (c->connective == ATOM) copy_atom(&pe->conditions[pe->num_conditions++], c);
    } else if (cond->connective == ATOM) {
      pe->conditions = tav_alloc<Fact>(1, kModule, 7);
      copy_atom(&pe->conditions[0], cond);
      pe->num_conditions = 1;
    }
  }
  make_instantiate_literals(pe, e->effects);
  pe->next = p->effects;
  p->effects = pe;
  p->num_effects++;
}

// Grounds effect e's condition under the full binding. A false condition gives no effect and a
// true one an unconditional effect. Each disjunct of an OR gets its own effect with the same
// literals.
void ground_effect_binding(PseudoAction* p, Effect* e) {
  cpu_limit_poll(16);
  WffNode* w = instantiate_wff(e->conditions);
  if (w->connective != CONST_FALSE) {
    dnf(&w);
    cleanup_wff(&w);
  }
  if (w->connective != CONST_FALSE) {
    if (is_dnf(w) == -1) illegal_dnf(p->operator_, w);
    switch (w->connective) {
      case CONST_TRUE: add_pseudo_effect(p, e, nullptr); break;
      case ATOM:
      case AND: add_pseudo_effect(p, e, w); break;
      case OR:
        for (WffNode* c = w->children; c != nullptr; c = c->next) add_pseudo_effect(p, e, c);
        break;
      default:
        tav_fatal(stdout, 1, "\n\nillegal connective %d in parsing DNF precond.\n\n", w->connective);
    }
  }
  free_WffNode(w);
}

// Enumerates the effect's own parameters, which sit in linst_table after the operator parameters:
// effect variable k uses slot num_vars + k. A parameter type without constants yields no effect
// for this template.
void create_hard_pseudo_effects(PseudoAction* p, Effect* e, int k) {
  const int base = p->operator_->num_vars;
  if (k == e->num_vars) {
    ground_effect_binding(p, e);
    return;
  }
  const int t = e->var_types[k];
  for (int j = 0; j < gtype_size[t]; j++) {
    cpu_limit_poll();
    const int c = gtype_consts[t][j];
    linst_table[base + k] = c;
    create_hard_pseudo_effects(p, e, k + 1);
    linst_table[base + k] = -1;
  }
}

// Turns each mixed record into one PseudoAction. The binding stored on the template is loaded back
// into linst_table, then every effect is ground over all values of its own parameters.
void multiply_hard_effect_parameters(PseudoAction*** out, int* count) {
  *out = tav_alloc<PseudoAction*>(gnum_hard_mixed_operators, kModule, 8);
  *count = 0;
  for (MixedOperator* m = ghard_mixed_operators; m != nullptr; m = m->next) {
    PseudoAction* p = new_PseudoAction(m);
    p->or_preconds = m->or_preconds;
    p->num_or_preconds = m->num_or_preconds;
    // The disjunction atoms move to the template, and the record no longer refers to them. The
    // numeric preconditions stay referenced by both.
    m->or_preconds = nullptr;
    m->num_or_preconds = 0;
    p->numeric_preconds = m->numeric_preconds;
    // Clearing the whole table first leaves the effect-parameter slots at -1 until
    // create_hard_pseudo_effects fills them.
    for (int i = 0; i < MAX_VARS; i++) linst_table[i] = -1;
    for (int i = 0; i < p->operator_->num_vars; i++) linst_table[i] = p->inst_table[i];
    for (Effect* e = m->effects; e != nullptr; e = e->next) {
      // The scope tables must hold the operator and effect parameters together.
      check_vars_capacity(p->operator_->num_vars + e->num_vars);
      create_hard_pseudo_effects(p, e, 0);
    }
    (*out)[(*count)++] = p;
  }
}

// Starts a fresh record list for one builder, with every binding slot empty.
void enumerate_operators(Operator** ops, int count) {
  ghard_mixed_operators = nullptr;
  for (int i = 0; i < MAX_VARS; i++) linst_table[i] = -1;
  for (int i = 0; i < count; i++) create_hard_mixed_operators(ops[i], 0);
}

}  // namespace

// Reads the arguments as digits in base gnum_constants, the last argument most significant. With
// 10 constants, args (3, 7) give 7, then 7*10+3 = 73. A nullary fact has address 0.
uint64_t instantiated_fact_adress(const Fact* f) {
  uint64_t a = 0;
  const uint64_t k = static_cast<uint64_t>(gnum_constants);
  for (int i = garity[f->predicate] - 1; i >= 0; i--) a = a * k + static_cast<uint64_t>(f->args[i]);
  return a;
}

// False only when the fact is not initially true and its predicate is never added, so the ground
// atom can never hold.
bool full_possibly_positive(const Fact* f) {
  return gis_added[f->predicate] ||
         check_bit_in_bit_table(f->predicate, instantiated_fact_adress(f), lini);
}

// False only when the fact holds initially and its predicate is never deleted, so the atom stays
// true throughout.
bool full_possibly_negative(const Fact* f) {
  return gis_deleted[f->predicate] ||
         !check_bit_in_bit_table(f->predicate, instantiated_fact_adress(f), lini);
}

// Builds lini from the per-predicate initial fact arrays, so split_initial_state must have run
// first. The table's default row size comes from a predicate of largest arity. Each row is then
// initialised with its own predicate's size before that predicate's initial facts are inserted at
// their addresses.
void init_instantiated_facts_table() {
  int m = 0;
  for (int p = 0; p < gnum_predicates; p++)
    if (garity[p] > m) m = garity[p];
  uint64_t size = 0;
  for (int p = 0; p < gnum_predicates; p++) {
    uint64_t s = fact_table_row_size(p);
    if (garity[p] == m) size = s;
  }
  // At least one row is made even when there are no predicates.
  init_bit_table(&lini, size, static_cast<size_t>(gnum_predicates > 0 ? gnum_predicates : 1));
  lini.word_shift = 0;
  lini.word_mask = 0;
  for (int p = 0; p < gnum_predicates; p++) {
    init_bit_table_row(p, fact_table_row_size(p), lini);
    for (int i = 0; i < gnum_initial_predicate[p]; i++)
      insert_bit_in_bit_table(p, instantiated_fact_adress(&ginitial_predicate[p][i]), lini);
  }
  initialized = true;
}

// Only NOT and AND are descended, so an OR below a quantifier or any other connective is not
// reported.
bool contains_ORs(WffNode* f) {
  if (f == nullptr) return false;
  switch (f->connective) {
    case OR: return true;
    case NOT: return contains_ORs(f->son);
    case AND:
      for (WffNode* c = f->children; c != nullptr; c = c->next)
        if (contains_ORs(c)) return true;
      return false;
    default: return false;
  }
}

// Prepares operators for enumeration. An operator parameter unused in preconditions, effect
// conditions and effect literals is only flagged removed and keeps its index. An unused effect
// parameter is deleted: later names and types move down and every higher variable code is
// renumbered. count is read, not changed.
void cleanup_hard_domain(Operator** ops, int* count) {
  for (int o = 0; o < *count; o++) {
    Operator* op = ops[o];
    for (int i = 0; i < op->num_vars; i++) {
      const int code = ~i;
      bool used = var_used_in_wff(code, op->preconds);
      for (Effect* e = op->effects; e != nullptr && !used; e = e->next) {
        if (var_used_in_wff(code, e->conditions)) used = true;
        for (Literal* l = e->effects; l != nullptr && !used; l = l->next)
          for (int k = 0; k < garity[l->fact.predicate]; k++)
            if (l->fact.args[k] == code) used = true;
      }
      // A removed parameter is later enumerated with one constant only.
      if (!used) op->removed[i] = true;
    }
    for (Effect* e = op->effects; e != nullptr; e = e->next) {
      int k = 0;
      while (k < e->num_vars) {
        const int v = op->num_vars + k;
        const int code = ~v;
        bool used = var_used_in_wff(code, e->conditions);
        for (Literal* l = e->effects; l != nullptr && !used; l = l->next)
          for (int a = 0; a < garity[l->fact.predicate]; a++)
            if (l->fact.args[a] == code) used = true;
        if (used) {
          k++;
          continue;
        }
        free(e->var_names[k]);
        // The entry at k is replaced by its successor, so k is not advanced and the shifted
        // parameter is tested next.
        for (int j = k; j + 1 < e->num_vars; j++) {
          e->var_names[j] = e->var_names[j + 1];
          e->var_types[j] = e->var_types[j + 1];
        }
        e->var_names[e->num_vars - 1] = nullptr;
        e->num_vars--;
        decrement_inferior_vars(v, e->conditions);
        for (Literal* l = e->effects; l != nullptr; l = l->next)
          for (int a = 0; a < garity[l->fact.predicate]; a++)
            if (l->fact.args[a] < 0 && ~l->fact.args[a] > v) l->fact.args[a]++;
      }
    }
  }
}

// Builds a new ground formula under linst_table and leaves f unchanged. It folds equalities and
// constants, and decides ground atoms through the inertia tests on lini, which must be built
// first.
WffNode* instantiate_wff(WffNode* f) {
  switch (f->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
      return constant_node(f->connective, f->time_spec);
    case ATOM: {
      const Fact* src = f->fact;
      int a0 = bind_arg(src->args[0]), a1 = bind_arg(src->args[1]);
      if (src->predicate == FACT_EQ || src->predicate == FACT_NEQ) {
        if (a0 >= 0 && a1 >= 0) {
          bool equal = a0 == a1;
          bool truth = src->predicate == FACT_EQ ? equal : !equal;
          return constant_node(truth ? CONST_TRUE : CONST_FALSE, f->time_spec);
        }
      }
      WffNode* w = new_WffNode(ATOM);
      w->time_spec = f->time_spec;
      w->complemented_predicate = f->complemented_predicate;
      w->fact = new_Fact();
      *w->fact = *src;
      // Equality atoms have no arity entry and always take two arguments.
      int n = src->predicate < 0 ? 2 : garity[src->predicate];
      bool ground = true;
      for (int k = 0; k < n; k++) {
        w->fact->args[k] = bind_arg(src->args[k]);
        if (w->fact->args[k] < 0) ground = false;
      }
      if (src->predicate >= 0 && ground) {
        int decided = -1;
        // A ground atom that can never become false turns true, and one that can never become true
        // turns false. Example: an initial fact whose predicate is never deleted folds to true.
        if (!full_possibly_negative(w->fact)) decided = CONST_TRUE;
        else if (!full_possibly_positive(w->fact)) decided = CONST_FALSE;
        if (decided != -1) {
          free(w->fact);
          w->fact = nullptr;
          w->connective = decided;
        }
      }
      return w;
    }
    case NOT: {
      // Only an equality stands under a negation here.
      const Fact* src = f->son->fact;
      int a0 = bind_arg(src->args[0]), a1 = bind_arg(src->args[1]);
      if (a0 >= 0 && a1 >= 0) return constant_node(a0 == a1 ? CONST_FALSE : CONST_TRUE, f->time_spec);
      WffNode* w = new_WffNode(ATOM);
      w->time_spec = f->time_spec;
      w->fact = new_Fact();
      *w->fact = *src;
      w->fact->predicate = FACT_NEQ;
      w->fact->args[0] = a0;
      w->fact->args[1] = a1;
      return w;
    }
    case AND:
    case OR: {
      // For AND, a false child decides the whole node and true children are dropped; OR is the
      // dual. Children after a deciding child are not instantiated.
      const int stop = f->connective == AND ? CONST_FALSE : CONST_TRUE;
      const int drop = f->connective == AND ? CONST_TRUE : CONST_FALSE;
      WffNode* kept = nullptr;
      for (WffNode* c = f->children; c != nullptr; c = c->next) {
        WffNode* w = instantiate_wff(c);
        if (w->connective == stop) {
          free_WffNode(kept);
          // The returned constant takes the parent's time marker.
          w->time_spec = f->time_spec;
          return w;
        }
        if (w->connective == drop) {
          free_WffNode(w);
          continue;
        }
        w->next = kept;
        // Kept children are pushed in front, so they end up in reverse order.
        kept = w;
      }
      // Every child was dropped: an empty AND is true and an empty OR is false.
      if (kept == nullptr) return constant_node(drop, f->time_spec);
      // A single condition left over keeps its own time marker.
      if (kept->next == nullptr) return kept;
      WffNode* w = new_WffNode(f->connective);
      w->time_spec = f->time_spec;
      adopt_children(w, kept);
      return w;
    }
    case BIN_COMP: {
      WffNode* w = new_WffNode(BIN_COMP);
      w->time_spec = f->time_spec;
      w->checked = f->checked;
      // Comparisons are copied, not evaluated.
      w->comparison = copy_PlNode(f->comparison);
      w->substitutions = copy_VarList(f->substitutions);
      return w;
    }
    default:
      // Quantifiers and any other connective are refused here.
      tav_fatal(stdout, 1, "\n\nillegal connective %d in instantiate formula\n\n", f->connective);
  }
}

// Grounds an effect list under the current binding. Effects whose condition folds to false are
// dropped. Literal arguments are bound where possible, while effect-parameter variables stay as
// negative codes. The effect list and each literal list come out in reverse order, and variable
// names are not copied.
Effect* instantiate_Effect(Effect* list) {
  Effect* result = nullptr;
  for (Effect* e = list; e != nullptr; e = e->next) {
    WffNode* cond = instantiate_wff(e->conditions);
    if (cond->connective == CONST_FALSE) {
      free_WffNode(cond);
      continue;
    }
    Effect* n = new_Effect();
    n->num_vars = e->num_vars;
    for (int k = 0; k < e->num_vars; k++) n->var_types[k] = e->var_types[k];
    n->conditions = cond;
    for (Literal* l = e->effects; l != nullptr; l = l->next) {
      Literal* c = new_Literal();
      c->negated = l->negated;
      c->fact = l->fact;
      for (int k = 0; k < garity[l->fact.predicate]; k++) c->fact.args[k] = bind_arg(l->fact.args[k]);
      c->time_spec = l->fact.time_spec;
      c->next = n->effects;
      if (n->effects != nullptr) n->effects->prev = c;
      n->effects = c;
    }
    n->next = result;
    if (result != nullptr) result->prev = n;
    result = n;
  }
  return result;
}

// The order matters. The fact table feeds the inertia tests, cleanup flags unused parameters
// before enumeration, and enumeration fills the record list that multiply turns into templates.
void build_hard_action_templates() {
  const int info = gcmd_line.info_level;
  if (!initialized) init_instantiated_facts_table();
  cleanup_hard_domain(ghard_operators, &gnum_hard_operators);
  if (info == 115) {
    printf("\n\ncleaned up hard domain representation is:\n\n");
    for (int i = 0; i < gnum_hard_operators; i++) print_Operator(ghard_operators[i]);
  }
  enumerate_operators(ghard_operators, gnum_hard_operators);
  if (info == 116) {
    printf("\n\nmixed hard domain representation is:\n\n");
    for (MixedOperator* m = ghard_mixed_operators; m != nullptr; m = m->next) print_MixedOperator(m);
  }
  multiply_hard_effect_parameters(&ghard_templates, &gnum_hard_templates);
  if (info == 117) {
    printf("\n\npseudo hard domain representation is:\n\n");
    for (int i = 0; i < gnum_hard_templates; i++) print_PseudoAction(ghard_templates[i]);
  }
}

// Runs the same pipeline for derived rules. Enumeration starts a new record list, so the action
// records are no longer reachable from ghard_mixed_operators.
void build_hard_derived_predicates_templates() {
  const int info = gcmd_line.info_level;
  if (!initialized) init_instantiated_facts_table();
  cleanup_hard_domain(ghard_derivedpred, &gnum_hard_derivedpred);
  if (info == 115) {
    printf("\n\nDerived predicates: cleaned up hard domain representation is:\n\n");
    for (int i = 0; i < gnum_hard_derivedpred; i++) print_Operator(ghard_derivedpred[i]);
  }
  enumerate_operators(ghard_derivedpred, gnum_hard_derivedpred);
  multiply_hard_effect_parameters(&ghard_dp_templates, &gnum_hard_dp_templates);
  if (info == 117) {
    printf("\n\nDerived predicates: pseudo hard domain representation is:\n\n");
    for (int i = 0; i < gnum_hard_dp_templates; i++) print_PseudoAction(ghard_dp_templates[i]);
  }
}
