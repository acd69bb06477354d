// Reader of plan files: "t: (NAME ARG ...) [d]" lines with any number of
// decimals, the duration optional, or "(NAME ARG ...)" lines without a time
// (the untimed classical format: each line one step after the line before,
// the first at 1); lines starting with ";" are comments and a
// ";" after an action line starts a comment too; a line "no solution" says
// the planner found none. Names are read case-insensitively (upper-cased).
#pragma once

#include <string>
#include <vector>

struct PlanLine {
  int line = 0;         // line number in the file, from 1
  double time = 0;
  bool has_duration = false;
  double duration = 0;
  std::string name;     // upper case
  std::vector<std::string> args;
  std::string text;     // "(NAME ARG ...)"
};

struct PlanFile {
  std::vector<PlanLine> steps;  // in file order
  bool no_solution = false;
};

// Reads the plan file at `path`. A file that cannot be opened or a line that
// is not of the forms above ends the process with CHECK_UNREADABLE after an
// "unreadable plan:" line naming the line.
PlanFile read_plan(const char* path);
