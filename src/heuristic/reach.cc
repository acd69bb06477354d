#include "heuristic/reach.h"

#include "base/bits.h"
#include "base/fatal.h"
#include "grounding/connectivity.h"

HvarRecord Hvar;

void reset_heuristic_records() {
  Hvar.dg_inform_block = nullptr;
  Hvar.dg_inform_free_list = nullptr;
  Hvar.neg_eff_values = nullptr;
  Hvar.neg_eff_bit_vect_cvars = nullptr;
  Hvar.num_supp_preconds = 0;
  Hvar.supp_preconds_bit_vect = nullptr;
  Hvar.supp_preconds_count = nullptr;
  Hvar.best_act_repeats = nullptr;
  Hvar.best_act_last_fact = nullptr;
  Hvar.incons_target_facts = nullptr;
  Hvar.incons_bit_vect_facts = nullptr;

  // Numeric reachability record.
  Numeric.unsat_preconds = nullptr;
  Numeric.affects = nullptr;
}

void allocate_initial_reachability_records(size_t fact_words) {
  if (Hvar.init_ri != nullptr) return;
  Hvar.init_ri = tav_alloc<dg_inform*>((size_t)gnum_ft_conn, "mutex", __LINE__);
  Hvar.fact_earliest_time = tav_alloc<float>((size_t)gnum_ft_conn, "mutex", __LINE__);
  Hvar.bit_vect_facts = alloc_vect(fact_words);
  Hvar.bit_vect_actions = alloc_vect((size_t)gnum_ef_block);
}

const dg_inform* initial_reachability_record(int fact) {
  return Hvar.init_ri != nullptr ? Hvar.init_ri[fact] : nullptr;
}

const uint32_t* relaxed_state_facts() { return Hvar.true_bit_vect_facts; }

// The reachability records are filled by the heuristic's fixpoint; until it
// runs there is nothing to allocate or record, and every record counts as
// an initial one.
void allocate_reachability_information_data() {}
void allocate_reachability_compvar_information_data() {}
void compute_reachability(State*) {}
void cri_insert_ftcost(int, int, int, float, float) {}
int init_ri_best_act(const dg_inform*) { return BEST_ACT_INITIAL; }
