// Helpers of the front-end pass tests: a domain read twice as the driver
// reads it, with a goal and an initial state taken from helper actions, and
// the driver's passes up to a chosen step.
#pragma once

#include <string>

#include "pddl/pddl.h"

// Reads `sections` as a domain twice (full copy, then the copy that is
// reduced). A non-empty `goal` or `init` is a goal description that becomes
// gorig_goal_facts or gorig_initial_facts; the settings are reset first
// (display level 0) and RvR.derived_predicates follows the domain.
void load_front_end(const std::string& sections, const std::string& goal = "",
                    const std::string& init = "");

// The driver's steps 12 (dummy effects, AND wrapping, counts), 14
// (propositional reduction, type and constant tables) and 15 (ADL check),
// up to and including `last_step`. Returns the ADL check's result (true
// when it did not run).
bool run_front_end(int last_step);

// The operator of gloaded_ops (reduced copy) or gloaded_pl2ops (full copy)
// with this (upper-case) name; NULL when absent.
PlOperator* find_op(PlOperator* list, const char* name);

// Word lists as "A B ; C D".
std::string fact_list_text(const FactList* list);
