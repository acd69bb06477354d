// Names of actions, facts, no-ops and numeric expressions as text.
//
// The string printers replace the content of a caller's buffer and return
// it, so that the result can stand as a %s argument. They never write more
// than `size` bytes (NUL included): a longer name is cut. Most callers pass
// the shared buffer temp_name, whose content is valid until the next call.
#pragma once

#include <cstddef>

#include "grounding/numeric.h"

constexpr size_t NAME_BUF_SIZE = 256;
extern char temp_name[NAME_BUF_SIZE];

// (NAME CONST CONST) of the action of effect group `ef`, REACH-GOAL for the
// artificial goal action, INITIAL_ACTION for -2, (UNREACHABLE) for other
// negative values; "[#index]" follows at search display levels above 1.
char* print_op_name_string(int ef, char* buf, size_t size = NAME_BUF_SIZE);
// The same name without "[#index]" at any display level: the name that plan
// files and the final plan listings use.
char* print_op_plain_name_string(int ef, char* buf, size_t size = NAME_BUF_SIZE);

// (pred const const) in lower case; a negative index -k names numeric
// comparison k and prints it in prefix form, folded constants as written.
char* print_ft_name_string(int fact, char* buf, size_t size = NAME_BUF_SIZE);

// NOOP_PRED(CONST CONST) in the stored case.
char* print_noop_name_string(int fact, char* buf, size_t size = NAME_BUF_SIZE);

// Composite numeric variable `c` of gcomp_var in prefix form (empty for c < 0).
char* print_cvar_string(int c, char* buf, size_t size = NAME_BUF_SIZE);

// Node `c` of `array` (gcomp_var or gcomp_var_effects) in prefix form.
char* print_numeric_ft_string(int c, char* buf, const CompositeNumVar* array, size_t size = NAME_BUF_SIZE);

// Standard-output printers: an expression tree with the truth values of its
// comparisons (variables through print_NumVar of the numeric model), and a
// numeric effect of gcomp_var_effects.
void print_cvar_tree(int c, int level);
void print_numeric_ft(int e);
