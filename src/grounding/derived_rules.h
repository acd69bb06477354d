// Ground derived rules in compact form, and the links from every fact to the
// rules that read, derive or delete it.
//
// A derived fact holds while the body of one of its rules holds. Each ground
// rule of gdpactions whose head is not always true becomes one DpConn; the
// facts that rules add or delete are marked FT_DERIVED, and the facts from
// gnum_base_ft_conn on are the derived ones.
#pragma once

#include <cstdint>

#include "grounding/connectivity.h"

struct Action;

struct DpConn {
  int32_t id;      // own index
  Action* rule;    // the ground rule, not owned
  int32_t* PC;     // precondition facts, in the rule's order
  int32_t num_PC;
  int32_t add;     // the derived fact
  int32_t del;     // the fact the rule deletes; -1 when none
};

extern DpConn* gdp_conn;
extern int gnum_dp_conn;
// Lowest fact index that a rule derives (gnum_ft_conn without rules) and its
// word count gnum_base_ft_conn / 32 + 1.
extern int gnum_base_ft_conn;
extern int gnum_base_ft_block;

// Builds gdp_conn and the per-fact rule lists dp_PC, dp_A and dp_D (rule
// indices, descending); prints the number of rules.
void create_final_derived_predicates();

// Compact copy of the rule links read by the incremental updates of the
// search: per fact, the rules with it as a precondition (FtConn.dp_PC) and
// the rules deriving it (FtConn.dp_A), same order, as slices of one array
// each; per rule its preconditions (DpConn.PC) likewise, its add and del;
// per fact whether it is FT_DERIVED. Built
// from gft_conn and gdp_conn on first use and again after
// invalidate_derived_rule_index() or when their sizes or addresses change;
// whoever changes a fact_type or a rule list afterwards invalidates it.
struct DerivedRuleIndex {
  const void* ft_conn;  // the records it was built from
  const void* dp_conn;
  int32_t num_facts;    // -1: to be built
  int32_t num_rules;
  int32_t* pc_start;    // num_facts + 1 offsets into pc_rules
  int32_t* pc_rules;
  int32_t* a_start;     // num_facts + 1 offsets into a_rules
  int32_t* a_rules;
  int32_t* body_start;  // num_rules + 1 offsets into body
  int32_t* body;        // per rule: DpConn.PC, same order
  int32_t* add;         // per rule: DpConn.add
  int32_t* del;         // per rule: DpConn.del
  uint8_t* derived;     // per fact: 1 when fact_type is FT_DERIVED
  bool any_del;         // some rule deletes a fact
};

extern DerivedRuleIndex gdp_rule_index;
const DerivedRuleIndex& rebuild_derived_rule_index();
void invalidate_derived_rule_index();

// The index, up to date with gft_conn and gdp_conn.
inline const DerivedRuleIndex& derived_rule_index() {
  const DerivedRuleIndex& x = gdp_rule_index;
  if (x.num_facts == gnum_ft_conn && x.num_rules == gnum_dp_conn && x.ft_conn == gft_conn && x.dp_conn == gdp_conn)
    return x;
  return rebuild_derived_rule_index();
}
// Under the sanitizer build: fatal unless the index's lists and type of
// fact f (or rule r, when f < 0) match the records.
void check_derived_rule_index(int f, int r);
#if defined(__SANITIZE_ADDRESS__)
#define TAV_CHECK_RULE_INDEX(f, r) check_derived_rule_index((f), (r))
#else
#define TAV_CHECK_RULE_INDEX(f, r) ((void)0)
#endif
