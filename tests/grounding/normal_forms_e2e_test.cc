// End-to-end runs through normalisation, negative conditions and the
// domain split, checked by key lines of their dumps.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// The three actions cover the stages under test: switch-on has a negated precondition, switch-off
// a disjunction of two atoms, and fix a disjunction beside the wired atom, which no action
// changes. Of the three, only fix is expected in the HARD part of the split.
const char* kDomain = R"(
(define (domain lamps)
  (:requirements :typing :negative-preconditions :disjunctive-preconditions)
  (:types lamp room)
  (:predicates (on ?l - lamp) (in ?l - lamp ?r - room) (wired ?l - lamp))
  (:action switch-on
    :parameters (?l - lamp)
    :precondition (and (not (on ?l)) (wired ?l))
    :effect (on ?l))
  (:action switch-off
    :parameters (?l - lamp ?r - room)
    :precondition (or (in ?l ?r) (on ?l))
    :effect (not (on ?l)))
  (:action fix
    :parameters (?l - lamp ?r - room)
    :precondition (and (wired ?l) (or (in ?l ?r) (on ?l)))
    :effect (on ?l)))
)";

// The goal text is spliced in after (:goal and the trailing "))" closes both the goal and the
// problem, so the argument must be one balanced formula. Initially both lamps are wired, only l1
// is in r1 and no lamp is on.
std::string problem(const char* goal) {
  return std::string(R"(
(define (problem two) (:domain lamps)
  (:objects l1 l2 - lamp r1 - room)
  (:init (wired l1) (wired l2) (in l1 r1))
  (:goal )") + goal + "))\n";
}

// Each call writes both files into its own temporary directory and runs there. The number after
// -info picks which dump the run prints, e.g. 107 for the normalized formulas and 109 for the
// split.
TavRun run_at(int level, const char* goal) {
  TempDir dir;
  std::string d = dir.write("domain.pddl", kDomain);
  std::string p = dir.write("problem.pddl", problem(goal));
  return run_tav({"-o", d, "-f", p, "-speed", "-info", std::to_string(level)}, dir.path);
}

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// These stages read the integer encoding; without it in the build there is
// nothing to check.
bool encoding_wired() {
  // Static, so the probe run happens once per test binary and every later test reuses its answer.
  // The encoding counts as present when the level 103 dump holds a constant table.
  static const bool wired = has(run_at(103, "(on l1)").out, "\nconstant table:");
  return wired;
}

TEST(NormalFormsEndToEnd, QuantifiedGoalExpandsLastMemberFirst) {
  if (!encoding_wired()) GTEST_SKIP() << "integer encoding not in this build";
  // The front end lists the lamps as L2, L1: the copy for L1 comes first.
  TavRun r = run_at(107, "(forall (?l - lamp) (on ?l))");
  EXPECT_TRUE(has(r.out, "\n\ndomain with normalized PL1 formula:\n\noperators are:")) << r.out;
  // The conjunction is printed one member per line, with later members prefixed by AND, so this
  // string fixes both the order and the number of copies.
  EXPECT_TRUE(has(r.out, "\n\ngoal is:\nA(  ON(L1)\nAND ON(L2)\n)\n")) << r.out;
}

TEST(NormalFormsEndToEnd, NegatedPreconditionUsesComplementPredicate) {
  if (!encoding_wired()) GTEST_SKIP() << "integer encoding not in this build";
  TavRun r = run_at(108, "(on l1)");
  // At level 108 the negated (on ?l) of switch-on is shown as the new atom NOT-ON over x0.
  EXPECT_TRUE(has(r.out, "NOT-ON(x0) - translation NOT")) << r.out;
  // ON has no initial instance, so its list is empty, while NOT-ON starts true for both lamps,
  // listed L2 before L1.
  EXPECT_TRUE(has(r.out, "\n\nON:\n\nNOT-ON:\nNOT-ON(L2)\nNOT-ON(L1)")) << r.out;
  // No action changes wired, so it is marked static.
  EXPECT_TRUE(has(r.out, "\n\nWIRED: ---  STATIC")) << r.out;
}

TEST(NormalFormsEndToEnd, EasyAndHardClassification) {
  if (!encoding_wired()) GTEST_SKIP() << "integer encoding not in this build";
  TavRun r = run_at(109, "(on l1)");
  size_t easy = r.out.find("\nEASY:\n");
  size_t hard = r.out.find("\n\n\nHARD:\n");
  ASSERT_NE(easy, std::string::npos) << r.out;
  ASSERT_NE(hard, std::string::npos);
  // Each part runs from its own header to the next one. If "DP splitted" is missing, find gives
  // npos and the count passed to substr is so large that the hard part runs to the end of the
  // output.
  std::string easy_part = r.out.substr(easy, hard - easy);
  std::string hard_part = r.out.substr(hard, r.out.find("DP splitted") - hard);
  EXPECT_TRUE(has(easy_part, "Operator SWITCH-ON, normalized form"));
  // Two disjuncts, two records.
  size_t first = easy_part.find("Operator SWITCH-OFF, normalized form");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(easy_part.find("Operator SWITCH-OFF, normalized form", first + 1), std::string::npos);
  EXPECT_FALSE(has(easy_part, "Operator FIX"));
  EXPECT_TRUE(has(hard_part, "Operator FIX, translated form"));
}

// An operator whose condition holds a numeric comparison goes through every
// dump of the encoded and normalised formulas: the comparison is printed in
// its parsed form, and the run goes on to its plan.
TEST(NormalFormsEndToEnd, NumericComparisonInEveryFormulaDump) {
  // g joins a disjunction with the comparison (> (cnt) 0) and has a quantified effect. With cnt
  // starting at 2, st l2 true and p reachable through sp, g can fire, so a plan for (r l1) and (h
  // o2 l2) exists.
  TempDir dir;
  const std::string d = dir.write("domain.pddl", R"((define (domain hard) (:requirements :typing :adl)
 (:types loc obj - object)
 (:predicates (at ?l - loc) (p) (q) (r ?l - loc) (st ?l - loc) (h ?o - obj ?l - loc))
 (:action h :parameters (?x - loc ?u - obj) :precondition (and (at ?x) (or (p) (q))) :effect (r ?x))
 (:action g :parameters (?x - loc) :precondition (and (st ?x) (or (p) (q)) (> (cnt) 0))
   :effect (forall (?o - obj) (h ?o ?x)))
 (:action sp :parameters () :precondition (at l1) :effect (p))
 (:action sq :parameters () :precondition (at l2) :effect (q))
 (:action mv :parameters (?a ?b - loc) :precondition (at ?a) :effect (and (at ?b) (not (at ?a))))
 (:functions (cnt))))");
  const std::string p = dir.write("problem.pddl", R"((define (problem ph) (:domain hard)
 (:objects l1 l2 l3 - loc o1 o2 o3 - obj) (:init (at l1) (st l2) (= (cnt) 2)) (:goal (and (r l1) (h o2 l2)))))");
  // One full run per dump level with a fixed seed; SCOPED_TRACE tags each failure with the level
  // it came from.
  for (const char* level : {"104", "107", "108", "109", "115"}) {
    SCOPED_TRACE(level);
    TavRun r = run_tav({"-o", d, "-f", p, "-speed", "-seed", "1", "-info", level}, dir.path);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(has(r.out, "Wrong Node specifier")) << r.out;
    // The comparison is expected in its parsed tree form, with cnt as a function head.
    EXPECT_TRUE(has(r.out, "BIN_COMP(> (FN_HEAD ( CNT)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "\nSolution found:")) << r.out;
  }
}

TEST(NormalFormsEndToEnd, GoalFalseAfterSimplification) {
  if (!encoding_wired()) GTEST_SKIP() << "integer encoding not in this build";
  // (in l2 r1) is false initially and no action changes in, so the goal is false after
  // simplification and the run stops with status 1, even at level 1.
  TavRun r = run_at(1, "(and (on l1) (in l2 r1))");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r.out, "\nwq: goal can be simplified to FALSE. No plan will solve it\n\n")) << r.out;
}

}  // namespace

namespace {

// Every benchmark pair passes normalisation, negative conditions and the
// split: the split dump is printed and no internal stop is met.
constexpr int kShards = 4;
// Each instance handles one of the kShards shares of the benchmark pairs, chosen by its parameter.
class BenchmarkSplit : public ::testing::TestWithParam<int> {};

TEST_P(BenchmarkSplit, EveryPairIsSplit) {
  std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  if (!encoding_wired()) GTEST_SKIP() << "integer encoding not in this build";
  int done = 0;
  for (const BenchPair& pair : benchmark_pairs(GetParam(), kShards)) {
    const std::string& problem = pair.problem;
    TempDir dir;
    dir.copy_in(bench + "/" + pair.domain, "domain.pddl");
    dir.copy_in(bench + "/" + problem, "problem.pddl");
    // Relative file names work because the run starts in the temporary directory.
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info", "109"}, dir.path);
    // A status of 128 or more fails the pair; any lower exit status, a refusal included, passes
    // this check.
    EXPECT_LT(r.status, 128) << problem << r.err;
    // Domains with conditional effects are refused before grounding.
    if (has(r.err, "Conditional effects not supported")) continue;
    // Only the first 2000 characters of output are attached to a failure, to keep reports short.
    EXPECT_TRUE(has(r.out, "\n\nsplitted operators are:\n\nEASY:\n")) << problem << r.out.substr(0, 2000);
    // Both texts are printed by internal stops, e.g. dnf on a quantified formula prints "debug
    // me".
    EXPECT_FALSE(has(r.out, "debug me")) << problem;
    EXPECT_FALSE(has(r.out, "won't get here")) << problem;
    done++;
  }
  // At least one pair in the shard must reach the split rather than be refused.
  EXPECT_GT(done, 0);
}

// Four instances with parameters 0 to 3, so together they cover all shares.
INSTANTIATE_TEST_SUITE_P(Shards, BenchmarkSplit, ::testing::Range(0, kShards));

}  // namespace
