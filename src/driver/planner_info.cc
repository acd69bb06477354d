/*
 * Prints the closing statistics block: it stamps glob_end_time, then prints each phase's CPU time,
 * read from globals filled in while the run went, beside the counts that phase produced, and ends
 * with the sum of the phase times. It must run after preprocessing and search have stored their
 * times and counts.
 */
#include "driver/planner_info.h"

#include <sys/times.h>

#include <cstdio>

#include "base/settings.h"
#include "forward/search.h"
#include "grounding/inst_easy.h"
#include "grounding/inst_final.h"
#include "grounding/inst_hard.h"
#include "grounding/numeric.h"
#include "model/mutex.h"

void output_planner_info() {
  times(&glob_end_time);
  printf("\n\ntime spent: %7.2f seconds instantiating %d easy, %d hard action templates",
         gtempl_time, gnum_easy_templates, gnum_hard_mixed_operators);
  printf("\n            %7.2f seconds reachability analysis, yielding %d facts and %d actions",
         greach_time, gnum_pp_facts, gnum_actions);
  printf("\n            %7.2f seconds creating final representation with %d relevant facts",
         grelev_time, gnum_relevant_facts);
  printf("\n            %7.2f seconds building connectivity graph", gconn_time);
  printf("\n            %7.2f seconds creating %d primary vars and %d numeric relations", gnum_time,
         gnum_fullnum_initial, gnum_comp_var);
  printf("\n            %7.2f seconds creating %d mutex relations, in %d levels", gmutex_total_time,
         gnum_mutex, RvR.fixpoint_plan_length);
  printf("\n            %12.2f seconds for mutex between facts", gmutex_ft_time);
  printf("\n            %12.2f seconds for other logical mutex", gmutex_ops_time);
  printf("\n            %12.2f seconds for mutex from numeric effects", gmutex_num_time);
  printf("\n            %7.2f seconds searching, evaluating %d states, to a max depth of %d",
         gsearch_time, gevaluated_states, gmax_search_depth);
  // The three mutex sub-times printed above are not added here: gmutex_total_time, which
  // preprocess_run sets to their sum, already holds them, so adding them too would count mutex
  // time twice.
  float total = gtempl_time;
  total += greach_time;
  total += grelev_time;
  total += gconn_time;
  total += gsearch_time;
  total += gnum_time;
  total += gmutex_total_time;
  printf("\n            %7.2f seconds total time", total);
  printf("\n\n");
}
