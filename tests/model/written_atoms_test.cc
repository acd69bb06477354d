// Pairs of actions that interfere through atoms their operators name as
// written where the ground lists leave them out. The pairs the index by
// atom gives (for_each_written_interference) are the pairs a test of every
// pair finds (written_happenings_interfere), each with the happenings the
// probes of bench/probes show, and every such pair is mutex. Preprocessing
// runs in a child process as the planner runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "model/mutex.h"
#include "model/written_atoms.h"
#include "support/preprocessed.h"
#include "support/run_tav.h"

namespace {

// The happening bits of b against a, from those of a against b.
int swapped(int bits) {
  return (bits & (kHappeningsStartStart | kHappeningsEndEnd)) | ((bits & kHappeningsStartEnd) != 0 ? kHappeningsEndStart : 0) |
         ((bits & kHappeningsEndStart) != 0 ? kHappeningsStartEnd : 0);
}

std::string happenings_text(int bits) {
  std::string s;
  if ((bits & kHappeningsStartStart) != 0) s += " start-start";
  if ((bits & kHappeningsStartEnd) != 0) s += " start-end";
  if ((bits & kHappeningsEndStart) != 0) s += " end-start";
  if ((bits & kHappeningsEndEnd) != 0) s += " end-end";
  return s;
}

// The name of action ef, and which part of a split action it is.
std::string action_text(int ef) {
  char buf[NAME_BUF_SIZE];
  std::string s = print_op_name_string(ef, buf);
  if (gef_conn[ef].split_mark == SPLIT_MARK_START) s += " start part";
  if (gef_conn[ef].split_mark == SPLIT_MARK_END) s += " end part";
  return s;
}

// Tests every pair of actions of the preprocessed model: prints a
// MISMATCH, ASYMMETRIC or NOT-MUTEX line for a pair where the index, the
// pair test (both ways) or the mutex relation disagree, then the pairs
// that interfere through written atoms, one line each (names and
// happenings) when `list` is set, else their number.
void report_written_pairs(bool list) {
  std::set<std::pair<int, int>> index;
  for_each_written_interference(
      [](int a, int b, void* ctx) {
        static_cast<std::set<std::pair<int, int>>*>(ctx)->insert({std::min(a, b), std::max(a, b)});
      },
      &index);
  std::string pairs;
  int count = 0;
  for (int a = 0; a < gnum_ef_conn; a++)
    for (int b = a; b < gnum_ef_conn; b++) {
      const int bits = written_happenings_interfere(a, b);
      const char* fault = nullptr;
      if ((bits != 0) != (index.count({a, b}) != 0)) fault = "MISMATCH";
      else if (written_happenings_interfere(b, a) != swapped(bits)) fault = "ASYMMETRIC";
      else if (bits != 0 && !are_mutex_ops(a, b)) fault = "NOT-MUTEX";
      if (fault != nullptr) printf("%s %s ~ %s\n", fault, action_text(a).c_str(), action_text(b).c_str());
      if (bits == 0) continue;
      count++;
      if (list) pairs += action_text(a) + " ~ " + action_text(b) + ":" + happenings_text(bits) + "\n";
    }
  if (list) printf("%s", pairs.c_str());
  else printf("PAIRS %d\n", count);
}

// Preprocesses domain.pddl and problem.pddl in `dir` with `options` and
// returns the report of its written pairs.
std::string written_pairs(const TempDir& dir, const std::vector<std::string>& options, bool list = true) {
  TavRun r = run_preprocessing(dir.path, "domain.pddl", "problem.pddl", options, [list] {
    printf("\n<report>\n");
    report_written_pairs(list);
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const size_t at = r.out.find("<report>\n");
  return at == std::string::npos ? r.out : r.out.substr(at + 9);
}

struct WrittenCase {
  const char* name;
  const char* probe;  // a folder of bench/probes, or null for the texts below
  const char* domain;
  const char* problem;
  const char* pairs;  // the report
};

void PrintTo(const WrittenCase& c, std::ostream* os) { *os << c.name; }

class WrittenPairs : public testing::TestWithParam<WrittenCase> {};

// One case per way an atom is left out of the lists, in both mutex modes
// (the matrix, and the test on demand of -lowmemory).
TEST_P(WrittenPairs, IndexMatchesEveryPairAndIsMutex) {
  const WrittenCase& c = GetParam();
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"-lowmemory"}}) {
    TempDir dir;
    if (c.probe != nullptr) {
      const std::string from = source_dir() + "/bench/probes/" + c.probe + "/";
      dir.copy_in(from + "domain.pddl", "domain.pddl");
      dir.copy_in(from + "problem.pddl", "problem.pddl");
    } else {
      dir.write("domain.pddl", c.domain);
      dir.write("problem.pddl", c.problem);
    }
    EXPECT_EQ(written_pairs(dir, options), c.pairs) << (options.empty() ? "matrix" : "-lowmemory");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, WrittenPairs,
    testing::Values(
        // A negated condition decided by a fact never true, and a
        // disjunct of it: the delete of that fact meets both.
        WrittenCase{"negation_never_true", "parallel-static-false-deleted", nullptr, nullptr,
                    "(B) ~ (C): end-start\n"
                    "(B) ~ (A): end-start\n"},
        // A variable of ":vars" grounding binds to a fact never false.
        WrittenCase{"vars", "parallel-vars-static-added", nullptr, nullptr,
                    "(B O1) ~ (A): end-start\n"},
        // Universal and existential instances folded by facts never false.
        WrittenCase{"quantifier_instances", "parallel-quantified-static-added", nullptr, nullptr,
                    "(B O2) ~ (E): end-start\n"
                    "(B O2) ~ (A): end-start\n"
                    "(B O1) ~ (E): end-start\n"
                    "(B O1) ~ (A): end-start\n"},
        // A disjunct that grounding folds away.
        WrittenCase{"disjunct", "parallel-disjunct-fluent-added", nullptr, nullptr,
                    "(A) ~ (C): start-end\n"
                    "(A) ~ (B): start-end\n"
                    "(C) ~ (A): end-start\n"
                    "(B) ~ (A): end-start\n"},
        // The facts the rules of a derived condition read, transitively.
        WrittenCase{"derived_bases", "parallel-derived-parameter-basis", nullptr, nullptr,
                    "(VISIT D) ~ (REHOME D): start-end\n"
                    "(VISIT D) ~ (REHOME C): start-end\n"
                    "(VISIT D) ~ (REHOME B): start-end\n"
                    "(VISIT D) ~ (REHOME A): start-end\n"
                    "(VISIT D) ~ (CUT C D): start-end\n"
                    "(VISIT D) ~ (CUT B C): start-end\n"
                    "(VISIT D) ~ (CUT A B): start-end\n"
                    "(VISIT C) ~ (REHOME D): start-end\n"
                    "(VISIT C) ~ (REHOME C): start-end\n"
                    "(VISIT C) ~ (REHOME B): start-end\n"
                    "(VISIT C) ~ (REHOME A): start-end\n"
                    "(VISIT C) ~ (CUT C D): start-end\n"
                    "(VISIT C) ~ (CUT B C): start-end\n"
                    "(VISIT C) ~ (CUT A B): start-end\n"
                    "(VISIT B) ~ (REHOME D): start-end\n"
                    "(VISIT B) ~ (REHOME C): start-end\n"
                    "(VISIT B) ~ (REHOME B): start-end\n"
                    "(VISIT B) ~ (REHOME A): start-end\n"
                    "(VISIT B) ~ (CUT C D): start-end\n"
                    "(VISIT B) ~ (CUT B C): start-end\n"
                    "(VISIT B) ~ (CUT A B): start-end\n"
                    "(VISIT A) ~ (REHOME D): start-end\n"
                    "(VISIT A) ~ (REHOME C): start-end\n"
                    "(VISIT A) ~ (REHOME B): start-end\n"
                    "(VISIT A) ~ (REHOME A): start-end\n"
                    "(VISIT A) ~ (CUT C D): start-end\n"
                    "(VISIT A) ~ (CUT B C): start-end\n"
                    "(VISIT A) ~ (CUT A B): start-end\n"
                    "(REHOME D) ~ (REHOME D): start-end end-start\n"
                    "(REHOME C) ~ (REHOME C): start-end end-start\n"
                    "(REHOME B) ~ (REHOME B): start-end end-start\n"
                    "(REHOME A) ~ (REHOME A): start-end end-start\n"
                    "(CUT C D) ~ (CUT C D): start-end end-start\n"
                    "(CUT B C) ~ (CUT B C): start-end end-start\n"
                    "(CUT A B) ~ (CUT A B): start-end end-start\n"},
        // A value named in a disjunct folded away, in a universal instance
        // whose guard is false, and in a disjunct of an action that
        // changes it (two copies at one step).
        WrittenCase{"function_in_disjunct", "parallel-numeric-or-of-ands", nullptr, nullptr,
                    "(TAKE-PHOTO R1 S1) ~ (CHARGE R1 S1): start-end\n"},
        WrittenCase{"function_in_universal_instance", "parallel-numeric-forall-guard-false", nullptr, nullptr,
                    "(TAKE-PHOTO R1 S1) ~ (CHARGE R1 S1): start-end\n"},
        WrittenCase{"function_read_and_changed", "parallel-numeric-copies-read-own-change", nullptr, nullptr,
                    "(BOOST) ~ (BOOST): start-end end-start\n"},
        // Once a value takes part, every read and change of it does: a
        // change meets every read (in a condition or in an effect's value)
        // and any change but two increases or decreases, which commute.
        WrittenCase{"function_changes", nullptr,
                    "(define (domain vals) (:requirements :fluents :disjunctive-preconditions)"
                    " (:predicates (daylight) (g1) (g2) (g3) (g4) (g5) (g6))"
                    " (:functions (x) (y) (w))"
                    " (:action look :parameters () :precondition (or (daylight) (>= (x) 20)) :effect (g1))"
                    " (:action inc :parameters () :precondition (and) :effect (and (g2) (increase (x) 1)))"
                    " (:action dec :parameters () :precondition (and) :effect (and (g3) (decrease (x) 2)))"
                    " (:action set :parameters () :precondition (and) :effect (and (g4) (assign (x) 5)))"
                    " (:action copy :parameters () :precondition (and) :effect (and (g5) (increase (w) (x))))"
                    " (:action other :parameters () :precondition (>= (y) 0) :effect (and (g6) (increase (y) 1))))",
                    "(define (problem p) (:domain vals) (:init (daylight) (= (x) 0) (= (y) 0) (= (w) 0))"
                    " (:goal (and (g1) (g2) (g3) (g4) (g5) (g6))))",
                    "(COPY) ~ (SET): end-end\n"
                    "(COPY) ~ (DEC): end-end\n"
                    "(COPY) ~ (INC): end-end\n"
                    "(SET) ~ (SET): end-end\n"
                    "(SET) ~ (DEC): end-end\n"
                    "(SET) ~ (INC): end-end\n"
                    "(SET) ~ (LOOK): end-start\n"
                    "(DEC) ~ (LOOK): end-start\n"
                    "(INC) ~ (LOOK): end-start\n"},
        // Durative actions: an add at start against a read at end.
        WrittenCase{"durative_start_end", "instant-start-add-end-read", nullptr, nullptr,
                    "(B) ~ (A): end-start\n"},
        // A split action (it adds at start what it deletes at end): its
        // start part reads at its start a fact never false that another
        // action adds.
        WrittenCase{"split_parts", nullptr,
                    "(define (domain valve) (:requirements :durative-actions)"
                    " (:predicates (ready) (flowing) (full) (done))"
                    " (:durative-action open :parameters () :duration (= ?duration 2)"
                    "  :condition (at start (ready))"
                    "  :effect (and (at start (flowing)) (at end (not (flowing))) (at end (done))))"
                    " (:durative-action fill :parameters () :duration (= ?duration 1)"
                    "  :condition (over all (flowing)) :effect (at end (full)))"
                    " (:durative-action prime :parameters () :duration (= ?duration 1)"
                    "  :condition (at start (full)) :effect (at end (ready))))",
                    "(define (problem p) (:domain valve) (:init (ready)) (:goal (and (full) (done))))",
                    "(PRIME) ~ (OPEN): end-start\n"
                    "(PRIME) ~ (OPEN) start part: end-start\n"}),
    [](const testing::TestParamInfo<WrittenCase>& i) { return std::string(i.param.name); });

// Larger problems with many such pairs, where present (derived bases, ADL
// conditions with numeric fluents, durative actions): the index and the
// test of every pair agree, and every pair is mutex.
TEST(WrittenPairsCorpus, IndexMatchesEveryPair) {
  struct Problem {
    std::string from, domain, problem;
  };
  const std::string corpus = benchmarks_dir() + "/psr-middle-derived-predicates-strips/";
  int run = 0;
  for (const Problem& p : {Problem{corpus, "domain-1.pddl", "instance-1.pddl"},
                           Problem{fixtures_dir() + "promela-optical-telegraph-fluents-adl-1/", "domain.pddl", "problem.pddl"},
                           Problem{fixtures_dir() + "map-analyzer-temporal-satisficing-20/", "domain.pddl", "problem.pddl"}}) {
    if (!file_exists(p.from + p.problem)) continue;
    run++;
    TempDir dir;
    dir.copy_in(p.from + p.domain, "domain.pddl");
    dir.copy_in(p.from + p.problem, "problem.pddl");
    const std::string report = written_pairs(dir, {}, false);
    EXPECT_EQ(report.rfind("PAIRS ", 0), 0u) << p.from << "\n" << report.substr(0, 2000);
    EXPECT_NE(report, "PAIRS 0\n") << p.from;
  }
  if (run == 0) GTEST_SKIP() << "no benchmarks or fixtures";
}

// Robots patrol places whose marks are all clean: every move names one
// atom per mark, which its lists hold. `places`, `robots` and `marks` of
// each.
std::string patrol_domain() {
  return "(define (domain patrol) (:requirements :typing :universal-preconditions)"
         " (:types robot place mark)"
         " (:predicates (at ?r - robot ?p - place) (link ?a ?b - place) (clean ?p - place ?m - mark) (seen ?p - place))"
         " (:action move :parameters (?r - robot ?from ?to - place)"
         "  :precondition (and (at ?r ?from) (link ?from ?to) (forall (?m - mark) (clean ?to ?m)))"
         "  :effect (and (at ?r ?to) (seen ?to) (not (at ?r ?from)))))";
}

std::string patrol_problem(int places, int robots, int marks) {
  auto names = [](const char* stem, int n) {
    std::string s;
    for (int i = 0; i < n; i++) s += std::string(" ") + stem + std::to_string(i);
    return s;
  };
  std::string init, goal;
  for (int i = 0; i < places; i++) {
    for (int j = 0; j < places; j++)
      if (i != j) init += " (link p" + std::to_string(i) + " p" + std::to_string(j) + ")";
    for (int m = 0; m < marks; m++) init += " (clean p" + std::to_string(i) + " m" + std::to_string(m) + ")";
    goal += " (seen p" + std::to_string(i) + ")";
  }
  for (int r = 0; r < robots; r++) init += " (at r" + std::to_string(r) + " p" + std::to_string(r) + ")";
  return "(define (problem patrol-1) (:domain patrol) (:objects" + names("r", robots) + " - robot" +
         names("p", places) + " - place" + names("m", marks) + " - mark) (:init" + init + ") (:goal (and" + goal +
         ")))";
}

// The seconds a line of the run's output gives after `label`, -1 without it.
double seconds_after(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  return at == std::string::npos ? -1.0 : atof(out.c_str() + at + label.size());
}

// The atoms an operator names cost about what grounding them costs, however
// many actions name them: on 14160 actions that name 43 atoms each, all of
// them listed, the mutex phase between actions (without its table of
// pairs: -lowmemory) takes well under the time of instantiating the
// actions. Both are CPU times of the same run.
TEST(WrittenAtomsCost, FollowsTheGrounding) {
  TempDir dir;
  dir.write("domain.pddl", patrol_domain());
  dir.write("problem.pddl", patrol_problem(60, 4, 40));
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-lowmemory", "-info_search", "1",
                            "-max_num_flips", "1", "-nobestfirst", "-noout", "-seed", "1"},
                           dir.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const double mutex = seconds_after(r.out, "Compute mutex between actions TOTAL TIME:");
  const double instantiating = seconds_after(r.out, "Instantiating:");
  ASSERT_GE(mutex, 0.0) << r.out;
  ASSERT_GT(instantiating, 0.0) << r.out;
  EXPECT_LE(4 * mutex, instantiating) << "mutex between actions " << mutex << " s, instantiating " << instantiating
                                      << " s";
}

}  // namespace
