// Preprocessing of a planning job: the command line, both input files, the
// grounding and the analysis of the ground model, each phase in its fixed
// order, up to the mutex relations and the reachability of the goals.
#include <sys/time.h>
#include <sys/times.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/settings.h"
#include "driver/options.h"
#include "driver/preprocess.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/derived_rules.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "grounding/inst_hard.h"
#include "grounding/inst_pre.h"
#include "grounding/negative.h"
#include "grounding/normalize.h"
#include "grounding/relevant.h"
#include "grounding/split.h"
#include "grounding/timed.h"
#include "heuristic/reach.h"
#include "base/bits.h"
#include "model/claims.h"
#include "model/durations.h"
#include "model/mutex.h"
#include "grounding/numeric.h"
#include "model/numeric_model.h"
#include "grounding/plops.h"
#include "model/prune.h"
#include "plans/output.h"
#include "pddl/parse.h"
#include "pddl/pddl.h"

// Capacity of the fact arrays of the initial and goal states.
static const int kStateFacts = 10000;

// Adds the CPU time since `phase` to `acc` and restarts the phase.
static void end_phase(float* acc, struct tms* phase) {
  struct tms now;
  times(&now);
  *acc += DeltaTime(*phase, now);
  *phase = now;
}

// Splits the durative actions whose ends interfere. The suspected groups at
// the tail are set aside while splitting and appended behind the parts, so
// that they stay the last groups. Stores the number of split actions.
static void split_durative_actions(int* num_split) {
  set_aside_suspected_ef_conns();
  if (RvR.split_enabled) split_actions();
  *num_split = 0;
  if (RvR.actions_split) {
    *num_split = (gextended_ef_conn - gnum_ef_conn) / 2;
    set_num_ef_conn(gextended_ef_conn);
    gfirst_suspected_ef_conn = gnum_ef_conn;
    gnum_ft_conn = gextended_ft_conn;
    gnum_ft_block = gnum_ft_conn / 32 + 1;
  }
  restore_suspected_ef_conns();
}

static const char* yes_no(int flag) { return flag ? "YES" : "NO"; }

static void print_problem_analysis(int num_split) {
  if (!RvR.verbose) return;
  if (RvR.info_search == 0) {
    printf("\n\n\nAnalyzing Planning Problem:");
    printf("\n\tTemporal Planning Problem: %s", yes_no(RvR.temporal_problem));
    printf("\n\tNumeric Planning Problem: %s", yes_no(RvR.numeric_problem));
    printf("\n\tProblem with Timed Initial Literals: %s", yes_no(RvR.timed_initial_literals));
    printf("\n\tProblem with Derived Predicates: %s", yes_no(RvR.derived_predicates));
    if (RvR.derived_predicates)
      printf("\n\tDerived predicates in actions' preconditions: %s\n", yes_no(RvR.derived_preds_in_preconds));
    printf("\n\nEvaluation function weights:\n     Action duration %.2f; Action cost %.2f\n\n",
           static_cast<double>(RvR.wtime), static_cast<double>(RvR.wcost));
  } else if (RvR.info_search > 0) {
    printf("\n\tSplitted actions: %s\n", yes_no(RvR.actions_split));
    if (RvR.actions_split)
      printf("\nNum extended actions (normal + splitted): %d (%d actions have been splitted)\n", gextended_ef_conn,
             num_split);
  }
}

// Whether every numeric goal (a negative entry of the goal state) holds on
// the initial values.
static bool numeric_goals_hold_initially() {
  for (int i = 0; i < ggoal_state.num_facts; i++) {
    const int k = -ggoal_state.facts[i];
    if (k <= 0) continue;
    if (eval_comp_var(&gcomp_var[k], k, ginitial_state.values) <= 0.5f) return false;
  }
  return true;
}

void preprocess_run(int argc, char** argv, Preprocessed* out) {
  ginitial_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  ggoal_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);

  build_command_line(argc, argv);

  initialize_preset_values();
  reset_cvar_hash_table();
  reset_cvar_hash_table_effects();

  struct timeval tv;
  gettimeofday(&tv, nullptr);
  seed = (int)(tv.tv_sec % 128) * 1000000 + (int)tv.tv_usec;

  if (argc == 1 || (argc == 2 && argv[1][0] == '?')) {
    tav_usage();
    tav_exit(1);
  }
  if (!process_command_line(argc, argv)) {
    tav_usage();
    tav_exit(1);
  }

  char* input_plan_path = out->input_plan_path;
  join_input_path(gops_file_name, gcmd_line.path, gcmd_line.ops_file_name, "domain file");
  join_input_path(gfct_file_name, gcmd_line.path, gcmd_line.fct_file_name, "problem file");
  join_input_path(input_plan_path, gcmd_line.path, gcmd_line.input_plan_file_name, "input plan");

  printf("\n\n; Command line: %s  \n\n", gcomm_line);
  times(&glob_start_time);
  struct tms& phase = out->phase;
  phase = glob_start_time;

  load_domain_twice(gops_file_name);

  if (gcmd_line.info_level > 0) printf(" ... done.\nParsing problem file: ");
  load_fct_file(gfct_file_name);

  // What the problem and the domain hold switches on the timed-literal and
  // derived-predicate handling.
  RvR.bit_vect_timed_prec_actions = nullptr;
  if (gnum_tmd_init_fcts != 0) {
    RvR.timed_facts = 1;
    RvR.temporal_problem = 1;
  }
  if (gnum_derived_predicates != 0) RvR.derived_predicates = 1;

  // Every operator gets a literal effect and an AND at the top of its
  // effects, in both domain copies; then the timed parts of the full copy
  // are counted.
  prepare_effects();

  RvR.plan_actions = nullptr;
  RvR.temporal_plan_actions = nullptr;
  RvR.fixpoint_plan_length = 0;
  if (RvR.timed_facts) clear_Timed_Fact_Nodes();
  if (gcmd_line.info_level > 0) printf(" ... done.\n");

  allocate_after_parser();
  reduce_pddl2_to_pddl1();
  build_orig_constant_list();

  if (!make_adl_domain()) {
    printf("\n%s: this is an ADL problem!", "TAV");
    tav_fatal(stdout, 1, "\n     can't be handled by this version.\n\n");
  }

  encode_domain_in_integers();
  do_inertia_preprocessing_step_1();
  // Formulas in normal form, negated atoms on complement predicates, easy
  // and hard operators.
  normalize_all_wffs();
  translate_negative_preconds();
  split_domain();
  build_easy_action_templates();
  if (RvR.derived_predicates) build_easy_derived_predicates_templates();
  build_hard_action_templates();
  if (RvR.derived_predicates) build_hard_derived_predicates_templates();

  end_phase(&gtempl_time, &phase);
  check_time_and_length(0);
  srandom(seed);

  switch (RvR.modality) {
    case 3: printf("\n\nModality: Incremental Planner\n\n"); break;
    case 1: printf("\n\nModality: Fast Planner\n\n"); break;
    case 2: printf("\n\nModality: Quality Planner\n\n"); break;
    default: break;
  }

  perform_reachability_analysis();
  end_phase(&greach_time, &phase);
  check_time_and_length(0);
  collect_relevant_facts();
  end_phase(&grelev_time, &phase);
  check_time_and_length(0);
  build_connectivity_graph();
  if (RvR.derived_predicates) create_final_derived_predicates();
  end_phase(&gconn_time, &phase);
  check_time_and_length(0);

  // Ground model: numeric conditions and effects, useless actions, numeric
  // goals, inertia, metric weights, numeric-effect descriptors.
  associate_PlOperator_with_EfConn();
  add_composite_vars(0, gfirst_suspected_ef_conn);
  check_actions_utility();
  make_numgoal_state(RvR.numeric_goal_list);
  make_false_all_checks_on_not_init();
  propagate_inertias();
  if (goptimization_exp != -1) set_cost_and_time_coeffs();
  // Plans of durative actions, and every plan with "-xml_addition_info",
  // are written with start times, and only a temporal problem keeps the
  // orderings of its actions while it searches: without them (no
  // total-time metric) the times would follow the conditions alone, and an
  // action could start where another one has deleted what it needs.
  if (RvR.durative_actions || RvR.xml_addition_info != 0) RvR.temporal_problem = 1;
  create_descnumeff_of_efconns();

  // The search starts from the initial numeric values.
  ginitial_state.values = tav_alloc<float>(max_num_value, "main", __LINE__);
  memcpy(ginitial_state.values, gcomp_var_value, sizeof(float) * gnum_comp_var);

  int num_split = 0;
  if (RvR.durative_actions) split_durative_actions(&num_split);

  // Timed literals become windows and leave the condition lists.
  if (RvR.timed_facts) {
    make_timed_fct_vector();
    extract_timed_preconditions();
    if (!RvR.timed_initial_literals) RvR.timed_facts = 0;
  }

  print_problem_analysis(num_split);
  end_phase(&gnum_time, &phase);
  print_parser_info_for_debug();

  // Mutex relations.
  if (RvR.verbose) {
    if (RvR.info_search == 0) {
      printf("\nComputing mutex... ");
      fflush(stdout);
    } else if (RvR.info_search > 0) {
      printf("\n\n--- COMPUTE MUTEX BETWEEN FACTS ---\n");
    }
  }
  // The fixpoint and the goal test read the reachability arrays whatever the
  // heuristic setting.
  allocate_reachability_information_data();
  allocate_reachability_compvar_information_data();
  calc_mutex(&ginitial_state);
  end_phase(&gmutex_ft_time, &phase);
  if (RvR.verbose) {
    if (RvR.info_search >= 2) printf("\n");
    if (RvR.info_search >= 1) printf("\n   --> Compute mutex between facts TOTAL TIME: %12.2f", gmutex_ft_time);
  }

  if (RvR.verbose && RvR.info_search > 0) printf("\n\n--- COMPUTE MUTEX BETWEEN ACTIONS ---\n");
  calc_mutex_ops();
  end_phase(&gmutex_ops_time, &phase);
  if (RvR.verbose && RvR.info_search > 0)
    printf("\n   --> Compute mutex between actions TOTAL TIME: %12.2f\n", gmutex_ops_time);

  clean_numeric_preconditions();
  set_continuous_effects();
  if (RvR.verbose && RvR.info_search > 0) printf("\n\n--- COMPUTE MUTEX BETWEEN NUMERIC FACTS ---\n");
  calc_mutex_num_efs();
  compute_reachability(&ginitial_state);

  // Without facts there is no action (each one has a fact among its
  // effects) and no action graph: the initial state is the only state, and
  // its numeric values decide the numeric goals. Numeric goals that hold
  // initially need no action whatever the actions are.
  const bool only_initial_state = gnum_ft_conn == 0 && gnum_ef_conn == 0;
  if (gnum_ft_conn == 0 && numeric_goals_hold_initially())
    tav_fatal(stdout, 1, "\n%s: goal can be simplified to TRUE. The empty plan solves it\n\n", "TAV");
  if (only_initial_state || !are_goal_reachable_and_non_mutex()) {
    // Goals out of reach of the model, where a plan of actions running
    // together might still reach them: no claim that none exists.
    if (!goal_test_failure_proven()) {
      print_goals_not_reached_by_model();
      tav_exit(0);
    }
    if (RvR.same_objects)
      printf("\nThe problem is unsolvable since at the fixpoint level the goals are mutex or not reachable\n\n");
    else
      printf("\nGoals of the planning problem can not be reached.\nPlease try to run with "
             "'-inst_with_contraddicting_objects'\n\n");
    RvR.num_solutions++;
    store_plan(-1.0);
    tav_exit(0);
  }
  {
    struct tms now;
    times(&now);
    gmutex_num_time += DeltaTime(phase, now);
    if (RvR.verbose) {
      if (RvR.info_search > 0)
        printf("\n   --> Compute mutex between numeric facts TOTAL TIME: %12.2f\n", gmutex_num_time);
      if (RvR.info_search > 1) print_mutex_result();
      if (RvR.info_search == 0) {
        printf("done");
        fflush(stdout);
      }
    }
    phase = now;
  }
  if (RvR.info_search > 5 && RvR.verbose && RvR.mutex_mode == 0) print_matrs();
  gmutex_total_time = gmutex_ft_time + gmutex_ops_time + gmutex_num_time;
  printf("\n");
}
