// Entry point: runs one planning job from the command line to the end of the
// process, each phase in its fixed order.
#include <sys/times.h>

#include <cstdint>
#include <cstdio>

#include "base/fatal.h"
#include "base/settings.h"
#include "driver/planner_info.h"
#include "driver/preprocess.h"
#include "forward/search.h"
#include "forward/temporal_plan.h"
#include "graph/action_subgraph.h"
#include "graph/levels.h"
#include "graph/numeric.h"
#include "graph/timed_windows.h"
#include "grounding/connectivity.h"
#include "grounding/ground_output.h"
#include "model/action_blocks.h"
#include "model/prune.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "search/local_search.h"
#include "search/search_checks.h"

// Capacity of the fact arrays of the search's own states.
static const int kStateFacts = 10000;

// Search modes of the loop.
static const int kLocalSearch = 1;
static const int kBestFirst = 30;

// Set when the search loop is to end.
static bool is_terminated = false;

// Whether the loop ends after the search that just ran: best-first search
// runs at most once, after a local search that did not deliver the wanted
// number of plans.
static bool is_term_condition_reached() {
  if (RvR.search_mode != kLocalSearch || RvR.num_solutions == RvR.num_solutions_wanted || RvR.bestfirst == 0)
    return true;
  RvR.search_mode = kBestFirst;
  return false;
}

// The numeric goals hold at the goal level of the scheduled plan. The
// best-first search keeps no numeric values, so its plan is checked here
// before it can be reported as a solution.
static bool numeric_goals_hold(const State* goal) {
  for (int i = 0; i < goal->num_facts; i++) {
    const int entry = goal->facts[i];
    if (entry < 0 && !is_num_prec_satisfied(-entry, RvR.curr_plan_length)) return false;
  }
  return true;
}

static void take_total_time() {
  times(&glob_end_time);
  gtotal_time = DeltaTime(glob_start_time, glob_end_time);
}

// Schedules the plan of the best-first search in the action graph and, when
// it is better than the stored one, saves, writes and reports it.
static void accept_best_first_plan(State* goal, struct tms* phase) {
  reset_plan();
  RvR.store_this_plan = 1;
  RvR.temporal_problem = 1;
  printf("\nimproving the parallelism of the plan");
  build_temporal_plan();

  // An action whose start and end cannot be written apart is no part of a
  // plan: the plan without it is checked again, and a plan that needs one
  // is no solution.
  if (remove_short_self_interfering_actions() > 0) {
    check_num_prec();
    if (RvR.num_unsup_fact + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts > 0) {
      printf("\n\nThe plan of the best-first search needs an action whose start and end interfere within the time "
             "tolerance: it is not stored.\n");
      return;
    }
  }
  if (!numeric_goals_hold(goal)) {
    printf("\n\nThe plan of the best-first search does not satisfy the numeric goals: it is not stored.\n");
    return;
  }
  // The best-first search ignores the windows of timed literals; a plan
  // whose schedule leaves a condition outside its window is no solution.
  if (RvR.num_unsup_tmd_facts > 0) {
    printf("\n\nThe plan of the best-first search does not fit the time windows of the timed literals: it is not "
           "stored.\n");
    return;
  }
  // The plan file keeps interfering happenings a separation apart, which
  // can move an action out of its window: then there is nothing to write.
  if (RvR.timed_facts) retime_plan_as_written();
  if (RvR.num_unsup_tmd_facts > 0 || (RvR.timed_facts && RvR.actions_split && !written_plan_times_hold())) {
    printf("\n\nThe plan of the best-first search does not fit the time windows of the timed literals once its "
           "happenings are written apart: it is not stored.\n");
    return;
  }
  // Nor does it see the literals that make a goal true or false.
  if (!timed_goals_hold()) {
    printf("\n\nThe plan of the best-first search leaves a goal false that a timed literal touches: it is not "
           "stored.\n");
    return;
  }
  if (is_plan_better() == 0) {
    if (RvR.info_search == 0 && RvR.verbose) printf(" found solution of bad quality.");
    if (RvR.info_search > 0 && RvR.verbose) output_planner_info();
    return;
  }
  save_curr_plan(RvR.curr_plan_length, &subplan_actions);
  RvR.num_solutions++;
  times(&search_end);
  const float t = DeltaTime(search_start, search_end);
  {
    struct tms now;
    times(&now);
    gsearch_time += DeltaTime(*phase, now);
  }
  take_total_time();
  // One plan file per accepted plan: in the quality mode it is written once
  // its figures are recorded (its writer reads the saved temporal list).
  if (RvR.modality != 2) store_plan(t);
  if (RvR.modality == 2) {
    RvR.plan_generation_time = gtotal_time;
    retime_plan_as_written();
    // Kept with the figures of its file, which the summary below prints.
    hold_current_plan_for_quality_mode();
    store_plan(t);
  }

  // The figures of the plan as written: its quality is the metric's value
  // (without a metric, the sum of the action costs), which the plan file's
  // header gives and the local search's plans are listed and compared by.
  // The search's own action costs, with their floor for actions of no
  // cost, are not the plan's.
  const float q = RvR.curr_plan_quality;
  if (RvR.modality == 3) {
    printf("\n\nSolution number: %d\nTotal time:      %.2f\nSearch time:     %.2f\nActions:         %d\nExecution "
           "cost:  %.2f\nDuration:        %.3f\nPlan quality:    %.3f",
           RvR.num_solutions, gtotal_time, gsearch_time, RvR.num_plan_actions, q, RvR.curr_plan_duration, q);
  } else {
    printf("\n\nSolution found: \nTotal time:      %.2f\nSearch time:     %.2f\nActions:         %d\nExecution "
           "cost:  %.2f\nDuration:        %.3f\nPlan quality:    %.3f",
           gtotal_time, gsearch_time, RvR.num_plan_actions, q, RvR.curr_plan_duration, q);
  }
  print_plan_file_name();
  if (RvR.info_search > 0 && RvR.verbose) output_planner_info();
}

static void print_state_facts(const State* s) {
  for (int i = 0; i < s->num_facts; i++) {
    print_ft_name(s->facts[i]);
    printf("\n");
  }
}

int main(int argc, char** argv) {
  // Fact arrays of the search's own start and goal states.
  State start_state{};
  State end_state{};
  start_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  end_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);

  Preprocessed pre{};
  preprocess_run(argc, argv, &pre);

  if (gcmd_line.input_plan_file_name[0] != '\0') load_pddl2_plan(pre.input_plan_path, &RvR.plan_actions, 0);

  RvR.num_ef_conn = gnum_ef_conn;
  max_state_facts = RvR.num_ft_conn = gnum_ft_conn;
  if (ginitial_state.num_facts > kStateFacts || ggoal_state.num_facts > kStateFacts)
    tav_capacity_exceeded("for the facts of a search state", "MAX_STATE_FACTS");
  source_to_dest(&start_state, &ginitial_state);
  source_to_dest(&end_state, &ggoal_state);
  remove_unappliable_actions();

  // The first levels of the action graph: at least the fixpoint's levels
  // and those of a loaded input plan.
  {
    int levels = RvR.fixpoint_plan_length + 1;
    if (RvR.stored_plan_length > levels) levels = RvR.stored_plan_length;
    for (int i = 0; i < levels; i++) create_vectlevel();
  }
  allocate_data_for_local_search();
  create_all_min_array();
  RvR.goal_state = &end_state;

  if (RvR.verbose) {
    if (RvR.info_search > 0) {
      printf("\n\nTime spent for preprocessing:");
      printf("\n Instantiating:     %7.2f seconds", gtempl_time + greach_time + grelev_time + gconn_time + gsearch_time);
      printf("\n Mutex relations:   %7.2f seconds", gmutex_total_time);
      printf("\n Numeric relations: %7.2f seconds", gnum_time);
    } else if (RvR.info_search == 0) {
      take_total_time();
      printf("\nPreprocessing total time: %.2f seconds", gtotal_time);
    }
  }

  // Rescheduling an input plan is the first restart of the local search.
  if (RvR.bestfirst == 1 && RvR.max_restarts == 0 && !RvR.reschedule_input_plan) RvR.search_mode = kBestFirst;
  times(&search_start);

  while (!is_terminated) {
    if (RvR.search_mode == kLocalSearch) {
      LocalSearch(&start_state, &end_state, &subplan_actions);
      RvR.plan_actions = subplan_actions;
      subplan_actions = nullptr;
    } else if (RvR.search_mode == kBestFirst) {
      if (RvR.info_search == 0 && RvR.verbose)
        printf("\n\nSwitching to Best-first Search: ( code from K. Qarnith's package WQ-v2.3 ) \n");
      // "-quality": a plan the local search keeps in memory is written before
      // the time limits of the best-first search can end the run.
      store_held_quality_plan(DeltaTime(search_start, search_end));
      check_time_and_length(0);
      if (do_best_first_search()) accept_best_first_plan(&end_state, &pre.phase);
    }
    is_terminated = is_term_condition_reached();
    if (RvR.info_search > 1 && RvR.verbose) {
      printf("\n\nInitial state is:\n\n");
      print_state_facts(&start_state);
      printf("\n\nGoal state is:\n\n");
      print_state_facts(&end_state);
    }
  }
  // "-quality": a plan still kept in memory (the search ended on its
  // solution count or ran out of repeats before the deadline) is written
  // now, with the search time of the latest solution.
  store_held_quality_plan(DeltaTime(search_start, search_end));
  printf("\n\n");
  tav_exit(0);
}
