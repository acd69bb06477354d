// Plan output and input: plan lists, plan files, the input-plan reader and
// the diagnostic dumps.
#pragma once

#include <cstdint>

#include "plans/plan_lists.h"

// Best plan of the quality mode, written with the quality-mode plan file.
struct QualityModePlanInfo {
  int32_t num_actions;
  float exec_cost;
  float duration;
  float plan_quality;
};

extern QualityModePlanInfo plan_info_for_quality_mode;

// "-ps": directory text shown before the plan file name.
extern char gpath_sol_file_name[256];

// Writes the plan file of the current plan; -1.0 writes "no solution".
void store_plan(double search_time);

// Reads the input plan at `path` into *list.
void load_pddl2_plan(char* path, PlanAction** list, int mode);

// Diagnostic dumps.
void print_parser_info_for_debug();
void print_mutex_result();
void print_matrs();
void print_efconn();
void print_cond_efconn();
void print_numeric_effect();
void print_numeric_cond_effect();

// Index in gconstants of the constant named `name`; ends the run when none.
int get_index_of_constant(char* name);
