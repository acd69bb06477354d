// "-pop" through the planner: the plan is written as its ordered pairs.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// Names "(NAME C1 ...)" of the actions of a plan file, one per plan line,
// in their order.
std::vector<std::string> plan_actions(const std::string& plan) {
  std::vector<std::string> names;
  std::istringstream in(plan);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == ';') continue;
    const size_t open = line.find('('), close = line.find(')', open);
    if (open != std::string::npos && close != std::string::npos) names.push_back(line.substr(open, close - open + 1));
  }
  return names;
}

// What is wrong with `pop` as the partial order of the plan of `plan` (a plan
// file): a line that is no "(A)-->(B)[KIND]", an action that is not in the
// plan, an action ordered against itself while the plan holds it once, or
// a cycle among the starts and ends of the actions (each action's start
// before its end, each line one of its kind's happenings before the other).
// Empty when nothing is.
std::string pop_faults(const std::string& pop, const std::string& plan) {
  std::map<std::string, int> count;
  for (const std::string& a : plan_actions(plan)) count[a]++;
  std::map<std::string, int> node;  // start 2i, end 2i + 1
  std::vector<std::vector<int>> next;
  auto point = [&](const std::string& a, bool end) {
    if (!node.count(a)) {
      node[a] = (int)next.size();
      next.push_back({(int)next.size() + 1});
      next.push_back({});
    }
    return node[a] + (end ? 1 : 0);
  };
  std::string faults;
  std::istringstream in(pop);
  std::string line;
  while (std::getline(in, line)) {
    const size_t arrow = line.find(")-->("), kind = line.rfind(")[");
    if (line.empty() || line[0] != '(' || arrow == std::string::npos || kind == std::string::npos || kind <= arrow ||
        line.size() != kind + 5 || line.back() != ']') {
      faults += "not a pair: " + line + "\n";
      continue;
    }
    const std::string a = line.substr(0, arrow + 1), b = line.substr(arrow + 4, kind - arrow - 3);
    const std::string k = line.substr(kind + 2, 2);
    if (k != "ES" && k != "EE" && k != "SS" && k != "SE") faults += "unknown kind: " + line + "\n";
    for (const std::string& x : {a, b})
      if (!count.count(x)) faults += "not in the plan: " + x + "\n";
    if (a == b && count[a] < 2) faults += "ordered against itself: " + line + "\n";
    // An action the plan holds twice has one name for two happenings.
    if (count[a] != 1 || count[b] != 1) continue;
    const int from = point(a, k[0] == 'E'), to = point(b, k[1] == 'E');
    next[from].push_back(to);
  }
  std::vector<int> state(next.size(), 0);  // 0 new, 1 on the path, 2 done
  std::function<bool(int)> cyclic = [&](int v) {
    state[v] = 1;
    for (int w : next[v])
      if (state[w] == 1 || (state[w] == 0 && cyclic(w))) return true;
    state[v] = 2;
    return false;
  };
  for (size_t v = 0; v < next.size(); v++)
    if (state[v] == 0 && cyclic((int)v)) {
      faults += "cycle\n";
      break;
    }
  return faults;
}

// The checker itself: it must see a cycle, a self-order, a foreign action,
// and accept an action that runs inside another.
TEST(PartialOrderPlanFile, CheckerFindsFaults) {
  const std::string plan = "0.0000:   (A X) [5.0000]\n1.0000:   (B) [1.0000]\n";
  struct Case {
    const char* pop;
    const char* fault;  // a part of the verdict, or "" for none
  } cases[] = {
      {"", ""},
      {"(A X)-->(B)[SS]\n(B)-->(A X)[EE]\n", ""},
      {"(A X)-->(B)[ES]\n(B)-->(A X)[SE]\n", "cycle"},
      {"(A X)-->(B)[SE]\n(B)-->(A X)[ES]\n", "cycle"},
      {"(A X)-->(A X)[ES]\n", "ordered against itself"},
      {"(A X)-->(C)[ES]\n", "not in the plan: (C)"},
      {"(A X)[#3]-->(B)[#1][ES]\n", "not a pair"},
  };
  for (const Case& c : cases) {
    const std::string verdict = pop_faults(c.pop, plan);
    if (c.fault[0] == '\0') EXPECT_EQ(verdict, "") << c.pop;
    else EXPECT_NE(verdict.find(c.fault), std::string::npos) << c.pop << verdict;
  }
}

TEST(PartialOrderPlanFile, WrittenByThePlanner) {
  TempDir dir;
  const std::string src = source_dir() + "/examples/durative/";
  const std::string d = dir.copy_in(src + "domain.pddl", "d.pddl");
  const std::string p = dir.copy_in(src + "problem.pddl", "p.pddl");
  // One seed for both runs: the local search draws its moves from it.
  TavRun r = run_tav({"-o", d, "-f", p, "-speed", "-pop", "-seed", "3"}, dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Numbered also in "-speed" mode; no header; each sample after its drive.
  const std::string file = read_file(dir.path + "/plan_p.pddl_1.SOL");
  EXPECT_EQ(file.find(';'), std::string::npos) << file;
  size_t lines = 0;
  for (char c : file) lines += c == '\n';
  EXPECT_EQ(lines, 2u) << file;
  for (const char* pair : {"(DRIVE R1 BASE ", "(DRIVE R2 BASE "}) {
    const size_t at = file.find(pair);
    ASSERT_NE(at, std::string::npos) << file;
    const std::string line = file.substr(at, file.find('\n', at) - at);
    EXPECT_NE(line.find(")-->(SAMPLE R"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 4), "[ES]") << line;
  }
  // The final listing is the same ordered pairs, not the timed plan.
  EXPECT_EQ(r.out.find("Plan computed:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n" + file), std::string::npos) << r.out;
  // With "-out" the file is copied under the numbered name.
  TavRun out = run_tav({"-o", d, "-f", p, "-speed", "-pop", "-seed", "3", "-out", dir.path + "/sol"}, dir.path);
  ASSERT_EQ(out.status, 0) << out.out << out.err;
  EXPECT_EQ(read_file(dir.path + "/sol_1.SOL"), file);
  // The order is the plan's: the same plan file as without "-pop".
  TavRun plain = run_tav({"-o", d, "-f", p, "-speed", "-seed", "3"}, dir.path);
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  const std::string plan = read_file(dir.path + "/plan_p.pddl.SOL");
  EXPECT_EQ(pop_faults(file, plan), "") << file << plan;
}

// The summary's action count.
std::string actions_line(const std::string& out) { return text_between(out, "\nActions:", "\n"); }

// WORK is split into a start and an end part (it changes (load) at both
// ends); a plan of WORK alone orders nothing, and a plan of WORK and REPORT
// orders REPORT after the end of WORK, as one action each.
TEST(PartialOrderPlanFile, SplitActionIsOrderedAsOneAction) {
  TempDir dir;
  if (!copy_fixture(dir, "pop-split-self-order")) GTEST_SKIP() << "no shared fixtures";
  for (const char* mode : {"-speed", "-quality"}) {
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", mode, "-seed", "1", "-pop", "-cputime", "5"},
                       dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir.path + "/plan_problem.pddl_1.SOL"), "") << mode << r.out;
    EXPECT_EQ(actions_line(r.out), "         1") << mode << r.out;
    EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_2.SOL")) << mode << r.out;
  }
  // Without "-pop" the kept plan of "-quality" is listed with one line for
  // WORK, as its plan file writes it.
  TavRun q = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", "1", "-cputime", "5"}, dir.path);
  ASSERT_EQ(q.status, 0) << q.out << q.err;
  const std::string listing = text_between(q.out, "Plan computed:", "\n\n");
  EXPECT_NE(listing.find("(WORK)"), std::string::npos) << q.out;
  EXPECT_EQ(listing.find("(WORK)"), listing.rfind("(WORK)")) << q.out;
  EXPECT_EQ(actions_line(q.out), "         1") << q.out;

  TempDir two;
  two.write("domain.pddl", R"(
(define (domain selforder)
  (:requirements :durative-actions :fluents)
  (:predicates (done) (reported))
  (:functions (load))
  (:durative-action work
    :parameters ()
    :duration (= ?duration 5)
    :condition (at start (<= (load) 4))
    :effect (and (at start (increase (load) 1)) (at end (decrease (load) 1)) (at end (done))))
  (:durative-action report
    :parameters ()
    :duration (= ?duration 2)
    :condition (at start (done))
    :effect (at end (reported))))
)");
  two.write("problem.pddl", R"(
(define (problem selforder-2) (:domain selforder)
  (:init (= (load) 0))
  (:goal (reported)))
)");
  for (const char* seed : {"1", "2", "3"}) {
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", seed, "-pop"}, two.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string file = read_file(two.path + "/plan_problem.pddl_1.SOL");
    EXPECT_EQ(file, "(WORK)-->(REPORT)[ES]\n") << seed << r.out;
    EXPECT_NE(r.out.find("\n\n" + file), std::string::npos) << r.out;
    EXPECT_EQ(actions_line(r.out), "         2") << seed << r.out;
  }
}

// On corpus problems, every file is the order of the plan the run without
// "-pop" writes under the same number (writing the order changes nothing
// the search reads), and the summaries count that plan's lines: umts splits
// most of its actions.
TEST(PartialOrderPlanFile, OrdersThePlansOfTheRun) {
  struct Case {
    const char* family;
    std::vector<std::string> mode;
    int plans;
  } cases[] = {
      {"umts-temporal-time-windows-strips", {"-speed"}, 1},
      {"satellite-time-automatic", {"-n", "3"}, 3},
  };
  for (const Case& c : cases) {
    // Both runs write plan_problem.pddl_K.SOL in "-n" mode.
    TempDir dir, pop_dir;
    if (!copy_corpus_pair(dir, c.family, "instance-1.pddl") || !copy_corpus_pair(pop_dir, c.family, "instance-1.pddl"))
      GTEST_SKIP() << "no benchmarks";
    std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl", "-seed", "1", "-cputime", "10"};
    args.insert(args.end(), c.mode.begin(), c.mode.end());
    TavRun plain = run_tav(args, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    args.push_back("-pop");
    TavRun pop = run_tav(args, pop_dir.path);
    ASSERT_EQ(pop.status, 0) << pop.out << pop.err;
    std::string rest = pop.out;
    for (int k = 1; k <= c.plans; k++) {
      const std::string plan = read_file(dir.path + (c.plans == 1 ? "/plan_problem.pddl.SOL"
                                                                   : "/plan_problem.pddl_" + std::to_string(k) + ".SOL"));
      const std::string order = read_file(pop_dir.path + "/plan_problem.pddl_" + std::to_string(k) + ".SOL");
      EXPECT_NE(order, "") << c.family << " " << k;
      EXPECT_EQ(pop_faults(order, plan), "") << c.family << " " << k << "\n" << order << plan;
      rest = rest.substr(rest.find("\nActions:") + 1);
      EXPECT_EQ(std::stoul(actions_line("\n" + rest)), plan_actions(plan).size()) << c.family << " " << k;
    }
  }
}

// Traces name actions with their index; written files and listings never.
TEST(PartialOrderPlanFile, SameAtEveryTraceLevel) {
  TempDir dir;
  if (!copy_fixture(dir, "pop-trace-names")) GTEST_SKIP() << "no shared fixtures";
  for (const char* level : {"0", "2", "3"}) {
    TavRun r = run_tav(
        {"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-pop", "-info_search", level},
        dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(read_file(dir.path + "/plan_problem.pddl_1.SOL"), "(FIRST)-->(SECOND)[ES]\n") << "-info_search "
                                                                                             << level;
  }
}

// "-quality" keeps its best plan in memory and writes it at the deadline:
// the file and the final listing are that plan's order, once.
TEST(PartialOrderPlanFile, QualityModeWritesTheKeptPlan) {
  TempDir dir;
  if (!copy_fixture(dir, "pop-trace-names")) GTEST_SKIP() << "no shared fixtures";
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-quality", "-seed", "1", "-pop", "-cputime", "5"},
                     dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string file = read_file(dir.path + "/plan_problem.pddl_1.SOL");
  EXPECT_EQ(file, "(FIRST)-->(SECOND)[ES]\n") << r.out;
  EXPECT_FALSE(file_exists(dir.path + "/plan_problem.pddl_2.SOL")) << r.out;
  EXPECT_EQ(r.out.find("Plan computed:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n\n(FIRST)-->(SECOND)[ES]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Plan file:       ./plan_problem.pddl_1.SOL"), std::string::npos) << r.out;
}

}  // namespace
