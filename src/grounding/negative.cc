#include "grounding/negative.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/dump.h"
#include "grounding/normalize.h"
#include "grounding/inst_pre.h"
#include "pddl/pddl.h"

int lconsts[MAX_ARITY];

namespace {

const char* kModule = "negative";

// Argument tuples of the initial facts of the predicate being complemented.
std::unordered_set<std::string> linitial_tuples;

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

void rewrite_operator(Operator* op, int p, int n) {
  if (op == nullptr) return;
  if (op->preconds != nullptr) replace_not_p_with_n_in_wff(p, n, &op->preconds);
  for (Effect* e = op->effects; e != nullptr; e = e->next) {
    if (e->conditions != nullptr) replace_not_p_with_n_in_wff(p, n, &e->conditions);
    mirror_literals(e, p, n);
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

void make_complement(int p) {
  if (gnum_predicates >= MAX_PREDICATES) {
    tav_fatal(stdout, 1, "\ntoo many predicates in translation! increase MAX_PREDICATES (currently %d)\n\n",
              MAX_PREDICATES);
  }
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
      make_complement(p);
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
