/*
 * Defines the global run records, file names, time stamps and phase times, and loads the defaults
 * of RvR. It also implements the plan-length and CPU-time checks. initialize_preset_values assigns
 * RvR group by group, then has the heuristic and the action graph reset their own working records
 * through callbacks. DeltaTime turns process-time stamps into seconds. check_time_and_length and
 * check_cpu_limits compare the time since glob_start_time with the gcmd_line limits and end the
 * run with status 1 once one is reached.
 */
#include "base/settings.h"

#include <sys/times.h>

#include <cfloat>
#include <climits>
#include <cstdio>

#include "base/fatal.h"
#include "base/graph_callbacks.h"
#include "base/heuristic_callbacks.h"
#include "base/state.h"

// As globals, gcmd_line and RvR start zero-filled. Every gcmd_line limit reads 0, meaning none,
// until set, and RvR fields that initialize_preset_values leaves out, such as timed_facts, stay 0
// unless later code sets them.
CmdLine gcmd_line;
RvRSettings RvR;

char gcomm_line[512];
int seed;
char gops_file_name[256];
char gfct_file_name[256];
struct tms glob_start_time;
struct tms glob_end_time;
struct tms search_start;
struct tms search_end;

float gtempl_time;
float greach_time;
float grelev_time;
float gconn_time;
float gnum_time;
float gmutex_ft_time;
float gmutex_ops_time;
float gmutex_num_time;
float gmutex_total_time;
float gsearch_time;
float gtotal_time;

State ginitial_state;
State ggoal_state;
PlanAction* subplan_actions = nullptr;

void initialize_preset_values() {
  // Local-search parameters.
  RvR.tabu_act = 1;
  RvR.tabu_fct = 1;
  RvR.twalkplan = 0;
  RvR.noise = 10;
  RvR.max_noise = 60;
  RvR.restart_noise = 10;
  RvR.init_noise = 10;
  RvR.noise_denom = 100;
  RvR.search_steps = 500;
  RvR.max_restarts = 9;
  RvR.max_repeats = 5;
  RvR.tabu_length = 5;
  RvR.init_tabu_length = 5;
  RvR.unsup_fact_choice_weight = 1.0f;
  RvR.rnd_weight_unsup_fact = 1.0f;
  RvR.rnd_weight_unsup_num_fact = 1.0f;
  RvR.rnd_weight_treated_c_l = 1.0f;
  RvR.rnd_weight_unsup_tmd_fact = 1.0f;
  RvR.nonuniform_random = 0;
  RvR.ins_weight_prec = 1.0f;
  RvR.ins_weight_mutex = 1.0f;
  RvR.ins_weight_add_eff = 0.0f;
  RvR.rem_weight_prec = 0.0f;
  RvR.rem_weight_mutex = 0.0f;
  RvR.rem_weight_add_eff = 1.0f;
  RvR.tabu_penalty_weight = 2.0f;
  RvR.search_steps_growth = 1.16f;
  RvR.static_noise = 0;

  // Search state and plan statistics.
  RvR.init_plan_mode = 3;
  RvR.neighb_size_limit = 100;
  RvR.choice_num_treated = 0;
  RvR.num_false_needed = 0;
  RvR.num_treated_c_l = 0;
  RvR.num_unsup_fact = 0;
  RvR.num_unsup_num_fact = 0;
  RvR.num_unsup_tmd_facts = 0;
  RvR.num_inconsistences = 0;
  RvR.curr_plan_length = 0;
  RvR.num_vectlevel = 0;
  RvR.fixpoint_plan_length = 0;
  RvR.num_temp_vectlevel = 0;
  RvR.search_mode = 1;
  RvR.num_plan_actions = 0;
  RvR.heuristic = 6;
  RvR.stored_plan_length = 0;
  RvR.curr_plan_cost = 0.0f;
  // The best and quasi-solution records start at FLT_MAX or INT_MAX, while the current-plan values
  // start at 0.
  RvR.best_plan_quality = FLT_MAX;
  RvR.best_plan_cost = 0.0f;
  RvR.curr_plan_duration = 0.0f;
  RvR.best_plan_duration = FLT_MAX;
  RvR.min_action_time = 0.0f;
  RvR.curr_plan_quality = 0.0f;
  RvR.qs_plan_quality = FLT_MAX;
  RvR.qs_num_actions = INT_MAX;
  RvR.qs_num_unsup_tmd = INT_MAX;
  RvR.best_plan_num_actions = INT_MAX;
  RvR.num_ft_conn = 0;
  RvR.num_ef_conn = 0;
  RvR.optimize = 1;
  RvR.num_solutions = 0;
  RvR.num_quasi_solutions = 0;

  // Lagrange multipliers, quality and evaluation weights.
  RvR.lm_multilevel = 0;
  RvR.lm_goals = 1.0f;
  RvR.lm_goals_raised = 0;
  RvR.lm_incrprec = 0.001f;
  RvR.lm_decrprec = 5e-07f;
  RvR.eval_weight_cost = 1.0f;
  RvR.wcost = 1.0f;
  RvR.eval_weight_time = 0.0f;
  RvR.wtime = 0.0f;
  RvR.eval_weight_timed = 1.0f;
  RvR.weight_input_plan_cost = 1.0f;
  RvR.lagrange = 0;

  // Run settings and problem flags.
  RvR.num_solutions_wanted = 0;
  RvR.neighb_at_fact_level = 1;
  RvR.bestfirst = 1;
  RvR.remove_useless_acts = 1;
  RvR.temporal_problem = 0;
  RvR.noop_time_propagation = 1;
  RvR.info_search = 0;
  RvR.mutex_mode = 0;
  RvR.goal_state = nullptr;
  RvR.plan_actions = nullptr;
  RvR.temp_plan_actions = nullptr;
  RvR.temporal_plan_actions = nullptr;
  RvR.i_choice = 25;
  RvR.init_i_choice = 25;
  RvR.i_choice_given = 0;
  RvR.same_objects = 0;
  RvR.verbose = 1;
  RvR.noout = 0;
  RvR.store_this_plan = 1;
  RvR.out_given = 0;
  RvR.max_cputime_localsearch = 1200.0f;
  // RvR.max_cputime is the limit cpu_limit_passed applies during the local search, and only when
  // above 0. gcmd_line.max_cpu_time is the one check_cpu_limits applies in the other phases.
  RvR.max_cputime = 1800.0f;
  RvR.advanced_time = 1;
  RvR.total_time_goal = 0;
  RvR.verifyinit = 0;
  RvR.verify_af = 0;
  RvR.verify_inc_choice = 0;
  RvR.numeric_goal_list = nullptr;

  // Heuristic and neighbourhood options.
  RvR.dg_costs_computed = 0;
  RvR.criprecond = 6;
  RvR.credit_removed_cost = 1;
  RvR.evaluation_function = 1;
  RvR.ri_list = 0;
  RvR.lpar_cut_neighb = 1;
  RvR.lcut_neighb = 1;
  RvR.hpar_cut_neighb = 3;
  RvR.hcut_neighb = 1;
  RvR.npar_cut_neighb = 20;
  RvR.ncut_neighb = 0;
  RvR.pop = 0;
  RvR.onlysearchcostx1stsol = 1;
  RvR.verify_action_remotion_negative_numeric_effects = 1;
  RvR.verify_negative_numeric_effects = 1;
  RvR.cri_update_iterations = 0;
  RvR.timed_prec_penalty = 2.0f;
  RvR.bit_vect_timed_prec_actions = nullptr;
  RvR.ri_mode = 0;
  RvR.ri_level = 0;
  RvR.mutex_and_additive_effects = 1;
  RvR.cri_insertion_add_mutex = 0;
  RvR.insert_threated_act_in_neighb = 1;
  RvR.best_restart = 0;
  RvR.init_heuristic = 6;
  RvR.remove_act_next_step = 0;
  RvR.neighb_with_timed_fa = 1;
  RvR.zero_num_a = 0;
  RvR.penalize_inconsistence = 1;
  RvR.supported_preconds_evaluation = 1;
  RvR.initializing = 0;
  RvR.extended_effects_evaluation = 0;
  RvR.extended_unsupported_facts = 1;
  RvR.extended_unsupported_goals = 0;
  RvR.reset_extended_unsupported_facts = 0;
  RvR.cri_intermediate_levels = 1;
  RvR.relaxed_neighborhood_evaluation = 0;
  RvR.max_num_flips = -1;
  RvR.fast_best_action_evaluation = 0;
  RvR.stop_remove_act = 0;
  RvR.avoid_best_action_cycles = 0;
  RvR.consider_relaxed_plan_for_inconsistences = 0;
  RvR.evaluate_threated_supported_preconds_of_neighb_action = 0;
  RvR.no_mutex_with_additive_effects = 0;
  RvR.evaluate_mutex_for_action_remotion = 0;
  RvR.weight_mutex_in_relaxed_plan = 1.0f;
  RvR.modality = 0;
  RvR.try_suspected_actions = 1;
  RvR.choose_min_numA_fact = 1;
  RvR.cond_effects_enabled = 0;
  RvR.improve_reachability = 0;
  RvR.dp_pruning = 0;
  RvR.dp_pruning_factor = 2.0f;
  RvR.no_pruning = 0;
  RvR.numeric_compress = 1;

  // Input plan, timing and printing.
  RvR.input_plan_act_left = nullptr;
  RvR.input_plan_act_count = nullptr;
  RvR.optimize_plan_differences = 0;
  RvR.optimize_differences_quality = 0;
  RvR.input_plan_given = 0;
  RvR.differences_quality_coefficient = 0.0f;
  RvR.weight_solutions = 1;
  RvR.penalization_coeff = 2;
  RvR.adapt_all_diff = 0;
  RvR.split_enabled = 1;
  RvR.numeric_threats = 0;
  RvR.input_plan_time_limit = 0.0f;
  RvR.time_limit_actions = 0;
  RvR.input_plan_percentage_limit = 0.0f;
  RvR.reschedule_input_plan = 0;
  RvR.last_ending_action = nullptr;
  RvR.first_solution_cpu_time = 0.0f;
  RvR.incremental_goal_resolution = 0;
  RvR.xml_addition_info = 0;
  RvR.print_numeric_values = 0;

  // Working records of the heuristic and of the action graph, which their
  // owners reset.
  reset_heuristic_records();
  reset_graph_records();
}

// Assumes 100 ticks per second. Example: 250 user ticks plus 50 system ticks give 3.0 s, computed
// in double and then narrowed to float.
float DeltaTime(struct tms start, struct tms end) {
  return (float)(((double)(end.tms_utime - start.tms_utime) +
                  (double)(end.tms_stime - start.tms_stime)) / 100.0);
}

int check_time_and_length(int plan_length) {
  // A limit of 0 disables the check. A limit of 10 ends the run once plan_length reaches 10.
  if (gcmd_line.max_plan_length != 0 && plan_length >= gcmd_line.max_plan_length)
    tav_fatal(stdout, 1, "\nError: max plan length reached\n\n");
  // Returns 1 only when neither the length nor the time check has ended the run.
  check_cpu_limits();
  return 1;
}

void check_cpu_limits() {
  // With both limits at 0 the clock is not read at all.
  if (gcmd_line.max_cpu_time == 0.0f && gcmd_line.optimization_cpu_time == 0.0f) return;
  struct tms now;
  times(&now);
  float t = DeltaTime(glob_start_time, now);
  // Uses >=, so reaching the limit exactly ends the run, unlike the strict > used for the local
  // search in cpu_limit_passed.
  if (gcmd_line.max_cpu_time != 0.0f && t >= gcmd_line.max_cpu_time)
    tav_fatal(stdout, 1, "\nError: max cpu-time reached\n\n");
  // The optimization limit applies only once num_solutions is nonzero. Before the first plan only
  // max_cpu_time can stop the run, and although the message says "Warning", the status is still 1.
  if (gcmd_line.optimization_cpu_time != 0.0f && RvR.num_solutions != 0 &&
      t >= gcmd_line.optimization_cpu_time)
    tav_fatal(stdout, 1, "\nWarning: max optimization cpu-time reached\n\n");
}

