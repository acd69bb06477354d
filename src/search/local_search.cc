#include "search/local_search.h"

#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "graph/makespan.h"
#include "graph/ordering.h"
#include "grounding/connectivity.h"
#include "heuristic/hvar.h"
#include "plans/output.h"
#include "search/search_step.h"

float gmax_cpu_time_for_quality_mode = FLT_MAX;

namespace {

bool trace_above(int n) { return RvR.verbose && RvR.info_search > n; }

}  // namespace

int is_plan_better() {
  RvR.store_this_plan = 1;
  if (RvR.temporal_problem) {
    // The plan is judged as its file will give it: re-timed as the writer
    // re-times it, and with the makespan and metric of the written lines,
    // which separate dependent happenings and so end later than the
    // schedule. The run reports and compares these figures.
    retime_plan_as_written();
    // The action that ends last is only ever raised while actions are
    // re-timed; find it again so that the quality compared is the plan's.
    update_end_time_action_f();
    refresh_plan_figures();
    get_total_time_plan();
    take_written_plan_figures();
  }
  if (RvR.optimize == 0) {
    if (trace_above(3)) printf("\n\n !!!  Optimize not set => SAVE ");
    return 1;
  }
  if (RvR.num_solutions == 0) {
    if (trace_above(2)) printf("\n\n !!!  Find FIRST solution => SAVE ");
    return 1;
  }
  if (RvR.optimize_plan_differences) {
    if (RvR.plan_distance > RvR.best_plan_distance) return 0;
    if (RvR.plan_distance < RvR.best_plan_distance) return 1;
  }
  if (RvR.optimize_differences_quality) {
    const float c = RvR.differences_quality_coefficient;
    const float distance_part = ((float)RvR.plan_distance / (float)RvR.best_plan_distance) * c;
    const float quality_ratio = RvR.curr_plan_quality / RvR.best_plan_quality;
    const double g = (double)distance_part + (double)(1.0f - c) * (double)quality_ratio;
    if (g < 1.0) {
      if (trace_above(2)) printf("\n\n !!!  Find BETTER Solution => SAVE ");
      return 1;
    }
    if (g > 1.0) return 0;
  }
  const double b = RvR.best_plan_quality;
  const double q = RvR.curr_plan_quality;
  const double e = RvR.quality_epsilon;
  if (b - e > q) {
    if (trace_above(2)) printf("\n\n !!!  Find BETTER solution => SAVE ");
    return 1;
  }
  if (q > b - e && b > q - e && RvR.num_plan_actions < RvR.best_plan_num_actions) {
    RvR.store_this_plan = 0;
    if (trace_above(0)) printf("Find EQUAL solution (%.2f), but with LESSER actions %d\n", q, RvR.num_plan_actions);
    return 1;
  }
  if (trace_above(2)) printf("\n\n !!!  Find WORSE solution => OPTIMIZE ");
  return 0;
}

void allocate_data_for_local_search() {
  // The ordering matrix is the one large table (MAX_NUM_ACTIONS squared
  // bytes); the other fixed tables of the graph are static arrays.
  allocate_ordering_tables();
  if (RvR.supported_preconds_evaluation) {
    Hvar.num_supp_preconds = 0;
    if (Hvar.supp_preconds_count == nullptr)
      Hvar.supp_preconds_count = tav_alloc<int32_t>((size_t)gnum_ft_conn + 1, "local_search", __LINE__);
  }
  if (Hvar.supp_preconds_bit_vect == nullptr)
    Hvar.supp_preconds_bit_vect = tav_alloc<uint32_t>((size_t)gnum_ft_block + 1, "local_search", __LINE__);
  if (RvR.avoid_best_action_cycles) {
    if (Hvar.best_act_repeats == nullptr)
      Hvar.best_act_repeats = tav_alloc<int32_t>((size_t)gnum_ef_conn + 1, "local_search", __LINE__);
    if (Hvar.best_act_last_fact == nullptr)
      Hvar.best_act_last_fact = tav_alloc<int32_t>((size_t)gnum_ef_conn + 1, "local_search", __LINE__);
  }
  if (RvR.i_choice_given == 0 && RvR.numeric_problem == 1) RvR.i_choice = RvR.init_i_choice = 22;
  // One count per action: the graph copies gnum_ef_conn entries (split
  // parts included), so the tables cover both counts.
  if (RvR.input_plan_act_count == nullptr) {
    const size_t n = (size_t)(gnum_ef_conn > gnum_op_conn ? gnum_ef_conn : gnum_op_conn) + 1;
    RvR.input_plan_act_count = tav_alloc<int32_t>(n, "local_search", __LINE__);
    RvR.input_plan_act_left = tav_alloc<int32_t>(n, "local_search", __LINE__);
    Hvar.input_plan_uses = tav_alloc<int32_t>(n, "local_search", __LINE__);
  }
}
