// The command line: the option words, the usage text and the input paths.
#pragma once

#include <cstddef>

// Reads the option words into RvR, gcmd_line, seed and gpath_sol_file_name.
// False when the command line is not usable (the caller prints the usage).
// Two different modes end the process with status 0; an over-long word value
// or a number out of range ends it with status 1.
bool process_command_line(int argc, char** argv);

// Prints the usage text on standard output.
void tav_usage();

// Number of option words that process_command_line knows.
size_t tav_option_count();

// Whether `value` lies in the range of values with a meaning of the option
// `word` (process_command_line refuses the others with status 1); true for
// options without such a range.
bool option_value_in_range(const char* word, double value);

// Joins the argument words into gcomm_line, each followed by one blank. A
// command line longer than the buffer is cut at 511 characters.
void build_command_line(int argc, char** argv);

// Builds `prefix` + `name` into `out` (256 bytes); a result longer than 255
// characters ends the run with a message naming `what`, status 1.
void join_input_path(char* out, const char* prefix, const char* name, const char* what);
