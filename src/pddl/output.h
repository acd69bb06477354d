// Printers of the parse-tree records, used by the front-end dumps. All
// output goes to standard output.
#pragma once

#include "pddl/pddl.h"

// A formula, expression or effect as an indented tree; `indent` is the
// number of blanks of the node's continuation lines. A node kind without a
// printed form ends the process with status 1.
void print_PlNode(const PlNode* node, int indent);

// Word lists, `sep` between two lists, `word_sep` between two words.
void print_FactList(const FactList* list, const char* sep, const char* word_sep);

// Parsed operators with their parameters, preconditions and effects.
void print_plops(const PlOperator* list);
