// Entry point: runs one planning job from the command line to the end of the
// process, each phase in its fixed order.
#include <sys/time.h>
#include <sys/times.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/fatal.h"
#include "driver/utilities.h"
#include "forward/search.h"
#include "grounding/connectivity.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "grounding/inst_hard.h"
#include "grounding/inst_pre.h"
#include "grounding/negative.h"
#include "grounding/normalize.h"
#include "grounding/relevant.h"
#include "grounding/split.h"
#include "model/numeric.h"
#include "pddl/parse.h"
#include "pddl/pddl.h"

// Capacity of the fact arrays of the initial, goal and search states.
static const int kStateFacts = 10000;

// Adds the CPU time since `phase` to `acc` and restarts the phase.
static void end_phase(float* acc, struct tms* phase) {
  struct tms now;
  times(&now);
  *acc += DeltaTime(*phase, now);
  *phase = now;
}

int main(int argc, char** argv) {
  // Fact arrays of the problem's states and of the search's own states.
  [[maybe_unused]] State start_state{};
  [[maybe_unused]] State end_state{};
  ginitial_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  ggoal_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  start_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);
  end_state.facts = tav_alloc<int32_t>(kStateFacts, "main", __LINE__);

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

  char input_plan_path[256];
  join_input_path(gops_file_name, gcmd_line.path, gcmd_line.ops_file_name, "domain file");
  join_input_path(gfct_file_name, gcmd_line.path, gcmd_line.fct_file_name, "problem file");
  join_input_path(input_plan_path, gcmd_line.path, gcmd_line.input_plan_file_name, "input plan");

  printf("\n\n; Command line: %s  \n\n", gcomm_line);
  times(&glob_start_time);
  struct tms phase = glob_start_time;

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
  // The final derived-rule records join the graph here once they exist.
  end_phase(&gconn_time, &phase);
  check_time_and_length(0);

  tav_fatal(stderr, 1, "\nTAV: grounding and search are not available in this build\n");
}
