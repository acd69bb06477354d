#include "plans/output.h"

#include <cstdio>

#include "driver/fatal.h"

QualityModePlanInfo plan_info_for_quality_mode;
char gpath_sol_file_name[256];

[[noreturn]] static void plans_not_available(const char* what) {
  tav_fatal(stderr, 1, "\nTAV: %s is not available in this build\n", what);
}

void store_plan(double) { plans_not_available("writing plan files"); }
void load_pddl2_plan(char*, PlanAction**, int) { plans_not_available("reading input plans"); }
void save_curr_plan(int, PlanAction**) { plans_not_available("saving plans"); }
int get_index_of_constant(char*) { plans_not_available("looking up constants"); }

// Dumps of records that this build does not produce print nothing.
void print_parser_info_for_debug() {}
void print_mutex_result() {}
void print_matrs() {}
void print_efconn() {}
void print_cond_efconn() {}
void print_numeric_effect() {}
void print_numeric_cond_effect() {}
