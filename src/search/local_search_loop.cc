// The outer loop of the local search: repeats of restarts of steps, the
// growing step budget, the comparison of every finished plan with the best
// one and the time and flip limits.
#include <sys/times.h>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/cpu_limit.h"
#include "base/fatal.h"
#include "base/search_callbacks.h"
#include "base/settings.h"
#include "base/state.h"
#include "graph/graph_records.h"
#include "graph/inconsistencies.h"
#include "graph/makespan.h"
#include "graph/restart.h"
#include "graph/timed_windows.h"
#include "grounding/plans_callbacks.h"
#include "plans/diagnostics.h"
#include "plans/listings.h"
#include "plans/output.h"
#include "plans/plan_lists.h"
#include "search/local_search.h"
#include "search/restart_moves.h"
#include "search/search_checks.h"
#include "search/search_params.h"
#include "search/search_step.h"

namespace {

bool progress() { return RvR.info_search == 0 && RvR.verbose; }

int count_inconsistencies() {
  return RvR.num_unsup_fact + RvR.num_treated_c_l + RvR.num_unsup_num_fact + RvR.num_unsup_tmd_facts;
}

float total_time_now() {
  times(&glob_end_time);
  gtotal_time = DeltaTime(glob_start_time, glob_end_time);
  return gtotal_time;
}

// The step budget times `factor`, truncated; a budget past the int range
// is the largest int (the user may ask for steps up to that).
int scaled_budget(int budget, float factor) {
  const float f = (float)budget * factor;
  return f >= 2147483648.0f ? INT_MAX : (int)f;
}

// Deadline of the "-quality" mode from the search time of the first plan.
float quality_deadline(float t) {
  if (t <= 12) return 25 * t;
  if (t <= 100) return t + 300;
  if (t <= 1200) return t + 600;
  return 1740;
}

// "-reschedule_input_plan": the graph of the first restart holds the input
// plan, scheduled. It is written as the run's plan and the run ends; a plan
// that leaves a precondition, a goal or a time window unsatisfied is no plan,
// and the run ends with status 1 without writing it. Each precondition and
// goal is judged where it is used (check_num_prec walks the levels); the
// threats the graph listed while the plan was inserted were dropped with it.
[[noreturn]] void end_with_rescheduled_plan() {
  check_num_prec();
  RvR.num_inconsistences = count_inconsistencies();
  if (RvR.num_inconsistences == 0 && RvR.timed_facts && !written_plan_times_hold())
    RvR.num_inconsistences = count_inconsistencies() > 0 ? count_inconsistencies() : 1;
  if (RvR.num_inconsistences != 0) {
    tav_fatal(stdout, 1,
              "\n\nError: the rescheduled input plan is not a valid plan: %d unsupported preconditions or goals, "
              "%d unsatisfied numeric conditions, %d conditions outside their time windows; no plan is written.\n\n",
              RvR.num_unsup_fact, RvR.num_unsup_num_fact,
              RvR.num_inconsistences - RvR.num_unsup_fact - RvR.num_unsup_num_fact);
  }
  // The schedule keeps the action that adds a goal again after the literal
  // that made it false; a goal that an action of the plan deletes after its
  // literal, or adds before it, still leaves the plan short of the goal.
  if (RvR.timed_facts && !timed_goals_hold()) {
    tav_fatal(stdout, 1,
              "\n\nError: the rescheduled input plan is not a valid plan: a goal that a timed literal touches does "
              "not hold at its end; no plan is written.\n\n");
  }
  printf("\n Reschedule plan\n");
  // Times as a found plan gets them.
  if (!RvR.temporal_problem) compress_plan();
  RvR.store_this_plan = 1;
  if (RvR.modality == 2) {
    // The quality-mode writer reads the kept list.
    retime_plan_as_written();
    hold_current_plan_for_quality_mode();
    store_held_quality_plan(1.0);
  } else {
    // The STRIPS writer reads the saved list, which still holds the plan
    // as read.
    if (!RvR.durative_actions) save_curr_plan(RvR.curr_plan_length, &RvR.plan_actions);
    store_plan(1.0);
  }
  tav_exit(0);
}

}  // namespace

namespace {

// The search time of the latest solution, while LocalSearch runs.
float* running_search_time = nullptr;

// The local search's own limit ("-cputime_localsearch") is passed. Between
// two steps (`may_leave`) the search returns, and the driver goes on with
// the best-first search or, when none follows, ends the run. In the middle
// of a step the step cannot be left: the run ends here when the best-first
// search would end it at its first check (the run's limit is passed too),
// and otherwise the check after the step hands over. True: the search
// returns and reports why.
bool leaves_at_own_limit(bool may_leave) {
  if (may_leave) return true;
  if (RvR.bestfirst != 0 && RvR.num_solutions != RvR.num_solutions_wanted) {
    check_cpu_limits();
    return false;
  }
  return true;
}

// Ends the run as the driver does after a local search that left at its own
// limit with no best-first search to follow (no plan is held then).
[[noreturn]] void end_run_after_local_search() {
  printf("\n\n");
  tav_exit(0);
}

// The time limits of the local search at the total time `now()` reads.
// `may_leave`: the search may end here and hand over to the best-first
// search (between two steps); in the middle of a step a limit ends the run
// where the run would end on it after the step, so that every limit ends
// the run the same way wherever it is met.
template <typename Now>
bool time_limits(float* search_time, bool may_leave, Now now) {
  const bool limits_search = !RvR.timed_facts && !RvR.numeric_actions && !RvR.derived_predicates;
  if (RvR.modality == 2) {
    const float T = now();
    if (RvR.max_cputime_localsearch > 0 && RvR.num_solutions == 0 && limits_search &&
        T > RvR.max_cputime_localsearch) {
      if (!leaves_at_own_limit(may_leave)) return false;
      printf("\n\nMax time exceeded for Local Search\n\n");
      printf("\n\nTime: %f\n\n", T);
      if (!may_leave) end_run_after_local_search();
      return true;
    }
    // The "-cputime" limit also bounds this mode: the plan held in memory is
    // written when it is reached, as at the mode's own deadline (otherwise a
    // run stopped there from outside would lose it), and a search without a
    // plan ends as in the other modes.
    const bool over_limit = RvR.max_cputime > 0 && T > RvR.max_cputime;
    if (over_limit && RvR.num_solutions == 0) {
      printf("\n\nMax time exceeded.\n\n");
      printf("\n\nTime: %f\n\n", T);
      tav_exit(0);
    }
    if (T > gmax_cpu_time_for_quality_mode || over_limit) {
      gtotal_time = T;  // the plan file's header reports it
      times(&RvR.search_end_tms);
      *search_time = DeltaTime(search_start, RvR.search_end_tms);
      if (RvR.num_solutions > 0) {
        // With "-pop" the kept plan is listed as its ordered pairs (when the
        // CPU limit left its order complete).
        if (RvR.pop && kept_partial_order_complete()) print_kept_pop();
        else print_actions_in_temporal_plan();
        printf("\nSolution found:\nTotal time:      %.2f\nSearch time:     %.2f\nActions:         %d\nExecution "
               "cost:  %.2f\nDuration:        %.3f\nPlan quality:    %.3f",
               T, *search_time, plan_info_for_quality_mode.num_actions, plan_info_for_quality_mode.exec_cost,
               plan_info_for_quality_mode.duration, plan_info_for_quality_mode.plan_quality);
        // Written even when the latest plan compared equal with fewer
        // actions (which left store_this_plan at 0); then named.
        if (quality_plan_is_held()) store_held_quality_plan(*search_time);
        else store_plan(*search_time);
        print_plan_file_name();
        printf("\n\n");
      }
      printf("\n\nIn order to find better solutions, please use option -n.\n\n");
      tav_exit(0);
    }
    return false;
  }
  if (RvR.max_cputime_localsearch <= 0 && RvR.max_cputime <= 0) return false;
  const float T = now();
  if (RvR.max_cputime > 0 && T > RvR.max_cputime) {
    printf("\n\nMax time exceeded.\n\n");
    printf("\n\nTime: %f\n\n", T);
    tav_exit(0);
  }
  if (gcmd_line.optimization_cpu_time != 0 && RvR.num_solutions > 0 &&
      T - RvR.first_solution_cpu_time >= gcmd_line.optimization_cpu_time)
    tav_fatal(stdout, 1, "\nWarning: max optimization cpu-time exceeded: %.2f \n\n", T);
  if (limits_search && RvR.max_cputime_localsearch > 0 && T > RvR.max_cputime_localsearch) {
    if (!leaves_at_own_limit(may_leave)) return false;
    printf("\n\nMax time exceeded for LocalSearch\n\n");
    printf("\n\nTime: %f\n\n", *search_time);
    if (!may_leave) end_run_after_local_search();
    return true;
  }
  return false;
}

}  // namespace

bool check_cpu_time(float* search_time) { return time_limits(search_time, true, total_time_now); }

void end_local_search_past_time_limits() {
  // The plan written here reads no clock of its own.
  const CpuLimitDeferral ending;
  // The total time of the reports is left as the step set it: the step may
  // be comparing it with the quality deadline.
  float search_time = running_search_time != nullptr ? *running_search_time : 0.0f;
  time_limits(&search_time, false, [] {
    struct tms now;
    times(&now);
    return DeltaTime(glob_start_time, now);
  });
}

int LocalSearch(State* start, State* goal, PlanAction** plan_list) {
  // The clock reads inside long loops end the run as this search's own
  // checks do, until it returns.
  struct PhaseGuard {
    CpuLimitPhase saved = gcpu_limit_phase;
    PhaseGuard() { gcpu_limit_phase = CpuLimitPhase::LocalSearch; }
    ~PhaseGuard() {
      gcpu_limit_phase = saved;
      running_search_time = nullptr;
    }
  } phase_guard;
  RvR.goal_state = goal;
  RvR.total_num_try = 1;
  gmax_cpu_time_for_quality_mode = FLT_MAX;
  srandom((unsigned)seed);
  const int initial_length = RvR.num_vectlevel - 1;
  RvR.curr_plan_length = initial_length;
  intial_heuristic_param();
  if (RvR.reschedule_input_plan == 1) {
    reset_heuristic_parameters();
    // Scheduling the input plan is no search, and the run has no plan to
    // show for it until it is done: a limit met meanwhile ends the run as in
    // the preprocessing ("Error: max cpu-time reached", status 1, no plan
    // file). Once the plan is scheduled it is written whatever the clock
    // reads: judging and writing it takes a plan's worth of work.
    gcpu_limit_phase = CpuLimitPhase::Preprocessing;
    initialize(start, goal, 0);
    const CpuLimitDeferral writing_plan;
    end_with_rescheduled_plan();
  }

  bool better = true;
  float search_time = 0.0f;
  running_search_time = &search_time;
  int saved_length = 0;
  for (int repeat = 1;; repeat++) {
    reset_heuristic_parameters();
    int budget = RvR.search_steps;
    if (goal != nullptr && goal->num_facts > 100) budget = scaled_budget(budget, 2.0f);
    if (RvR.max_restarts <= 0 || RvR.search_steps <= 0) return -1;
    if (progress()) printf("\n\nSearching ('.' = every 50 search steps):\n");

    for (int r = 0; r < RvR.max_restarts; r++) {
      // Also here: restarts of a few steps (or none) would otherwise never
      // look at the clock, and with timed literals, numeric actions or
      // derived predicates the repeats never run out.
      if (check_cpu_time(&search_time)) return 0;
      budget = scaled_budget(budget, RvR.search_steps_growth);
      RvR.curr_plan_length = initial_length;
      if (r > 0 && progress()) printf(" Restart");
      initialize(start, goal, r);
      if (RvR.info_search > 5 && RvR.verbose) my_print_plan_all(RvR.curr_plan_length);
      if (RvR.info_search > 0 && RvR.verbose) printf("\n\n\n\n-----SEARCH START----- ");
      fflush(stdout);
      RvR.num_inconsistences = count_inconsistencies();
      set_heuristic_parameters(r);
      num_try = 1;
      bool compressed = false;
      bool restart_failed = false;
      while (num_try < budget) {
        if (RvR.max_num_flips > 0 && RvR.total_num_try > RvR.max_num_flips) {
          printf("\n\nMax num flips reached. Stop execution.");
          fflush(stdout);
          // "-quality": the plan kept in memory is the run's result.
          store_held_quality_plan(DeltaTime(search_start, search_end));
          tav_exit(0);
        }
        // Before every step: a step of a large problem can take a good part
        // of a second, and reading the process times costs next to nothing
        // beside it.
        if (check_cpu_time(&search_time)) return 0;
        if (num_try % 50 == 0 && progress()) printf(".");
        set_param(RvR.num_inconsistences);
        search_step(num_try, RvR.curr_plan_length, r, plan_list, start, goal);
        // The goals a timed literal touches were listed for this step only.
        remove_unheld_timed_goals();
        RvR.num_inconsistences = count_inconsistencies();
        if (RvR.num_inconsistences == 0) {
          check_num_prec();
          RvR.num_inconsistences = count_inconsistencies();
          // An action that cannot be written apart from itself is no part
          // of a plan: without it the graph is a plan, or the search goes on
          // with what its removal leaves to repair.
          if (RvR.num_inconsistences == 0 && remove_short_self_interfering_actions() > 0) {
            check_num_prec();
            RvR.num_inconsistences = count_inconsistencies();
          }
          // The plan file separates dependent happenings, which moves
          // actions later than the search timed them: a plan whose written
          // times leave a window is no solution. The window it misses is an
          // unsupported timed fact to repair; without one the restart ends.
          if (RvR.num_inconsistences == 0 && RvR.timed_facts && !written_plan_times_hold()) {
            RvR.num_inconsistences = count_inconsistencies();
            if (RvR.num_inconsistences == 0) {
              restart_failed = true;
              break;
            }
          }
          // A goal that a timed literal touches holds at the end only when
          // no action deletes it after the literal, or, after a literal
          // that makes it false, an action adds it later: one that does
          // not hold is an unsupported goal to repair.
          if (RvR.num_inconsistences == 0 && list_unheld_timed_goals() > 0)
            RvR.num_inconsistences = count_inconsistencies();
          if (RvR.num_inconsistences == 0) {
            compressed = false;
            if (RvR.numeric_compress && RvR.actions_split) {
              saved_length = save_temp_plan(RvR.curr_plan_length, &RvR.temp_plan_actions);
              RvR.accurate_econstraint = 1;
              restore_empty_action_graph(start, goal);
              compress_numeric_plan();
              RvR.accurate_econstraint = 0;
              compressed = true;
            } else if (!RvR.temporal_problem) {
              compress_plan();
            }
            better = is_plan_better() != 0;
            budget = 500;
            if (better) {
              RvR.best_plan_quality = RvR.curr_plan_quality;
              RvR.best_plan_num_actions = RvR.num_plan_actions;
              RvR.best_plan_cost = RvR.curr_plan_cost;
              RvR.best_plan_duration = RvR.curr_plan_duration;
              RvR.best_plan_distance = RvR.plan_distance;
              RvR.stored_plan_length = RvR.curr_plan_length;
              RvR.best_restart = r;
              break;
            }
            if (compressed || (num_try > 100 && RvR.restart_init_mode != 3)) {
              restart_failed = true;
              break;
            }
          } else {
            budget = 500;
          }
        }
        if (RvR.curr_plan_length > MAX_PLAN_LENGTH - 1) {
          printf("\n\nWarning: Increase MAX_PLAN_LENGTH\n\n");
          break;
        }
        if (RvR.lm_multilevel) {
          update_precond_multilevel();
          update_decr_me_prec_multilevel();
        } else {
          update_precond();
          update_decr_me_prec();
        }
        RvR.total_num_try++;
        num_try++;
      }

      if (restart_failed || count_inconsistencies() != 0 || !better) {
        if (progress()) {
          if (!better && RvR.num_inconsistences == 0 && RvR.modality == 3)
            printf(" found solution of bad quality.");
          else
            printf(" search limit exceeded.");
        }
        continue;
      }

      // The restart found a better plan.
      if (RvR.numeric_compress && RvR.actions_split)
        saved_length = restore_temp_plan(RvR.temp_plan_actions, &RvR.plan_actions);
      else
        saved_length = save_curr_plan(RvR.curr_plan_length, plan_list);
      if (RvR.store_this_plan == 0) continue;
      times(&search_end);
      search_time = DeltaTime(search_start, search_end);
      total_time_now();
      if (progress() && RvR.modality != 2) printf(" solution found: ");
      if (RvR.info_search > 5 && RvR.verbose) {
        print_num_levels_and_actions();
        if (RvR.temporal_problem) print_temporal_plan(RvR.curr_plan_length);
      }
      {
        // Counting the solution, holding it and writing it go together: a
        // limit read in between would find a solution counted whose plan is
        // not held yet, or a kept list released and not yet rebuilt, and
        // write that as the plan. The check after the step meets the limit.
        const CpuLimitDeferral keeping_plan;
        if (RvR.modality != 2) {
          RvR.num_solutions++;
          store_plan(search_time);
        } else {
          if (RvR.num_solutions == 0) gmax_cpu_time_for_quality_mode = quality_deadline(search_time);
          RvR.num_solutions++;
          retime_plan_as_written();
          // The kept plan with its figures as written; the quality-mode writer
          // reads the kept list.
          RvR.plan_generation_time = gtotal_time;
          hold_current_plan_for_quality_mode();
          if (gtotal_time >= gmax_cpu_time_for_quality_mode) store_held_quality_plan(search_time);
        }
        if (progress() && (RvR.num_solutions >= RvR.num_solutions_wanted || RvR.noout)) {
          // With "-pop" the plan is listed as its ordered pairs, unless the
          // CPU limit cut its order short.
          if (!RvR.pop || !print_pop()) print_actions_in_plan();
        }
        reset_plan_param(saved_length);
      }
      if (RvR.modality == 2 && (double)gtotal_time > 0.85 * (double)gmax_cpu_time_for_quality_mode)
        gmax_cpu_time_for_quality_mode *= 1.1f;
      print_solution_features(search_time);
      if (RvR.num_solutions_wanted > 0 && RvR.num_solutions >= RvR.num_solutions_wanted) return 0;
      if (RvR.onlysearchcostx1stsol && RvR.num_solutions == 1) {
        RvR.eval_weight_cost = 0.5f * RvR.wcost;
        RvR.eval_weight_time = RvR.wtime;
        if (RvR.wtime > 0) RvR.temporal_problem = 1;
      }
      fflush(stdout);
    }

    const bool again = (RvR.num_solutions > 0 && !RvR.same_objects && !RvR.suspected_actions_added) ||
                       repeat < RvR.max_repeats || RvR.timed_facts || RvR.numeric_actions ||
                       RvR.derived_predicates;
    if (!again) break;
  }
  const int64_t steps = (int64_t)RvR.search_steps * RvR.max_restarts + num_try;
  return steps > INT_MAX ? INT_MAX : (int)steps;
}
