// Weak stand-ins for the numeric model, the fact queries and the derived
// rules (see mutex_links.h). The owning modules' definitions replace them.
#include "grounding/connectivity.h"
#include "model/mutex_links.h"
#include "heuristic/reach.h"
#include "model/bits.h"
#include "model/numeric.h"
#include "pddl/memory.h"
#include "driver/fatal.h"
#include "driver/utilities.h"

namespace {

int in_list(const int32_t* list, int n, int fact) {
  for (int i = 0; i < n; i++)
    if (list[i] == fact) return 1;
  return 0;
}

}  // namespace

__attribute__((weak)) int is_fact_in_preconditions(int ef, int fact) {
  if (ef < 0) return 0;
  return in_list(gef_conn[ef].PC, gef_conn[ef].num_PC, fact);
}
__attribute__((weak)) int is_fact_in_preconditions_overall(int ef, int fact) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return in_list(gef_conn[ef].sf->PC_overall, gef_conn[ef].sf->num_PC_overall, fact);
}
__attribute__((weak)) int is_fact_in_preconditions_end(int ef, int fact) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return in_list(gef_conn[ef].sf->PC_end, gef_conn[ef].sf->num_PC_end, fact);
}
__attribute__((weak)) int is_fact_in_additive_effects(int ef, int fact) {
  if (ef < 0) return 0;
  return in_list(gef_conn[ef].A, gef_conn[ef].num_A, fact);
}
__attribute__((weak)) int is_fact_in_additive_effects_start(int ef, int fact) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return in_list(gef_conn[ef].sf->A_start, gef_conn[ef].sf->num_A_start, fact);
}
__attribute__((weak)) int is_fact_in_delete_effects(int ef, int fact) {
  if (ef < 0) return 0;
  return in_list(gef_conn[ef].D, gef_conn[ef].num_D, fact);
}
__attribute__((weak)) int is_fact_in_delete_effects_start(int ef, int fact) {
  if (ef < 0 || gef_conn[ef].sf == nullptr) return 0;
  return in_list(gef_conn[ef].sf->D_start, gef_conn[ef].sf->num_D_start, fact);
}

__attribute__((weak)) void add_affects_list(int cvar, uint32_t* set) {
  set_bit(set, (size_t)cvar);
  for (IntList* l = gcomp_var[cvar].affects; l != nullptr; l = l->next) add_affects_list(l->item, set);
}

// Without the numeric model the suspected actions only join the fact lists;
// the graph builder reserved the room for them.
__attribute__((weak)) void add_suspected_ef_conns_effects() {
  auto append = [](int32_t* list, int32_t* num, int ef) { list[(*num)++] = ef; };
  for (int ef = gfirst_suspected_ef_conn; ef < gnum_ef_conn; ef++) {
    const EfConn* e = &gef_conn[ef];
    const SpecialFacts* sf = e->sf;
    for (int i = 0; i < e->num_PC; i++)
      if (e->PC[i] >= 0) append(gft_conn[e->PC[i]].PC, &gft_conn[e->PC[i]].num_PC, ef);
    for (int i = 0; i < e->num_D; i++)
      if (e->D[i] >= 0) append(gft_conn[e->D[i]].D, &gft_conn[e->D[i]].num_D, ef);
    if (sf != nullptr) {
      for (int i = 0; i < sf->num_PC_overall; i++) {
        int f = sf->PC_overall[i];
        if (f >= 0) append(gft_conn[f].PC, &gft_conn[f].num_PC, ef);
      }
      for (int i = 0; i < sf->num_PC_end; i++) {
        int f = sf->PC_end[i];
        if (f >= 0) append(gft_conn[f].PC, &gft_conn[f].num_PC, ef);
      }
      for (int i = 0; i < sf->num_D_start; i++) {
        int f = sf->D_start[i];
        if (f >= 0) append(gft_conn[f].D, &gft_conn[f].num_D, ef);
      }
      for (int i = 0; i < sf->num_A_start; i++) {
        int f = sf->A_start[i];
        if (f >= 0 && !is_fact_in_preconditions(ef, f) && !is_fact_in_preconditions_overall(ef, f))
          append(gft_conn[f].A, &gft_conn[f].num_A, ef);
      }
    }
    for (int i = 0; i < e->num_A; i++) {
      int f = e->A[i];
      if (f < 0) continue;
      bool skip = RvR.pddl2_constructs
                      ? (is_fact_in_preconditions_overall(ef, f) || is_fact_in_preconditions_end(ef, f))
                      : is_fact_in_preconditions(ef, f) != 0;
      if (!skip) append(gft_conn[f].A, &gft_conn[f].num_A, ef);
    }
  }
}

__attribute__((weak)) void create_descnumeff_of_efconn(int) {}
__attribute__((weak)) void clean_numeric_preconditions() {}

__attribute__((weak)) int gnum_dp_conn = 0;
__attribute__((weak)) int dp_conn_num_preconds(int) { return 0; }
__attribute__((weak)) const int32_t* dp_conn_preconds(int) { return nullptr; }

__attribute__((weak)) void initialize_dp_num_prec_vector(int32_t** counters) {
  if (*counters == nullptr) *counters = tav_alloc<int32_t>(1, "mutex_links", __LINE__);
}
__attribute__((weak)) int calc_all_derived_predicates_from(int32_t*, uint32_t*, int, int32_t**) { return 0; }
__attribute__((weak)) int calc_new_derived_predicates_from(int, int32_t*, uint32_t*, int, int32_t**) {
  return 0;
}

// Without the splitting code no action is split.
__attribute__((weak)) void split_actions() {}

// Without the reachability records every record counts as an initial one.
__attribute__((weak)) int init_ri_best_act(const dg_inform*) { return BEST_ACT_INITIAL; }
