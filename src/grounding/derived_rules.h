// Ground derived rules in compact form, and the links from every fact to the
// rules that read, derive or delete it.
//
// A derived fact holds while the body of one of its rules holds. Each ground
// rule of gdpactions whose head is not always true becomes one DpConn; the
// facts that rules add or delete are marked FT_DERIVED, and the facts from
// gnum_base_ft_conn on are the derived ones.
#pragma once

#include <cstdint>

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
