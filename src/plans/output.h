// Plan output and input: plan lists, plan files, the input-plan reader and
// the diagnostic dumps.
#pragma once

#include <cstdint>

#include "grounding/plans_callbacks.h"
#include "model/plans_callbacks.h"

// One action of a plan list.
struct PlanAction {
  int32_t act_pos;       // index into gef_conn
  float start_time;
  float duration;
  float cost;
  int32_t placed_level;  // -1 when made
  PlanAction* next;
  PlanAction* previous;
};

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

// Writing the plan file (store_plan) is declared in grounding/plans_callbacks.h.

// Reads the input plan at `path` into *list.
void load_pddl2_plan(char* path, PlanAction** list, int mode);

// Saves the actions of levels 0 .. plan_length into a fresh list in *list.
void save_curr_plan(int plan_length, PlanAction** list);

// Diagnostic dumps.
void print_parser_info_for_debug();
void print_mutex_result();
void print_matrs();

