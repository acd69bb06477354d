// Settings of a run: the command-line record, the parameters and run state
// shared by every subsystem, process-time stamps, phase times and the
// pre-processing limits.
#pragma once

#include <sys/times.h>

#include <cstddef>
#include <cstdint>

#include "base/state.h"

struct PlanAction;
struct PlNode;
struct ActionNode;

// Version string shown at the head of the usage text.
#define TAV_VERSION "TAV-qx-1.4"

// File names, front-end display level and pre-processing limits given on
// the command line. Every string holds at most 255 characters and a NUL.
struct CmdLine {
  char path[256];
  char ops_file_name[256];
  char fct_file_name[256];
  int32_t info_level;
  int32_t max_plan_length;
  float max_cpu_time;
  float optimization_cpu_time;
  char out_file_name[256];
  char input_plan_file_name[256];
};

// Every tunable parameter of the search, the problem flags found during
// preprocessing and the run state shared by the later subsystems. Fields are
// in record order; the defaults are loaded by initialize_preset_values, the
// two tolerances by process_command_line.
struct RvRSettings {
  // Local-search parameters.
  int32_t tabu_act;
  int32_t tabu_fct;
  int32_t twalkplan;
  int32_t noise;
  int32_t max_noise;
  int32_t restart_noise;
  int32_t init_noise;
  int32_t noise_denom;
  int32_t search_steps;
  int32_t max_restarts;
  int32_t max_repeats;
  int32_t tabu_length;
  int32_t init_tabu_length;
  float unsup_fact_choice_weight;
  float rnd_weight_unsup_fact;
  float rnd_weight_unsup_num_fact;
  float rnd_weight_treated_c_l;
  float rnd_weight_unsup_tmd_fact;
  int32_t nonuniform_random;
  float ins_weight_prec;
  float ins_weight_mutex;
  float ins_weight_add_eff;
  float rem_weight_prec;
  float rem_weight_mutex;
  float rem_weight_add_eff;
  float tabu_penalty_weight;
  float search_steps_growth;
  int32_t static_noise;

  // Search state and plan statistics.
  int32_t init_plan_mode;
  int32_t neighb_size_limit;
  int32_t choice_num_treated;
  int32_t num_false_needed;
  int32_t num_treated_c_l;
  int32_t num_unsup_fact;
  int32_t num_unsup_num_fact;
  int32_t num_unsup_tmd_facts;
  int32_t num_inconsistences;
  int32_t curr_plan_length;
  int32_t num_vectlevel;
  int32_t fixpoint_plan_length;
  int32_t num_temp_vectlevel;
  int32_t search_mode;
  int32_t num_plan_actions;
  int32_t heuristic;
  int32_t stored_plan_length;
  float curr_plan_cost;
  float best_plan_quality;
  float best_plan_cost;
  float curr_plan_duration;
  float best_plan_duration;
  float min_action_time;
  float curr_plan_quality;
  float qs_plan_quality;
  int32_t qs_num_actions;
  int32_t qs_num_unsup_tmd;
  int32_t best_plan_num_actions;
  int32_t num_ft_conn;
  int32_t num_ef_conn;
  int32_t optimize;
  int32_t num_solutions;
  int32_t num_quasi_solutions;

  // Lagrange multipliers, quality and evaluation weights.
  int32_t lm_multilevel;
  float lm_goals;
  int16_t lm_goals_raised;
  float lm_incrprec;
  float lm_decrprec;
  float eval_weight_cost;
  float wcost;
  float eval_weight_time;
  float wtime;
  float eval_weight_timed;
  float weight_input_plan_cost;
  int32_t lagrange;

  // Run settings, problem flags, plan lists and time limits.
  int32_t num_solutions_wanted;
  int32_t neighb_at_fact_level;
  uint8_t bestfirst;
  int32_t remove_useless_acts;
  uint8_t temporal_problem;
  uint8_t noop_time_propagation;
  int32_t info_search;
  uint8_t mutex_mode;
  State* goal_state;
  PlanAction* plan_actions;
  PlanAction* temp_plan_actions;
  PlanAction* temporal_plan_actions;
  uint8_t timed_facts;
  uint8_t variable_durations;
  uint8_t durative_actions;
  uint8_t pddl2_constructs;
  uint8_t validate;
  uint8_t maximize;
  uint8_t numeric_actions;
  int32_t i_choice;
  int32_t init_i_choice;
  int16_t i_choice_given;
  int32_t restart_init_mode;
  int32_t total_num_try;
  int32_t dummy_pred_index;
  uint8_t same_objects;
  uint8_t verbose;
  uint8_t noout;
  uint8_t store_this_plan;
  uint8_t out_given;
  float max_cputime_localsearch;
  float max_cputime;
  int32_t advanced_time;
  uint8_t total_time_goal;
  int32_t verifyinit;
  int32_t verify_af;
  int32_t verify_inc_choice;
  PlNode* numeric_goal_list;

  // Heuristic and neighbourhood options, flags and bit sets.
  int32_t dg_costs_computed;
  int32_t criprecond;
  int32_t credit_removed_cost;
  int32_t evaluation_function;
  int32_t ri_list;
  int32_t lpar_cut_neighb;
  int32_t lcut_neighb;
  int32_t hpar_cut_neighb;
  int32_t hcut_neighb;
  int32_t npar_cut_neighb;
  int32_t ncut_neighb;
  int32_t pop;
  int32_t onlysearchcostx1stsol;
  int32_t verify_action_remotion_negative_numeric_effects;
  int32_t verify_negative_numeric_effects;
  uint8_t derived_predicates;
  int32_t cri_update_iterations;
  float timed_prec_penalty;
  uint32_t* bit_vect_timed_prec_actions;
  uint8_t derived_preds_in_preconds;
  int32_t ri_mode;
  int32_t ri_level;
  int32_t mutex_and_additive_effects;
  int32_t cri_insertion_add_mutex;
  int32_t insert_threated_act_in_neighb;
  uint8_t has_metric;
  uint8_t metric_is_total_time;
  int32_t best_restart;
  int32_t init_heuristic;
  int32_t remove_act_next_step;
  int32_t neighb_with_timed_fa;
  int32_t zero_num_a;
  int32_t penalize_inconsistence;
  int32_t supported_preconds_evaluation;
  int32_t initializing;
  int32_t extended_effects_evaluation;
  uint8_t actions_split;
  int32_t accurate_econstraint;
  int32_t extended_unsupported_facts;
  int32_t extended_unsupported_goals;
  int32_t reset_extended_unsupported_facts;
  int32_t cri_intermediate_levels;
  int32_t relaxed_neighborhood_evaluation;
  uint8_t timed_initial_literals;
  uint8_t numeric_problem;
  int32_t max_num_flips;
  uint8_t fast_best_action_evaluation;
  int32_t stop_remove_act;
  int32_t avoid_best_action_cycles;
  int32_t consider_relaxed_plan_for_inconsistences;
  int32_t evaluate_threated_supported_preconds_of_neighb_action;
  int32_t no_mutex_with_additive_effects;
  int32_t evaluate_mutex_for_action_remotion;
  float weight_mutex_in_relaxed_plan;
  uint32_t* bit_vect_numeric_actions;
  int32_t num_numeric_effects;
  uint8_t numeric_neighbors_in_down_levels;
  int32_t modality;
  float plan_generation_time;
  uint8_t suspected_actions_added;
  uint8_t try_suspected_actions;
  int32_t num_fact_chosen;
  uint32_t* bit_vect_continuous_effects;
  struct tms search_end_tms;  // taken when the quality-mode limit ends the search
  uint32_t* bit_vect_variable_cost_actions;
  uint8_t choose_min_numA_fact;
  uint8_t cond_effects_enabled;
  uint8_t improve_reachability;
  uint8_t dp_pruning;
  float dp_pruning_factor;
  uint8_t no_pruning;
  uint8_t numeric_compress;

  // Input plan, timing, printing and tolerances.
  int32_t num_input_plan_actions;
  int32_t* input_plan_act_left;
  int32_t* input_plan_act_count;
  int32_t plan_distance;
  int32_t best_plan_distance;
  int32_t optimize_plan_differences;
  int32_t optimize_differences_quality;
  int32_t input_plan_given;
  float differences_quality_coefficient;
  int32_t weight_solutions;
  int32_t penalization_coeff;
  int32_t adapt_all_diff;
  uint8_t split_enabled;
  int16_t numeric_threats;
  int32_t last_action_level;
  int32_t input_plan_level_limit;
  float input_plan_time_limit;
  float input_plan_min_start;
  float input_plan_max_end;
  float input_plan_inserted_end;
  int32_t time_limit_actions;
  float input_plan_percentage_limit;
  int32_t num_marked_actions;
  int32_t num_not_marked_actions;
  int32_t reschedule_input_plan;
  ActionNode* last_ending_action;
  float first_solution_cpu_time;
  int32_t incons_prev_level;
  int32_t incremental_goal_resolution;
  int32_t xml_addition_info;
  int32_t print_numeric_values;
  double time_tolerance;
  double quality_epsilon;
};

extern CmdLine gcmd_line;
extern RvRSettings RvR;

// Driver globals.
extern char gcomm_line[512];   // the joined command line, each word followed by a blank
extern int seed;               // seed of random()
extern char gops_file_name[256];
extern char gfct_file_name[256];
extern struct tms glob_start_time;  // origin of every total time
extern struct tms glob_end_time;    // retaken whenever a total time is reported
extern struct tms search_start;
extern struct tms search_end;

// Phase times in CPU seconds.
extern float gtempl_time;
extern float greach_time;
extern float grelev_time;
extern float gconn_time;
extern float gnum_time;
extern float gmutex_ft_time;
extern float gmutex_ops_time;
extern float gmutex_num_time;
extern float gmutex_total_time;
extern float gsearch_time;
extern float gtotal_time;

// Plan list that the local search fills with every accepted plan; the
// driver moves it into RvR.plan_actions afterwards.
extern PlanAction* subplan_actions;

// Initial and goal facts of the problem.
extern State ginitial_state;
extern State ggoal_state;

// Loads the defaults of RvR and the start values of the heuristic's and the
// action graph's working records.
void initialize_preset_values();

// CPU seconds (user + system ticks, 100 per second) between two stamps.
float DeltaTime(struct tms start, struct tms end);

// Tests the pre-processing limits ("-L", "-T"/"-cputime",
// "-optimization_cpu_time"); returns 1 or ends the run with status 1.
int check_time_and_length(int plan_length);

// The time part of check_time_and_length: ends the run with status 1 when
// "-T"/"-cputime" or, once a plan exists, "-optimization_cpu_time" is
// passed.
void check_cpu_limits();
