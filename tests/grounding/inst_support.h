// Building small encoded domains in code for the instantiation tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "grounding/inst_hard.h"
#include "grounding/records.h"
#include "grounding/stage_links.h"

namespace inst_test {

// Variable code of parameter i.
inline int V(int i) { return ~i; }

inline Fact make_fact(int predicate, std::initializer_list<int> args) {
  Fact f{};
  f.predicate = predicate;
  f.time_spec = -1;
  int k = 0;
  for (int a : args) f.args[k++] = a;
  return f;
}

inline Fact* fact_array(const std::vector<Fact>& facts) {
  Fact* a = tav_alloc<Fact>(facts.size(), "test", 0);
  for (size_t i = 0; i < facts.size(); i++) a[i] = facts[i];
  return a;
}

// Empties every table the instantiation and the fixpoint read or write.
inline void reset_grounding() {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  reset_symbol_tables();
  memset(gis_added, 0, sizeof(gis_added));
  memset(gis_deleted, 0, sizeof(gis_deleted));
  // What the inertia split and the domain split leave before instantiation:
  // no predicate stands for a type (the fixtures declare no static unary
  // predicate) and no type is an intersection. Zero would read as "type 0"
  // and make the narrowing fold every condition into the first type.
  for (int i = 0; i < MAX_PREDICATES; i++) gtype_to_predicate[i] = -1;
  for (int i = 0; i < MAX_TYPES; i++) {
    gpredicate_to_type[i] = -1;
    gnum_intersected_types[i] = -1;
  }
  geasy_templates = gsuspected_easy_templates = geasy_dp_templates = nullptr;
  gnum_easy_templates = gnum_suspected_easy_templates = gnum_easy_dp_templates = 0;
  ghard_mixed_operators = nullptr;
  gnum_hard_mixed_operators = 0;
  ghard_templates = ghard_dp_templates = nullptr;
  gnum_hard_templates = gnum_hard_dp_templates = 0;
  gactions = gdpactions = nullptr;
  gnum_actions = gnum_dp_actions = 0;
  susp_a_idx = nullptr;
  susp_t_idx = nullptr;
  gnum_relevant_facts = 0;
  initialized = false;
  ginitial = nullptr;
  gnum_initial = 0;
  timed_wff = nullptr;
  gnum_operators = 0;
  gnum_derived_predicates = 0;
  geasy_operators = geasy_derivedpred = nullptr;
  gnum_easy_operators = gnum_easy_derivedpred = 0;
  ghard_operators = ghard_derivedpred = nullptr;
  gnum_hard_operators = gnum_hard_derivedpred = 0;
  derived_analisys = false;
}

// Constants by name, one type "OBJ" holding them all (plus extra types).
struct World {
  std::map<std::string, int> c;
  int obj = -1;
  std::vector<std::vector<Fact>> init;

  explicit World(std::initializer_list<const char*> constants) {
    reset_grounding();
    obj = add_type("OBJ");
    for (const char* n : constants) {
      c[n] = add_constant(n);
      add_type_member(obj, c[n]);
    }
    add_dummy_predicate();
  }
  int pred(const char* name, int arity, bool added, bool deleted) {
    int p = add_predicate(name);
    for (int i = 0; i < arity; i++) add_predicate_arg_type(p, "OBJ");
    gis_added[p] = added;
    gis_deleted[p] = deleted;
    return p;
  }
  void fact(int p, std::initializer_list<const char*> args) {
    std::vector<int> a;
    for (const char* n : args) a.push_back(c.at(n));
    Fact f{};
    f.predicate = p;
    for (size_t k = 0; k < a.size(); k++) f.args[k] = a[k];
    if (init.size() <= static_cast<size_t>(p)) init.resize(p + 1);
    init[p].push_back(f);
  }
  // Publishes the initial facts by predicate (and the fluent ones in ginitial).
  void publish() {
    init.resize(gnum_predicates);
    ginitial_predicate = tav_alloc<Fact*>(2 * gnum_predicates, "test", 0);
    gnum_initial_predicate = tav_alloc<int>(2 * gnum_predicates, "test", 0);
    ginitial_predicate_room = 2 * gnum_predicates;
    for (int p = 0; p < gnum_predicates; p++) {
      ginitial_predicate[p] = fact_array(init[p]);
      gnum_initial_predicate[p] = static_cast<int>(init[p].size());
      if (!gis_added[p] && !gis_deleted[p]) continue;
      for (Fact& f : init[p]) {
        Facts* cell = new_Facts();
        cell->fact = new_Fact();
        *cell->fact = f;
        cell->next = ginitial;
        ginitial = cell;
        gnum_initial++;
      }
    }
  }
};

// An operator with `n` parameters of type `type` and a normal record.
inline NormOperator* norm_op(const char* name, int n, int type, const std::vector<Fact>& preconds) {
  Operator* o = new_Operator(name, n);
  o->num_vars = n;
  for (int i = 0; i < n; i++) o->var_types[i] = type;
  o->hard = false;
  NormOperator* r = new_NormOperator(o);
  r->preconds = fact_array(preconds);
  r->num_preconds = static_cast<int>(preconds.size());
  return r;
}

inline NormEffect* add_effect(NormOperator* r, const std::vector<Fact>& adds, const std::vector<Fact>& dels,
                              const std::vector<Fact>& conds = {}, std::vector<int> own_types = {}) {
  NormEffect* e = tav_alloc<NormEffect>(1, "test", 0);
  e->adds = fact_array(adds);
  e->num_adds = static_cast<int>(adds.size());
  e->dels = fact_array(dels);
  e->num_dels = static_cast<int>(dels.size());
  e->conditions = fact_array(conds);
  e->num_conditions = static_cast<int>(conds.size());
  e->num_vars = static_cast<int>(own_types.size());
  for (size_t k = 0; k < own_types.size(); k++) e->var_types[k] = own_types[k];
  e->next = r->effects;
  if (r->effects) r->effects->prev = e;
  r->effects = e;
  return e;
}

inline void add_inequality(NormOperator* r, int a, int b, bool suspected) {
  Facts* f = new_Facts();
  f->fact = new_Fact();
  *f->fact = make_fact(FACT_NEQ, {a, b});
  f->fact->suspected = suspected;
  f->next = r->inequalities;
  r->inequalities = f;
}

// Bindings of a template list as constant-name strings "A B", in list order.
inline std::vector<std::string> bindings(const EasyTemplate* t) {
  std::vector<std::string> out;
  for (; t != nullptr; t = t->next) {
    std::string s;
    for (int k = 0; k < t->op->num_vars; k++) s += (k ? " " : "") + std::string(gconstants[t->inst_table[k]]);
    out.push_back(s);
  }
  return out;
}

// Action names as plans print them, in list order.
inline std::vector<std::string> action_names(const Action* a) {
  std::vector<std::string> out;
  for (; a != nullptr; a = a->next) {
    std::string s = a->name;
    for (int k = 0; k < a->num_name_vars; k++) s += " " + std::string(gconstants[a->name_inst_table[k]]);
    out.push_back(s);
  }
  return out;
}

inline std::vector<std::string> relevant_names() {
  std::vector<std::string> out;
  for (int i = 0; i < gnum_relevant_facts; i++) {
    const Fact& f = grelevant_facts[i];
    std::string s = gpredicates[f.predicate];
    for (int k = 0; k < garity[f.predicate]; k++) s += " " + std::string(gconstants[f.args[k]]);
    out.push_back(s);
  }
  return out;
}

}  // namespace inst_test
