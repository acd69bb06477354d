#include "grounding/negative.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/dump.h"
#include "grounding/normalize.h"
#include "grounding/inst_pre.h"
#include "grounding/overlap.h"
#include "pddl/memory.h"
#include "pddl/pddl.h"

int lconsts[MAX_ARITY];

namespace {

const char* kModule = "negative";

// Argument tuples of the initial facts of the predicate being complemented.
std::unordered_set<std::string> linitial_tuples;

// Per predicate, the complement made for it; -1 while there is none.
std::vector<int> lcomplement_of;

std::string tuple_key(const int* args, int n) {
  return std::string(reinterpret_cast<const char*>(args), sizeof(int) * n);
}

// Room for the complement facts: the product of the argument-type sizes,
// checked against the capacity in 64-bit arithmetic.
int complement_room(int p) {
  long long room = 1;
  for (int i = 0; i < garity[p]; i++) {
    room *= gtype_size[gpredicates_args_type[p][i]];
    if (room > MAX_COMPLEMENT_FACTS) {
      tav_capacity_exceeded("for the facts of a complement predicate", "MAX_COMPLEMENT_FACTS");
    }
  }
  return room == 0 ? 1 : static_cast<int>(room);
}

// Mirrors every literal on p in the effect with the opposite literal on n,
// placed just before it.
void mirror_literals(Effect* e, int p, int n) {
  for (Literal* l = e->effects; l != nullptr; l = l->next) {
    if (l->fact.predicate != p) continue;
    Literal* m = new_Literal();
    m->negated = !l->negated;
    m->fact.predicate = n;
    for (int i = 0; i < garity[p]; i++) m->fact.args[i] = l->fact.args[i];
    m->fact.time_spec = l->fact.time_spec;
    m->time_spec = l->time_spec;
    if (m->negated) {
      gis_deleted[n] = true;
    } else {
      gis_added[n] = true;
    }
    m->next = l;
    m->prev = l->prev;
    if (l->prev != nullptr) {
      l->prev->next = m;
    } else {
      e->effects = m;
    }
    l->prev = m;
  }
}

void rewrite_operator(Operator* op, int p, int n, bool mirror = true) {
  if (op == nullptr) return;
  if (op->preconds != nullptr) replace_not_p_with_n_in_wff(p, n, &op->preconds);
  for (Effect* e = op->effects; e != nullptr; e = e->next) {
    if (e->conditions != nullptr) replace_not_p_with_n_in_wff(p, n, &e->conditions);
    if (mirror) mirror_literals(e, p, n);
  }
}

// Timed initial literals on p change NOT-p as well: a timed literal that
// makes p true gets a sibling that makes NOT-p false at the same time, and
// one that makes p false (already rewritten to NOT-p) makes NOT-p true.
void mirror_timed_literals(int p, int n) {
  for (WffNode* t = timed_wff; t != nullptr; t = t->next) {
    for (WffNode* c = t->children; c != nullptr; c = c->next) {
      if (c->connective != ATOM || c->fact == nullptr) continue;
      if (c->fact->predicate == n && c->complemented_predicate == p) {
        gis_added[n] = true;
      } else if (c->fact->predicate == p && c->complemented_predicate == -1) {
        WffNode* atom = new_WffNode(ATOM);
        atom->fact = new_Fact();
        atom->fact->predicate = n;
        for (int i = 0; i < garity[p]; i++) atom->fact->args[i] = c->fact->args[i];
        atom->fact->time_spec = c->fact->time_spec;
        atom->time_spec = c->time_spec;
        WffNode* neg = new_WffNode(NOT);
        neg->son = atom;
        neg->time_spec = c->time_spec;
        neg->next = c;
        neg->prev = c->prev;
        if (c->prev != nullptr) {
          c->prev->next = neg;
        } else {
          t->children = neg;
        }
        c->prev = neg;
        gis_deleted[n] = true;
      }
    }
  }
}

void check_predicate_capacity() {
  if (gnum_predicates >= MAX_PREDICATES) {
    tav_fatal(stdout, 1, "\ntoo many predicates in translation! increase MAX_PREDICATES (currently %d)\n\n",
              MAX_PREDICATES);
  }
  ensure_initial_predicate_room(gnum_predicates + 1);
}

// ---- Complements of derived predicates ------------------------------------
//
// A derived fact holds while one of its rules fires, so its complement NOT-p
// holds while none does: NOT-p gets a rule of its own whose body is the
// negation of the disjunction of p's rule bodies, over p's argument types.
// Negated atoms in that body are translated like any other, so the
// complement of a chain of derived predicates is a chain of such rules, and
// NOT-p changes with the facts p rests on, as the actions change them.
//
// The bodies are in normal form here (quantifiers expanded, negations on
// atoms). Negating a disjunction of conjunctions gives a conjunction of
// disjunctions, which the grounding would multiply out binding by binding;
// a disjunction below a conjunction therefore becomes an atom of a rule of
// its own (NOT-p_1, NOT-p_2, ...) over the variables it mentions.
//
// The rule of NOT-p derives, as every rule, the least set of facts it
// closes under. For a predicate that depends on itself this set can be
// smaller than the complement (a cycle of facts none of which is derived
// keeps their complements underived), so such complements are noted as
// facts the model may miss.

const char kRecursiveComplement[] = "the negation of a recursive derived predicate";
const char kIrregularRule[] = "the negation of a derived predicate whose rule it cannot restate";

Operator* rule_of(int i) { return i < MAX_DERIVED_PREDICATES ? gderivedpred[i] : nullptr; }

const Literal* rule_head_literal(const Operator* rule) {
  if (rule == nullptr || rule->effects == nullptr) return nullptr;
  return rule->effects->effects;
}

int rule_head_predicate(const Operator* rule) {
  const Literal* l = rule_head_literal(rule);
  return l != nullptr && !l->negated ? l->fact.predicate : -1;
}

void collect_predicates(const WffNode* w, std::vector<int>* out) {
  if (w == nullptr) return;
  if (w->fact != nullptr && w->fact->predicate >= 0) out->push_back(w->fact->predicate);
  collect_predicates(w->son, out);
  for (const WffNode* c = w->children; c != nullptr; c = c->next) collect_predicates(c, out);
}

// Whether derived predicate p depends on itself through the rule bodies.
bool depends_on_itself(int p) {
  // Per head predicate, the predicates of its rule bodies.
  std::vector<std::vector<int>> body((size_t)gnum_predicates);
  for (int i = 0; i < gnum_derived_predicates; i++) {
    const Operator* r = rule_of(i);
    const int h = rule_head_predicate(r);
    if (h >= 0 && h < gnum_predicates) collect_predicates(r->preconds, &body[(size_t)h]);
  }
  std::vector<char> seen((size_t)gnum_predicates, 0);
  std::vector<int> todo{p};
  while (!todo.empty()) {
    const int q = todo.back();
    todo.pop_back();
    for (int b : body[(size_t)q]) {
      if (b == p) return true;
      if (b < 0 || b >= gnum_predicates || gpredicates_type[b] != 1 || seen[(size_t)b]) continue;
      seen[(size_t)b] = 1;
      todo.push_back(b);
    }
  }
  return false;
}

// Appends `child` to the children of `parent`.
WffNode* new_child_of(WffNode* parent, WffNode* child) {
  WffNode* last = parent->children;
  while (last != nullptr && last->next != nullptr) last = last->next;
  child->next = nullptr;
  child->prev = last;
  if (last != nullptr) last->next = child;
  else parent->children = child;
  return child;
}

WffNode* equality_atom(int a, int b) {
  WffNode* w = new_WffNode(ATOM);
  w->fact = new_Fact();
  w->fact->predicate = FACT_EQ;
  w->fact->args[0] = a;
  w->fact->args[1] = b;
  return w;
}

// A negated numeric comparison: the opposite relation; "=" becomes "<" or
// ">".
WffNode* negated_comparison(const WffNode* w) {
  const PlNode* rel = w->comparison != nullptr ? w->comparison->children : nullptr;
  if (rel != nullptr && rel->connective == EQUAL) {
    WffNode* either = new_WffNode(OR);
    for (int c : {LESS_THAN, GREATER_THAN}) {
      WffNode* k = copy_Wff(w);
      k->comparison->children->connective = c;
      new_child_of(either, k);
    }
    return either;
  }
  WffNode* n = new_WffNode(NOT);
  n->son = copy_Wff(w);
  NOTs_down_in_wff(&n);
  return n;
}

// The negation of a formula in normal form, again in normal form.
WffNode* negated_copy(const WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
      return new_WffNode(CONST_FALSE);
    case CONST_FALSE:
      return new_WffNode(CONST_TRUE);
    case ATOM: {
      // A complement's atom negates to the atom it complements.
      if (w->complemented_predicate >= 0) {
        WffNode* a = copy_Wff(w);
        a->fact->predicate = w->complemented_predicate;
        return a;
      }
      WffNode* n = new_WffNode(NOT);
      n->son = copy_Wff(w);
      return n;
    }
    case NOT:
      if (w->son == nullptr || w->son->connective != ATOM) break;
      return copy_Wff(w->son);
    case AND:
    case OR: {
      WffNode* n = new_WffNode(w->connective == AND ? OR : AND);
      for (const WffNode* c = w->children; c != nullptr; c = c->next) new_child_of(n, negated_copy(c));
      return n;
    }
    case BIN_COMP:
      return negated_comparison(w);
    default:
      break;
  }
  tav_fatal(stdout, 1, "\nwon't get here: negating a rule body, non logical %d\n\n", w->connective);
}

bool holds_comparison(const WffNode* w) {
  if (w->connective == BIN_COMP) return true;
  if (w->son != nullptr && holds_comparison(w->son)) return true;
  for (const WffNode* c = w->children; c != nullptr; c = c->next)
    if (holds_comparison(c)) return true;
  return false;
}

void collect_vars(const WffNode* w, std::vector<int>* vars) {
  if (w->fact != nullptr) {
    const int n = w->fact->predicate < 0 ? 2 : garity[w->fact->predicate];
    for (int i = 0; i < n; i++) {
      const int a = w->fact->args[i];
      if (a >= 0) continue;
      bool known = false;
      for (int v : *vars) known = known || v == ~a;
      if (!known) vars->push_back(~a);
    }
  }
  if (w->son != nullptr) collect_vars(w->son, vars);
  for (const WffNode* c = w->children; c != nullptr; c = c->next) collect_vars(c, vars);
}

void rename_vars(WffNode* w, const std::vector<int>& vars) {
  if (w->fact != nullptr) {
    const int n = w->fact->predicate < 0 ? 2 : garity[w->fact->predicate];
    for (int i = 0; i < n; i++) {
      const int a = w->fact->args[i];
      if (a >= 0) continue;
      for (size_t k = 0; k < vars.size(); k++)
        if (vars[k] == ~a) w->fact->args[i] = ~(int)k;
    }
  }
  if (w->son != nullptr) rename_vars(w->son, vars);
  for (WffNode* c = w->children; c != nullptr; c = c->next) rename_vars(c, vars);
}

// A new derived predicate with one rule: head over `types`, body `body`
// (whose variables are 0 .. num - 1). The rule goes after the others, so the
// translation reaches its negated atoms too.
int add_rule_predicate(const std::string& name, const int* types, int num, WffNode* body) {
  check_predicate_capacity();
  if (gnum_derived_predicates >= MAX_DERIVED_PREDICATES) {
    tav_fatal(stdout, 1, "\ntoo many derived predicates! increase MAX_DERIVED_PREDICATES (currently %d)\n\n",
              MAX_DERIVED_PREDICATES);
  }
  const int n = gnum_predicates++;
  gpredicates[n] = copy_name(name.c_str(), kModule, 3);
  garity[n] = num;
  for (int i = 0; i < num; i++) gpredicates_args_type[n][i] = types[i];
  gpredicates_type[n] = 1;
  gis_added[n] = true;
  gis_deleted[n] = false;
  ginitial_predicate[n] = tav_alloc<Fact>(1, kModule, 4);
  gnum_initial_predicate[n] = 0;

  Operator* rule = new_Operator(gpredicates[n], num);
  rule->kind = KIND_DERIVED_RULE;
  rule->num_vars = num;
  for (int i = 0; i < num; i++) {
    const std::string var = "?X" + std::to_string(i);
    rule->var_names[i] = copy_name(var.c_str(), kModule, 5);
    rule->var_types[i] = types[i];
  }
  rule->preconds = body;
  cleanup_wff(&rule->preconds);
  Effect* e = new_Effect();
  e->conditions = new_WffNode(CONST_TRUE);
  Literal* head = new_Literal();
  head->fact.predicate = n;
  for (int i = 0; i < num; i++) head->fact.args[i] = ~i;
  e->effects = head;
  rule->effects = e;
  gderivedpred[gnum_derived_predicates++] = rule;
  return n;
}

// Replaces, below a conjunction, every disjunction of more than one member
// by an atom of a new rule that derives it (see above). `name` and
// `parts` name the new predicates; `types` are the types of the variables.
void bound_disjunctions(WffNode* w, bool below_and, const std::string& name, int* parts, const int* types) {
  if (w->connective != AND && w->connective != OR) return;
  for (WffNode* c = w->children; c != nullptr; c = c->next)
    bound_disjunctions(c, w->connective == AND, name, parts, types);
  if (!below_and || w->connective != OR || holds_comparison(w)) return;
  std::vector<int> vars;
  collect_vars(w, &vars);
  if ((int)vars.size() > MAX_VARS) return;
  // The disjunction moves into the new rule; w becomes its atom.
  WffNode* body = new_WffNode(OR);
  body->children = w->children;
  w->children = nullptr;
  rename_vars(body, vars);
  int sub_types[MAX_VARS];
  for (size_t k = 0; k < vars.size(); k++) sub_types[k] = types[vars[k]];
  const int q = add_rule_predicate(name + "_" + std::to_string(++*parts), sub_types, (int)vars.size(), body);
  w->connective = ATOM;
  w->fact = new_Fact();
  w->fact->predicate = q;
  for (size_t k = 0; k < vars.size(); k++) w->fact->args[k] = ~vars[k];
}

// Whether every member of type `wide` is one of type `narrow`.
bool type_covers(int narrow, int wide) {
  for (int i = 0; i < gtype_size[wide]; i++)
    if (!gis_member[gtype_consts[wide][i]][narrow]) return false;
  return true;
}

// The body of NOT-p's rule: for each rule of p, a binding outside the rule's
// parameter types, or one for which its body is false.
WffNode* complement_body(int p) {
  WffNode* all = new_WffNode(AND);
  for (int i = 0; i < gnum_derived_predicates; i++) {
    const Operator* r = rule_of(i);
    if (rule_head_predicate(r) != p) continue;
    // The head of a parsed rule lists its parameters in order.
    const Literal* head = rule_head_literal(r);
    bool regular = r->num_vars == garity[p];
    for (int k = 0; k < garity[p] && regular; k++) regular = head->fact.args[k] == ~k;
    if (!regular) {
      note_derived_facts_missed(kIrregularRule);
      new_child_of(all, new_WffNode(CONST_FALSE));
      continue;
    }
    WffNode* either = new_WffNode(OR);
    new_child_of(either, r->preconds != nullptr ? negated_copy(r->preconds) : new_WffNode(CONST_FALSE));
    for (int k = 0; k < garity[p]; k++) {
      const int wide = gpredicates_args_type[p][k];
      if (type_covers(r->var_types[k], wide)) continue;
      for (int j = 0; j < gtype_size[wide]; j++) {
        const int c = gtype_consts[wide][j];
        if (!gis_member[c][r->var_types[k]]) new_child_of(either, equality_atom(~k, c));
      }
    }
    new_child_of(all, either);
  }
  cleanup_wff(&all);
  return all;
}

void make_derived_complement(int p) {
  if (depends_on_itself(p)) note_derived_facts_missed(kRecursiveComplement);
  const std::string name = std::string("NOT-") + gpredicates[p];
  WffNode* body = complement_body(p);
  int parts = 0;
  bound_disjunctions(body, body->connective == AND, name, &parts, gpredicates_args_type[p]);
  // NOT-p itself comes after its parts.
  const int n = add_rule_predicate(name, gpredicates_args_type[p], garity[p], body);
  lcomplement_of[(size_t)p] = n;

  // Every negated atom on p becomes an atom on NOT-p; p's rules keep their
  // heads, as no action changes p.
  replace_not_p_with_n_in_wff(p, n, &ggoal);
  for (int i = 0; i < gnum_operators; i++) rewrite_operator(goperators[i], p, n, false);
  for (int i = 0; i < gnum_derived_predicates && i < MAX_DERIVED_PREDICATES; i++)
    rewrite_operator(gderivedpred[i], p, n, false);
}

void make_complement(int p) {
  if (RvR.derived_predicates && gpredicates_type[p] == 1) {
    make_derived_complement(p);
    return;
  }
  check_predicate_capacity();
  int room = complement_room(p);
  int n = gnum_predicates;
  size_t len = strlen(gpredicates[p]) + 5;
  char* name = tav_alloc<char>(len, kModule, 1);
  snprintf(name, len, "NOT-%s", gpredicates[p]);
  gpredicates[n] = name;
  garity[n] = garity[p];
  for (int i = 0; i < garity[p]; i++) gpredicates_args_type[n][i] = gpredicates_args_type[p][i];
  gpredicates_type[n] = gpredicates_type[p];
  gis_added[n] = false;
  gis_deleted[n] = false;
  ginitial_predicate[n] = tav_alloc<Fact>(room, kModule, 2);
  gnum_initial_predicate[n] = 0;
  gnum_predicates++;
  lcomplement_of[(size_t)p] = n;

  replace_not_p_with_n_in_wff(p, n, &ggoal);
  if (RvR.timed_facts) {
    for (WffNode* t = timed_wff; t != nullptr; t = t->next) {
      WffNode* place = t;
      replace_not_p_with_n_in_wff(p, n, &place);
    }
    mirror_timed_literals(p, n);
  }
  for (int i = 0; i < gnum_operators; i++) rewrite_operator(goperators[i], p, n);
  if (RvR.derived_predicates) {
    for (int i = 0; i < gnum_derived_predicates && i < MAX_DERIVED_PREDICATES; i++) {
      rewrite_operator(gderivedpred[i], p, n);
    }
  }

  linitial_tuples.clear();
  for (int i = 0; i < gnum_initial_predicate[p]; i++) {
    linitial_tuples.insert(tuple_key(ginitial_predicate[p][i].args, garity[p]));
  }
  add_to_initial_state(p, n, 0);
  linitial_tuples.clear();
}

// Makes complements until the formula holds no negated atom on a real
// predicate.
void translate_until_done(WffNode* w) {
  if (w == nullptr) return;
  while (translate_one_negative_cond(w)) {
  }
}

// The precondition and the effect conditions of one operator.
void translate_operator(Operator* op) {
  if (op == nullptr) return;
  translate_until_done(op->preconds);
  for (Effect* e = op->effects; e != nullptr; e = e->next) translate_until_done(e->conditions);
}

}  // namespace

bool translate_one_negative_cond(WffNode* w) {
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return false;
    case AND:
    case OR:
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        if (translate_one_negative_cond(c)) return true;
      }
      return false;
    case ALL:
    case EX:
      tav_fatal(stdout, 1, "\ntranslating NOT in quantified formula! debug me\n\n");
    case NOT: {
      if (w->son == nullptr || w->son->connective != ATOM) return false;
      int p = w->son->fact->predicate;
      if (p < 0) return false;
      // A rule made for a complement may negate an atom whose complement
      // exists: it is rewritten in place.
      if (lcomplement_of[(size_t)p] >= 0) {
        WffNode* place = w;
        replace_not_p_with_n_in_wff(p, lcomplement_of[(size_t)p], &place);
      } else {
        make_complement(p);
      }
      return true;
    }
    default:
      tav_fatal(stdout, 1, "\nwon't get here: remove var, non logical %d\n\n", w->connective);
  }
}

void replace_not_p_with_n_in_wff(int p, int n, WffNode** place) {
  WffNode* w = *place;
  if (w == nullptr) return;
  switch (w->connective) {
    case CONST_TRUE:
    case CONST_FALSE:
    case ATOM:
    case BIN_COMP:
      return;
    case NOT: {
      WffNode* s = w->son;
      if (s == nullptr || s->connective != ATOM || s->fact->predicate != p) return;
      w->fact = s->fact;
      w->fact->predicate = n;
      w->connective = ATOM;
      w->complemented_predicate = p;
      s->fact = nullptr;
      free_single_WffNode(s);
      w->son = nullptr;
      return;
    }
    case AND:
    case OR:
    case TIMED_FACT:
      for (WffNode* c = w->children; c != nullptr; c = c->next) {
        WffNode* cp = c;
        replace_not_p_with_n_in_wff(p, n, &cp);
      }
      return;
    case ALL:
    case EX:
      tav_fatal(stdout, 1, "\nreplacing p with %sp in quantified formula! debug me\n\n", "NOT-");
    default:
      tav_fatal(stdout, 1, "\nwon't get here: replace p with %sp, non logical %d\n\n", "NOT-",
                w->connective);
  }
}

void add_to_initial_state(int p, int n, int depth) {
  if (depth < garity[p]) {
    int t = gpredicates_args_type[p][depth];
    for (int i = 0; i < gtype_size[t]; i++) {
      lconsts[depth] = gtype_consts[t][i];
      add_to_initial_state(p, n, depth + 1);
    }
    return;
  }
  if (garity[p] == 0) {
    if (gnum_initial_predicate[p] > 0) return;
  } else if (linitial_tuples.count(tuple_key(lconsts, garity[p])) > 0) {
    return;
  }
  Fact* f = &ginitial_predicate[n][gnum_initial_predicate[n]++];
  f->predicate = n;
  for (int i = 0; i < garity[p]; i++) f->args[i] = lconsts[i];
  if ((gis_added[n] || gis_deleted[n]) && gpredicates_type[p] != 1) {
    Facts* cell = new_Facts();
    cell->fact->predicate = n;
    for (int i = 0; i < garity[p]; i++) cell->fact->args[i] = lconsts[i];
    cell->next = ginitial;
    ginitial = cell;
    gnum_initial++;
  }
}

void translate_negative_preconds() {
  clear_derived_facts_missed();
  lcomplement_of.assign(MAX_PREDICATES, -1);
  translate_until_done(ggoal);
  for (int i = 0; i < gnum_operators; i++) translate_operator(goperators[i]);
  if (RvR.derived_predicates) {
    for (int i = 0; i < gnum_derived_predicates && i < MAX_DERIVED_PREDICATES; i++) {
      translate_operator(gderivedpred[i]);
    }
  }
  if (gcmd_line.info_level == 108) {
    printf("\n\ndomain with translated negative conds:");
    printf("\n\noperators are:");
    for (int i = 0; i < gnum_operators; i++) print_Operator(goperators[i]);
    printf("\n\n");
    printf("\ninitial state is:");
    for (Facts* f = ginitial; f != nullptr; f = f->next) {
      printf("\n");
      print_Fact(f->fact);
    }
    printf("\n\n");
    printf("\n\nindividual predicates:");
    for (int i = 0; i < gnum_predicates; i++) {
      printf("\n\n%s:", gpredicates[i]);
      if (!gis_added[i] && !gis_deleted[i]) printf(" ---  STATIC");
      for (int j = 0; gnum_initial_predicate != nullptr && j < gnum_initial_predicate[i]; j++) {
        printf("\n");
        print_Fact(&ginitial_predicate[i][j]);
      }
    }
    printf("\n\n");
    printf("\n\ngoal is:");
    print_Wff(ggoal, 0);
    printf("\n\n");
  }
}
