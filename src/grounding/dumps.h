// Printer of the ground actions, used by the display levels of the relevant
// facts. The printers of the earlier grounding records are in dump.h and in
// the front end's output module.
#pragma once

#include "grounding/dump.h"
#include "grounding/records.h"
#include "grounding/ground_output.h"

// A ground action over relevant-fact indices: name and constants (or
// REACH-GOAL), preconditions and effects, one fact name per line.
void print_Action(const Action* a);
