// Weak stand-ins for the numeric model, the splitting and the reachability
// records (see mutex_links.h). The owning modules' definitions replace them.
#include "grounding/connectivity.h"
#include "model/mutex_links.h"
#include "model/queries.h"
#include "heuristic/reach.h"
#include "model/bits.h"
#include "model/numeric.h"
#include "pddl/memory.h"
#include "driver/fatal.h"
#include "driver/utilities.h"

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

// Without the splitting code no action is split.
__attribute__((weak)) void split_actions() {}

// Without the reachability records every record counts as an initial one.
__attribute__((weak)) int init_ri_best_act(const dg_inform*) { return BEST_ACT_INITIAL; }
