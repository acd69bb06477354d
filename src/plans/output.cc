#include "grounding/records.h"
#include "plans/output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/settings.h"
#include "grounding/connectivity.h"
#include "model/mutex.h"

char gpath_sol_file_name[256];

[[noreturn]] static void plans_not_available(const char* what) {
  tav_fatal(stderr, 1, "\nTAV: %s is not available in this build\n", what);
}

void load_pddl2_plan(char*, PlanAction**, int) { plans_not_available("reading input plans"); }
// Dumps of records that this build does not produce print nothing.
void print_parser_info_for_debug() {}
void print_mutex_result() {
  printf("\n\n Total mutex pairs between facts: %d", total_ft_ft_mutex);
  printf("\n Total mutex pairs between facts and actions: %d", total_ft_ef_mutex);
  printf("\n Total mutex pairs between actions: %d", total_ef_ef_mutex);
  printf("\n Total mutex pairs between actions and facts: %d", total_ef_ft_mutex);
  printf("\n Number of facts  : %d", gnum_ft_conn);
  printf("\n Number of actions: %d", gnum_ef_conn);
}
void print_matrs() {}
void print_efconn() {}
void print_cond_efconn() {}
void print_numeric_effect() {}
void print_numeric_cond_effect() {}
