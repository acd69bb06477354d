// "-quality" keeps its best plan in memory and writes it at the end: the
// plan file holds exactly that plan, the one listed under "Plan computed:"
// and counted in the summary, whatever plans the search saved after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// A robot touring an n x n grid of free moves to visit `goals`; the
// metric never changes, so every plan has the same quality and a later,
// shorter plan is "equal with fewer actions": saved for the search to go on
// from, but not kept.
std::string tour_domain() {
  return "(define (domain tour) (:requirements :strips :typing :fluents) (:types cell)\n"
         " (:predicates (at ?c - cell) (link ?a ?b - cell) (visited ?c - cell))\n"
         " (:functions (toll))\n"
         " (:action move :parameters (?a ?b - cell) :precondition (and (at ?a) (link ?a ?b))\n"
         "  :effect (and (not (at ?a)) (at ?b) (visited ?b))))\n";
}

std::string tour_problem(int n, const std::string& goals) {
  auto cell = [](int i, int j) { return "c" + std::to_string(i) + std::to_string(j); };
  std::string cells, links;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      cells += " " + cell(i, j);
      const int next[4][2] = {{i, j + 1}, {i + 1, j}, {i, j - 1}, {i - 1, j}};
      for (const auto& x : next)
        if (x[0] >= 0 && x[0] < n && x[1] >= 0 && x[1] < n) links += " (link " + cell(i, j) + " " + cell(x[0], x[1]) + ")";
    }
  return "(define (problem tour-1) (:domain tour) (:objects" + cells + " - cell)\n (:init (at c00) (= (toll) 0)" +
         links + ")\n (:goal (and " + goals + "))\n (:metric minimize (toll)))\n";
}

// The actions "(NAME C1 ...)" of the lines of `text` that `is_line` takes,
// sorted: a plan as a multiset.
template <typename Pred>
std::vector<std::string> actions(const std::string& text, Pred is_line) {
  std::vector<std::string> names;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(':'), open = line.find('(', colon), close = line.find(')', open);
    if (colon == std::string::npos || open == std::string::npos || close == std::string::npos || !is_line(line))
      continue;
    names.push_back(line.substr(open, close - open + 1));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The figure after `key` in `text` (its last occurrence), or -1.
double figure(const std::string& text, const std::string& key) {
  const size_t at = text.rfind(key);
  return at == std::string::npos ? -1.0 : atof(text.c_str() + at + key.size());
}

// Runs "-quality" and checks that the plan file is the plan the run lists
// and reports: the same actions as the last "Plan computed:" listing, as
// many lines as the summary's "Actions:", valid, and of the metric value
// its header gives.
void expect_file_is_the_kept_plan(const TempDir& dir, const char* seed) {
  SCOPED_TRACE(std::string("seed ") + seed);
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", seed, "-cputime", "1"},
                     dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string name = "plan_problem.pddl_1.SOL";
  ASSERT_TRUE(file_exists(dir.path + "/" + name)) << r.out;
  const std::string plan = read_file(dir.path + "/" + name);
  const size_t at = r.out.rfind("Plan computed:");
  ASSERT_NE(at, std::string::npos) << r.out;
  const std::string listing = text_between(r.out.substr(at), "Plan computed:", "\n\n");
  const auto file_actions = actions(plan, [](const std::string& l) { return l[0] != ';'; });
  EXPECT_EQ(file_actions, actions(listing, [](const std::string& l) { return l.find("[D:") != std::string::npos; }))
      << plan << "\n" << r.out.substr(at);
  EXPECT_EQ(figure(r.out.substr(at), "Actions:"), (double)file_actions.size()) << r.out.substr(at);
  TavRun c = check_plan(dir.path, name);
  ASSERT_EQ(c.status, 0) << c.out << plan;
  const double metric = figure(c.out, "metric ");
  EXPECT_NEAR(figure(plan, "; MetricValue "), metric, 0.0051) << c.out << plan;
}

// Whether the shorter plan comes before the deadline depends on the clock
// (the deadline is 25 times the search time of the first plan): the small
// grid meets it within the first clock tick of a fast build, the larger one
// in a slower build; on these seeds the file was the shorter plan.
TEST(QualityPlanFiles, FileIsTheKeptPlanAfterEqualPlansWithFewerActions) {
  struct Case {
    int n;
    const char* goals;
    const char* seed;
  };
  const Case cases[] = {
      {4, "(visited c33) (visited c03) (visited c30) (visited c12)", "1"},
      {4, "(visited c33) (visited c03) (visited c30) (visited c12)", "7"},
      {6, "(visited c55) (visited c05) (visited c50) (visited c23)", "1"},
      {6, "(visited c55) (visited c05) (visited c50) (visited c23)", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("grid " + std::to_string(c.n));
    TempDir dir;
    dir.write("domain.pddl", tour_domain());
    dir.write("problem.pddl", tour_problem(c.n, c.goals));
    expect_file_is_the_kept_plan(dir, c.seed);
  }
}

}  // namespace
