// A small ground model built in code, in the state the ground-model analysis
// leaves before the mutex computation: facts and actions with their lists,
// optional durative lists, numeric nodes, effects and initial values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "base/settings.h"
#include "base/state.h"
#include "grounding/connectivity.h"
#include "heuristic/hvar.h"
#include "heuristic/reach.h"
#include "base/bits.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "base/int_list.h"
#include "support/model_lists.h"

namespace reach_world {

using List = std::vector<int32_t>;

struct Act {
  List pc, add, del;
  float cost = 1.0f;
  bool durative = false;
  float duration = 1.0f;
  List overall, end, add_start, del_start;
  List numeric_effects;  // indices of gcomp_var_effects
};

// A numeric node: operator, operands, initial value.
struct Node {
  int op;
  int first = -1, second = -1;
  float value = 0.0f;
};
// A numeric effect: operator, changed variable, amount expression.
struct NumEffect {
  int op, var, amount;
};

class ReachWorld : public testing::Test {
 protected:
  void SetUp() override {
    RvR = {};
    gcmd_line = {};
    initialize_preset_values();
    RvR.verbose = 0;
    FT_FT_mutex = FT_EF_mutex = EF_FT_mutex = EF_EF_mutex = nullptr;
    F = nullptr;
    Numeric = {};
    Hvar = {};
    gnum_comp_var = 0;
    gnum_comp_var_effects = 0;
    ggoal_state.num_facts = 0;
    ginitial_state.values = nullptr;
  }

  // Numeric nodes and effects; call before build().
  void numeric(const std::vector<Node>& nodes, const std::vector<NumEffect>& effects) {
    const size_t n = nodes.size();
    max_num_value = (int)n + 1;
    gcomp_var = static_cast<CompositeNumVar*>(calloc(n + 1, sizeof(CompositeNumVar)));
    gcomp_var_effects = static_cast<CompositeNumVar*>(calloc(effects.size() + 2, sizeof(CompositeNumVar)));
    gcomp_var_value = static_cast<float*>(calloc(n + 1, sizeof(float)));
    gcomp_var_value_before = static_cast<float*>(calloc(n + 1, sizeof(float)));
    ginitial_state.values = static_cast<float*>(calloc(n + 1, sizeof(float)));
    for (size_t i = 0; i < n; i++) {
      CompositeNumVar& c = gcomp_var[i];
      c.op = nodes[i].op;
      c.first_op = nodes[i].first;
      c.second_op = nodes[i].second;
      c.position = (int)i;
      gcomp_var_value[i] = ginitial_state.values[i] = nodes[i].value;
      if (c.op == VARIABLE_OP || c.op == FIX_NUMBER) continue;
      for (int operand : {c.first_op, c.second_op}) {
        if (operand < 0) continue;
        IntList* l = static_cast<IntList*>(calloc(1, sizeof(IntList)));
        l->item = (int)i;
        l->next = gcomp_var[operand].affects;
        gcomp_var[operand].affects = l;
      }
    }
    gnum_comp_var = (int)n;
    for (size_t e = 0; e < effects.size(); e++) {
      CompositeNumVar& c = gcomp_var_effects[e + 1];
      c.op = effects[e].op;
      c.first_op = effects[e].var;
      c.second_op = effects[e].amount;
    }
    gnum_comp_var_effects = (int)effects.size();
    gnum_block_compvar = (int)bit_words(n);
  }

  // One comparison and one change: x (node 0, initially `x`), the constant
  // `bound` (node 1), the comparison `op` of x with it (node 2) and the
  // constant `amount` (node 3), by which effect 1 changes x with `change`.
  // Action 0 has the effect; action 1 needs the comparison and adds fact
  // 0, the goal.
  void one_comparison(int op, float x, float bound, int change, float amount) {
    numeric({{VARIABLE_OP, 0, -1, x}, {FIX_NUMBER, -1, -1, bound}, {op, 0, 1}, {FIX_NUMBER, -1, -1, amount}},
            {{change, 0, 3}});
    std::vector<Act> acts(2);
    acts[0].numeric_effects = {1};
    acts[1] = {{-2}, {0}, {}};
    build(1, acts, {}, {0});
  }

  // Builds the graph as the graph builder does: at-start, over-all and
  // at-end users in PC, adders in A, deleters in D.
  void build(int num_facts, const std::vector<Act>& acts, const List& init, const List& goals = {}) {
    gnum_ft_conn = gextended_ft_conn = max_num_ftconn = num_facts;
    gnum_ft_block = (int)bit_words((size_t)num_facts);
    gnum_ef_conn = gextended_ef_conn = max_num_efconn = (int)acts.size();
    gnum_ef_block = (int)bit_words(acts.size());
    gfirst_suspected_ef_conn = gnum_ef_conn;
    gft_conn = static_cast<FtConn*>(calloc((size_t)num_facts + 1, sizeof(FtConn)));
    gef_conn = static_cast<EfConn*>(calloc(acts.size() + 1, sizeof(EfConn)));
    std::vector<std::vector<std::set<int>>> lists((size_t)num_facts, std::vector<std::set<int>>(3));
    for (size_t a = 0; a < acts.size(); a++) {
      const Act& x = acts[a];
      EfConn& e = gef_conn[a];
      set_action_lists(e, x.pc, x.add, x.del);
      e.position = (int)a;
      e.split_mark = SPLIT_MARK_NONE;
      e.cost = x.cost;
      e.duration = x.duration;
      if (x.durative) {
        e.sf = special_facts(x.overall, x.end, x.add_start, x.del_start);
      }
      bool numeric_cond = false;
      for (const List* l : {&x.pc, &x.overall, &x.end})
        for (int f : *l) numeric_cond |= f < 0;
      if (!x.numeric_effects.empty() || numeric_cond) {
        e.is_numeric = 1;
        e.has_numeric_precs = numeric_cond;
        e.num_numeric_effects = (int)x.numeric_effects.size();
        e.numeric_effects = static_cast<DescNumEff*>(calloc(x.numeric_effects.size() + 1, sizeof(DescNumEff)));
        for (size_t i = 0; i < x.numeric_effects.size(); i++) {
          e.numeric_effects[i].effect = x.numeric_effects[i];
          e.numeric_effects[i].lval = gcomp_var_effects[x.numeric_effects[i]].first_op;
        }
      }
      for (const List* l : {&x.pc, &x.overall, &x.end})
        for (int f : *l)
          if (f >= 0) lists[(size_t)f][0].insert((int)a);
      for (int f : x.add)
        if (f >= 0) lists[(size_t)f][1].insert((int)a);
      for (int f : x.add_start)
        if (f >= 0) lists[(size_t)f][1].insert((int)a);
      for (int f : x.del) lists[(size_t)f][2].insert((int)a);
      for (int f : x.del_start) lists[(size_t)f][2].insert((int)a);
    }
    fill_fact_lists(lists);
    static int32_t init_facts[64], goal_facts[64];
    for (size_t i = 0; i < init.size(); i++) init_facts[i] = init[i];
    ginitial_state.facts = init_facts;
    ginitial_state.num_facts = (int)init.size();
    for (size_t i = 0; i < goals.size(); i++) goal_facts[i] = goals[i];
    ggoal_state.facts = goal_facts;
    ggoal_state.num_facts = (int)goals.size();
  }

  // What main runs: the arrays, the mutex, the fixpoint.
  void run() {
    allocate_reachability_information_data();
    allocate_reachability_compvar_information_data();
    calc_mutex(&ginitial_state);
    compute_reachability(&ginitial_state);
  }

  static int best(int f) { return Hvar.init_ri[f]->best_act; }
  static int count(int f) { return Hvar.init_ri[f]->num_actions; }
  static float cost(int f) { return Hvar.init_ri[f]->cost; }
};

}  // namespace reach_world
