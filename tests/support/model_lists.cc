/*
 * Builds a ground model in code for unit tests. begin_durative_model resets the global settings
 * and symbol tables and allocates the fact records. After that, fill_fact_lists and
 * set_action_lists give facts and actions their lists, and special_facts makes an action's
 * split-condition record. Every list is a calloc'd array from copy_list whose counted entries are
 * followed by at least one zero.
 */
#include "support/model_lists.h"

#include <cstdlib>

#include "base/bits.h"
#include "base/settings.h"
#include "grounding/numeric.h"
#include "grounding/records.h"

int32_t* copy_list(const std::vector<int32_t>& l, size_t room) {
  // calloc zeroes every entry, so only the first l.size() need writing and the remaining room + 1
  // stay zero; for l = {3, 7} and room 4 the array holds 3, 7 and five zeros.
  auto* p = static_cast<int32_t*>(calloc(l.size() + room + 1, sizeof(int32_t)));
  for (size_t i = 0; i < l.size(); i++) p[i] = l[i];
  return p;
}

void set_action_lists(EfConn& e, const std::vector<int32_t>& pc, const std::vector<int32_t>& add,
                      const std::vector<int32_t>& del) {
  e.PC = copy_list(pc);
  e.num_PC = (int)pc.size();
  e.A = copy_list(add);
  e.num_A = (int)add.size();
  e.D = copy_list(del);
  e.num_D = (int)del.size();
}

void fill_fact_lists(const std::vector<std::vector<std::set<int>>>& lists) {
  // Stores the set in ascending order with four spare zeroed entries and puts its size in the
  // matching count field.
  auto fill = [](const std::set<int>& s, int32_t** p, int32_t* n) {
    *p = copy_list(std::vector<int32_t>(s.begin(), s.end()), 4);
    *n = (int)s.size();
  };
  // Writes records 0 to lists.size() - 1 of gft_conn, which must already hold that many, as
  // begin_durative_model allocates; each inner vector must hold at least three sets.
  for (size_t f = 0; f < lists.size(); f++) {
    FtConn& ft = gft_conn[f];
    ft.position = (int)f;
    ft.fact_type = FT_ORDINARY;
    fill(lists[f][0], &ft.PC, &ft.num_PC);
    fill(lists[f][1], &ft.A, &ft.num_A);
    fill(lists[f][2], &ft.D, &ft.num_D);
  }
}

SpecialFacts* special_facts(const std::vector<int32_t>& overall, const std::vector<int32_t>& end,
                            const std::vector<int32_t>& add_start, const std::vector<int32_t>& del_start) {
  // calloc leaves every field not set below at zero.
  auto* sf = static_cast<SpecialFacts*>(calloc(1, sizeof(SpecialFacts)));
  sf->PC_overall = copy_list(overall);
  sf->num_PC_overall = (int)overall.size();
  sf->PC_end = copy_list(end);
  sf->num_PC_end = (int)end.size();
  sf->A_start = copy_list(add_start);
  sf->num_A_start = (int)add_start.size();
  sf->D_start = copy_list(del_start);
  sf->num_D_start = (int)del_start.size();
  return sf;
}

void begin_durative_model(int facts, const std::set<int>& timed) {
  // Both global records are cleared before the presets are applied, so nothing set by an earlier
  // model in the same process survives.
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  RvR.verbose = 0;
  RvR.durative_actions = 1;
  RvR.temporal_problem = 1;
  if (!timed.empty()) RvR.timed_facts = 1;
  reset_symbol_tables();
  add_internal_functions();
  allocate_after_parser();
  gnum_comp_var = 0;
  gnum_block_compvar = 1;
  gnum_ft_conn = RvR.num_ft_conn = facts;
  // The number of bit-set words that covers `facts` bits, as bit_words computes it.
  gnum_ft_block = (int)bit_words((size_t)facts);
  gft_conn = static_cast<FtConn*>(calloc((size_t)facts, sizeof(FtConn)));
  for (int f = 0; f < facts; f++) {
    gft_conn[f].position = f;
    gft_conn[f].fact_type = timed.count(f) ? FT_TIMED : FT_ORDINARY;
  }
}
