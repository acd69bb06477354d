/*
 * Turns a plan file into a PlanFile, one line at a time. read_plan strips trailing CR and blanks,
 * then skips empty lines and lines starting with ';'. It flags a "no solution" line and hands
 * every other line to parse_action_line. That function takes the previous step's time for untimed
 * lines, and each malformed line stops the process through unreadable with its line number.
 */
#include "plan_file.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "world.h"

static void skip_blanks(const std::string& s, size_t& i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
}

// A number without sign or exponent: digits with an optional fraction, or
// a fraction alone.
static bool read_number(const std::string& s, size_t& i, double* out) {
  // A failed read leaves i where it started. ".5" reads as 0.5 and "2." as 2, but "." alone is
  // refused.
  size_t start = i;
  while (i < s.size() && isdigit((unsigned char)s[i])) i++;
  bool digits = i > start;
  if (i < s.size() && s[i] == '.') {
    i++;
    size_t frac = i;
    while (i < s.size() && isdigit((unsigned char)s[i])) i++;
    digits = digits || i > frac;
  }
  if (!digits) {
    i = start;
    return false;
  }
  *out = strtod(s.substr(start, i - start).c_str(), nullptr);
  // A very long run of digits can overflow to infinity under strtod, so it is refused like a
  // missing number.
  if (!std::isfinite(*out)) {
    i = start;
    return false;
  }
  return true;
}

static bool name_char(char ch) {
  // The action's words end at blanks, parentheses, ';' and brackets, so "(A B)[2]" splits into A,
  // B and the duration.
  return !isspace((unsigned char)ch) && ch != '(' && ch != ')' && ch != ';' && ch != '[' && ch != ']';
}

[[noreturn]] static void unreadable(int line, const char* what) {
  check_exit(CHECK_UNREADABLE, "unreadable plan: line %d: %s", line, what);
}

static std::string upper(std::string s) {
  for (char& ch : s) ch = (char)toupper((unsigned char)ch);
  return s;
}

// A line "t: (NAME ARG ...) [d]", or "(NAME ARG ...)" alone (the untimed
// classical format: one step after `previous`, the time of the step before).
static PlanLine parse_action_line(const std::string& s, int line, double previous) {
  PlanLine p;
  p.line = line;
  size_t i = 0;
  skip_blanks(s, i);
  if (i < s.size() && s[i] == '(') {
    // An untimed step comes one after the step before it. read_plan passes 0 for the first step,
    // so it lands at 1, and an untimed line after "3.5: ..." lands at 4.5.
    p.time = previous + 1;
  } else {
    if (!read_number(s, i, &p.time)) unreadable(line, "expected a start time (a number without sign)");
    skip_blanks(s, i);
    if (i >= s.size() || s[i] != ':') unreadable(line, "expected ':' after the start time");
    i++;
  }
  skip_blanks(s, i);
  if (i >= s.size() || s[i] != '(') unreadable(line, "expected '(' before the action name");
  i++;
  std::vector<std::string> words;
  for (;;) {
    skip_blanks(s, i);
    if (i >= s.size()) unreadable(line, "expected ')' after the action");
    if (s[i] == ')') break;
    size_t start = i;
    while (i < s.size() && name_char(s[i])) i++;
    if (i == start) unreadable(line, "unexpected character in the action");
    words.push_back(upper(s.substr(start, i - start)));
  }
  i++;
  if (words.empty()) unreadable(line, "the action has no name");
  p.name = words[0];
  p.args.assign(words.begin() + 1, words.end());
  p.text = "(" + p.name;
  for (const std::string& a : p.args) p.text += " " + a;
  p.text += ")";
  skip_blanks(s, i);
  if (i < s.size() && s[i] == '[') {
    i++;
    skip_blanks(s, i);
    if (!read_number(s, i, &p.duration)) unreadable(line, "expected a duration (a number without sign) after '['");
    skip_blanks(s, i);
    if (i >= s.size() || s[i] != ']') unreadable(line, "expected ']' after the duration");
    i++;
    p.has_duration = true;
    skip_blanks(s, i);
  }
  // After the action and optional duration, only a ';' comment may follow.
  if (i < s.size() && s[i] != ';') unreadable(line, "unexpected text after the action");
  return p;
}

PlanFile read_plan(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) check_exit(CHECK_UNREADABLE, "unreadable plan: cannot open %s: %s", path, strerror(errno));
  PlanFile plan;
  std::string s;
  int line = 0;
  int no_solution_line = 0;
  while (std::getline(in, s)) {
    line++;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t i = 0;
    skip_blanks(s, i);
    if (i >= s.size() || s[i] == ';') continue;
    // The match is case-insensitive, so "No Solution" counts, but other text on the line does not.
    if (upper(s.substr(i)) == "NO SOLUTION") {
      plan.no_solution = true;
      no_solution_line = line;
      continue;
    }
    plan.steps.push_back(parse_action_line(s, line, plan.steps.empty() ? 0.0 : plan.steps.back().time));
  }
  // The check waits until every line is read, so "no solution" is refused whether it comes before
  // or after the actions.
  if (plan.no_solution && !plan.steps.empty())
    unreadable(no_solution_line, "'no solution' in a file that holds actions");
  return plan;
}
