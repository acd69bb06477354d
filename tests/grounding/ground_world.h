// A small ground world built in code, in the state the reachability fixpoint
// leaves: symbol tables, the three fact tables, relevant facts with their
// hash entries, ground actions from hard (ground) and easy (bound) templates,
// the fluent initial facts and a goal formula.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/records.h"
#include "grounding/relevant.h"
#include "grounding/split.h"
#include "grounding/inst_final.h"
#include "grounding/inst_pre.h"
#include "base/bits.h"
#include "pddl/pddl.h"

namespace ground_world {

// An atom over constant names, e.g. {"AT", {"A", "B"}}.
struct Atom {
  // The names "=" and "!=" stand for FACT_EQ and FACT_NEQ; any other name is looked up in the
  // predicates table.
  std::string predicate;
  std::vector<std::string> args;
};

inline Fact make_fact(const Atom& a) {
  Fact f{};
  // time_spec is set to -1 for every fact built here.
  f.time_spec = -1;
  if (a.predicate == "=") f.predicate = FACT_EQ;
  else if (a.predicate == "!=") f.predicate = FACT_NEQ;
  else f.predicate = position_in_predicates_table(a.predicate.c_str());
  EXPECT_TRUE(f.predicate != -1 || a.predicate == "=") << a.predicate;
  for (size_t i = 0; i < a.args.size(); i++) {
    if (a.args[i][0] == '?') {
      // atoi reads the digits after '?', so "?2" becomes ~2, which is -3. Parameters are therefore
      // negative and never collide with constant indices, which the check below expects to be
      // non-negative.
      f.args[i] = ~atoi(a.args[i].c_str() + 1);  // ?k is parameter k
    } else {
      f.args[i] = position_in_constants_table(a.args[i].c_str());
      EXPECT_GE(f.args[i], 0) << a.args[i];
    }
  }
  return f;
}

inline Fact* fact_array(const std::vector<Atom>& atoms) {
  // One extra zeroed Fact is allocated, so an empty list still gives a non-null array. The caller
  // takes ownership of the malloc'd memory.
  Fact* a = static_cast<Fact*>(calloc(atoms.size() + 1, sizeof(Fact)));
  for (size_t i = 0; i < atoms.size(); i++) a[i] = make_fact(atoms[i]);
  return a;
}

struct Effect {
  std::vector<Atom> conditions, adds, dels;
};

class World : public testing::Test {
 protected:
  std::vector<PlOperator*> plops;

  // This resets the globals that the grounding stages read, so each test starts from empty symbol
  // tables, empty action lists and empty hash entries.
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    reset_symbol_tables();
    gactions = gdpactions = nullptr;
    gnum_actions = gnum_dp_actions = 0;
    gnum_relevant_facts = 0;
    memset(facts_hash, 0, sizeof facts_hash);
    ginitial = nullptr;
    gnum_initial = 0;
    ggoal = nullptr;
    gloaded_pl2ops = gderived_pl2predicates = nullptr;
    plops.clear();
    // The arrays are static because State only stores a pointer to them, so they must outlive
    // SetUp.
    static int32_t init_facts[MAX_STATE + 1];
    static int32_t goal_facts[MAX_STATE + 1];
    ginitial_state = State{init_facts, 0, nullptr};
    ggoal_state = State{goal_facts, 0, nullptr};
    seed = 4711;
    lnum_effects = 0;
    // The value -1 marks each type slot as unset.
    for (int t = 0; t < MAX_TYPES; t++) {
      gpredicate_to_type[t] = -1;
      gnum_intersected_types[t] = -1;
    }
  }

  // Constants of one type OBJ, then DUMMYPRED and the predicates given as
  // name/arity pairs.
  void symbols(std::initializer_list<const char*> constants,
               std::initializer_list<std::pair<const char*, int>> predicates) {
    // All constants are added before the bit tables are sized below, because each row's size
    // depends on gnum_constants.
    int t = add_type("OBJ");
    for (const char* c : constants) add_type_member(t, add_constant(c));
    add_dummy_predicate();
    for (auto [name, arity] : predicates) {
      int p = add_predicate(name);
      for (int i = 0; i < arity; i++) add_predicate_arg_type(p, "OBJ");
    }
    // This count already includes DUMMYPRED.
    const int n = gnum_predicates;
    init_bit_table(&lpos, 64 * 1024, n);
    init_bit_table(&nlneg, 64 * 1024, n);
    init_bit_table(&luse, 64 * 1024, n);
    for (int p = 0; p < n; p++) {
      uint64_t bits = 1;
      // A row gets gnum_constants^arity × arity bits, or one factor of 1 for arity 0. With 3
      // constants, a binary predicate gets 9 × 2 = 18 bits.
      for (int i = 0; i < garity[p]; i++) bits *= (uint64_t)gnum_constants;
      bits *= (uint64_t)(garity[p] > 0 ? garity[p] : 1);
      init_bit_table_row(p, bits, lpos);
      init_bit_table_row(p, bits, nlneg);
      init_bit_table_row(p, bits, luse);
    }
  }

  static void set_bit(BitTable t, const Fact& f) { insert_bit_in_bit_table(f.predicate, fact_address(&f), t); }

  // A possibly true, changeable fact with its index.
  int relevant(const Atom& a) {
    // The fact is marked possible (lpos) and used (luse) before it is registered. The returned
    // index is the one add_relevant_fact assigns.
    Fact f = make_fact(a);
    set_bit(lpos, f);
    set_bit(luse, f);
    return add_relevant_fact(f.predicate, f.args, fact_address(&f));
  }

  // A fact that is true initially and never false.
  void static_fact(const Atom& a) {
    // The fact is set in lpos and nlneg but not in luse.
    Fact f = make_fact(a);
    set_bit(lpos, f);
    set_bit(nlneg, f);
  }

  // A fluent initial fact (in ginitial).
  void initial(const Atom& a) {
    // Cells are pushed on the front, so ginitial lists facts in reverse call order.
    Facts* cell = new_Facts();
    cell->fact = new_Fact();
    *cell->fact = make_fact(a);
    cell->next = ginitial;
    ginitial = cell;
    gnum_initial++;
  }

  // The parsed operator of that name (made on first use).
  PlOperator* plop(const char* name, bool durative = false) {
    // The lookup uses the fixture's own plops list, so repeated names within one test reuse a
    // single zeroed PlOperator that is linked once into gloaded_pl2ops.
    for (PlOperator* o : plops)
      if (strcmp(o->name, name) == 0) return o;
    PlOperator* o = static_cast<PlOperator*>(calloc(1, sizeof(PlOperator)));
    o->name = strdup(name);
    o->kind = KIND_ACTION;
    o->is_durative = durative;
    o->next = gloaded_pl2ops;
    gloaded_pl2ops = o;
    plops.push_back(o);
    return o;
  }

  // The static cache is not cleared by SetUp, so it outlives each test. Operators with the same
  // name and parameter count are shared between actions and between tests, and num_vars is set
  // equal to params.
  static Operator* operator_named(const char* name, int params) {
    static std::vector<Operator*> ops;
    for (Operator* o : ops)
      if (strcmp(o->name, name) == 0 && o->num_real_params == params) return o;
    Operator* o = new_Operator(name, params);
    o->num_vars = params;
    ops.push_back(o);
    return o;
  }

  // A ground action from a hard template, put in front of `list`.
  Action* hard_action(Action** list, const char* name, std::vector<std::string> constants,
                      std::vector<Atom> preconds, std::vector<Effect> effects, bool count = true) {
    plop(name);
    PseudoAction* p = static_cast<PseudoAction*>(calloc(1, sizeof(PseudoAction)));
    p->operator_ = operator_named(name, (int)constants.size());
    p->preconds = fact_array(preconds);
    p->num_preconds = (int)preconds.size();
    // tail always points at the last next field, so effects keep the order they were given. The
    // action itself goes to the front of *list.
    PseudoActionEffect** tail = &p->effects;
    for (const Effect& e : effects) {
      PseudoActionEffect* pe = new_PseudoActionEffect();
      pe->conditions = fact_array(e.conditions);
      pe->num_conditions = (int)e.conditions.size();
      pe->adds = fact_array(e.adds);
      pe->num_adds = (int)e.adds.size();
      pe->dels = fact_array(e.dels);
      pe->num_dels = (int)e.dels.size();
      *tail = pe;
      tail = &pe->next;
      p->num_effects++;
    }
    Action* a = new_Action();
    a->pseudo_action = p;
    a->name = p->operator_->name;
    a->num_name_vars = (int)constants.size();
    // name_inst_table and inst_table both receive the same constant indices, because a hard
    // action's name and binding coincide.
    for (size_t i = 0; i < constants.size(); i++) {
      a->name_inst_table[i] = position_in_constants_table(constants[i].c_str());
      a->inst_table[i] = a->name_inst_table[i];
    }
    a->num_effects = p->num_effects;
    a->next = *list;
    *list = a;
    // The counter is chosen by the list passed in: gactions bumps gnum_actions, and any other list
    // bumps gnum_dp_actions. Passing count false leaves both counters unchanged.
    if (count) (list == &gactions ? gnum_actions : gnum_dp_actions)++;
    return a;
  }

  // A ground action from an easy template: atoms over parameters ?0, ?1 ...
  // bound to `binding`; the printed constants are `name_constants`.
  Action* easy_action(const char* name, std::vector<std::string> binding, std::vector<std::string> name_constants,
                      std::vector<Atom> preconds, std::vector<Effect> effects) {
    // binding fills inst_table for ?0, ?1 and so on, while name_constants set only the printed
    // name and the Operator's parameter count, so the two lists may differ in length. The action
    // always goes to the front of gactions.
    plop(name);
    NormOperator* n = new_NormOperator(operator_named(name, (int)name_constants.size()));
    n->num_vars = (int)binding.size();
    n->preconds = fact_array(preconds);
    n->num_preconds = (int)preconds.size();
    NormEffect** tail = &n->effects;
    int count = 0;
    for (const Effect& e : effects) {
      NormEffect* ne = static_cast<NormEffect*>(calloc(1, sizeof(NormEffect)));
      ne->conditions = fact_array(e.conditions);
      ne->num_conditions = (int)e.conditions.size();
      ne->adds = fact_array(e.adds);
      ne->num_adds = (int)e.adds.size();
      ne->dels = fact_array(e.dels);
      ne->num_dels = (int)e.dels.size();
      *tail = ne;
      tail = &ne->next;
      count++;
    }
    Action* a = new_Action();
    a->norm_operator = n;
    a->name = n->operator_->name;
    for (size_t i = 0; i < binding.size(); i++) a->inst_table[i] = position_in_constants_table(binding[i].c_str());
    a->num_name_vars = (int)name_constants.size();
    for (size_t i = 0; i < name_constants.size(); i++)
      a->name_inst_table[i] = position_in_constants_table(name_constants[i].c_str());
    a->num_effects = count;
    a->next = gactions;
    gactions = a;
    gnum_actions++;
    return a;
  }

  static WffNode* atom_node(const Atom& a) {
    WffNode* w = new_WffNode(ATOM);
    w->fact = new_Fact();
    *w->fact = make_fact(a);
    w->checked = 1;  // normalisation has left it undecided
    return w;
  }

  static WffNode* junction(int connective, std::vector<WffNode*> children) {
    // Children are linked as a sibling chain: the first one becomes w->children and each prev
    // points at the child before it. An empty vector leaves the node without children.
    WffNode* w = new_WffNode(connective);
    WffNode* last = nullptr;
    for (WffNode* c : children) {
      c->prev = last;
      if (last == nullptr) w->children = c;
      else last->next = c;
      last = c;
    }
    return w;
  }

  // Indices of the facts of a list, as a vector.
  static std::vector<int> list(const int32_t* l, int n) { return std::vector<int>(l, l + n); }
};

}  // namespace ground_world
