// Ground derived rules built in code over a fact table without actions, for
// the tests of the rule records and of derived-fact evaluation.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/inst_final.h"
#include "grounding/records.h"
#include "base/bits.h"

namespace rule_world {

struct Rule {
  std::vector<int> body;
  std::vector<int> adds;  // empty: a head found always true
  std::vector<int> dels;
};

inline int32_t* ints(const std::vector<int>& v) {
  int32_t* a = tav_alloc<int32_t>(v.size(), "test", 0);
  for (size_t i = 0; i < v.size(); i++) a[i] = v[i];
  return a;
}

// Settings reset, `num_facts` ordinary facts, no actions; the rules become
// gdpactions in the given order.
inline void make_world(int num_facts, const std::vector<Rule>& rules) {
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  RvR.verbose = 0;
  RvR.derived_predicates = 1;
  gnum_ft_conn = num_facts;
  gnum_ft_block = num_facts / 32 + 1;
  gft_conn = tav_alloc<FtConn>(num_facts, "test", 0);
  for (int f = 0; f < num_facts; f++) gft_conn[f].fact_type = FT_ORDINARY;
  gnum_ef_conn = 0;
  gdpactions = nullptr;
  gnum_dp_actions = static_cast<int>(rules.size());
  for (size_t i = rules.size(); i-- > 0;) {
    Action* a = tav_alloc<Action>(1, "test", 0);
    a->name = const_cast<char*>("RULE");
    a->preconds = ints(rules[i].body);
    a->num_preconds = static_cast<int>(rules[i].body.size());
    a->effects = tav_alloc<ActionEffect>(1, "test", 0);
    a->num_effects = 1;
    a->effects[0].adds = ints(rules[i].adds);
    a->effects[0].num_adds = static_cast<int>(rules[i].adds.size());
    a->effects[0].dels = ints(rules[i].dels);
    a->effects[0].num_dels = static_cast<int>(rules[i].dels.size());
    a->next = gdpactions;
    gdpactions = a;
  }
}

inline std::vector<int> list_of(const int32_t* a, int n) {
  return a == nullptr ? std::vector<int>{} : std::vector<int>(a, a + n);
}

}  // namespace rule_world
