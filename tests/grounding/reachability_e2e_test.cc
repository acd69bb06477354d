// End-to-end runs through instantiation and the reachability fixpoint,
// checked by the ground actions the dumps list (what plans are made of).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The text from `from` up to, not including, `to` (empty when absent).
std::string between(const std::string& out, const std::string& from, const std::string& to) {
  size_t i = out.find(from);
  if (i == std::string::npos) return "";
  size_t j = out.find(to, i + from.size());
  return out.substr(i, j == std::string::npos ? std::string::npos : j - i);
}

TavRun run_files(const std::string& domain, const std::string& problem, std::vector<std::string> extra) {
  TempDir dir;
  std::string d = dir.write("domain.pddl", domain);
  std::string p = dir.write("problem.pddl", problem);
  std::vector<std::string> args = {"-o", d, "-f", p, "-speed"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_tav(args, dir.path);
}

// The shipped STRIPS example: every door gives one move, every parcel and
// room one pick and one drop; the possibly-true facts are the fluent initial
// facts followed by the relevant facts in the order they were numbered.
TEST(ReachabilityEndToEnd, CourierExampleGroundActions) {
  TempDir dir;
  dir.copy_in(source_dir() + "/examples/strips/domain.pddl", "domain.pddl");
  dir.copy_in(source_dir() + "/examples/strips/problem.pddl", "problem.pddl");
  TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info", "118"}, dir.path);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(between(r.out, "\nreachability analysys", "\n\nthis yields"),
            "\nreachability analysys came up with:\n\npossibly positive facts:\n"
            "AT(BOX HALL)\nAT(LETTER KITCHEN)\nHAND-FREE()\nROBOT-AT(HALL)\n"
            "ROBOT-AT(OFFICE)\nROBOT-AT(KITCHEN)\nHOLDING(LETTER)\nHOLDING(BOX)\n"
            "AT(LETTER HALL)\nAT(LETTER OFFICE)\nAT(BOX KITCHEN)\nAT(BOX OFFICE)\n"
            "HAND-FREE()\nAT(BOX HALL)\nAT(LETTER KITCHEN)\nROBOT-AT(HALL)");
  EXPECT_EQ(between(r.out, "\n\nthis yields these 16", "\n\nthis yields these 0 derived"),
            "\n\nthis yields these 16 action templates:\n"
            "\noperator DROP:\ntemplate: BOX OFFICE\ntemplate: BOX KITCHEN\ntemplate: BOX HALL\n"
            "template: LETTER OFFICE\ntemplate: LETTER KITCHEN\ntemplate: LETTER HALL\n"
            "\noperator PICK:\ntemplate: BOX OFFICE\ntemplate: BOX KITCHEN\ntemplate: LETTER OFFICE\n"
            "template: LETTER HALL\ntemplate: BOX HALL\ntemplate: LETTER KITCHEN\n"
            "\noperator MOVE:\ntemplate: KITCHEN HALL\ntemplate: OFFICE HALL\ntemplate: HALL KITCHEN\n"
            "template: HALL OFFICE\n\n")
      << r.out;
}

const char* kRooms = R"(
(define (domain rooms)
  (:predicates (room ?r) (at-robby ?r) (lit ?r))
  (:action move
    :parameters (?from ?to)
    :precondition (and (room ?from) (room ?to) (at-robby ?from))
    :effect (and (at-robby ?to) (not (at-robby ?from))))
  (:action light
    :parameters (?r)
    :precondition (at-robby ?r)
    :effect (lit ?r)))
)";
const char* kRoomsProblem = R"(
(define (problem two) (:domain rooms)
  (:objects ra rb)
  (:init (room ra) (room rb) (at-robby ra))
  (:goal (lit rb)))
)";

// A move to the room the robot is in breaks the inequality implied by the
// add and the delete of at-robby: it is made only after the first
// convergence, after the ordinary moves, and not at all when suspected
// actions are off. Same rooms never give an ordinary action.
TEST(ReachabilityEndToEnd, SuspectedSelfMovesComeLastOrNotAtAll) {
  TavRun on = run_files(kRooms, kRoomsProblem, {"-info", "118"});
  EXPECT_TRUE(has(on.out,
                  "\n\nthis yields these 6 action templates:\n\noperator LIGHT:\ntemplate: RB\ntemplate: RA\n"
                  "\noperator MOVE:\ntemplate: RB RA\ntemplate: RA RB\ntemplate: RB RB\ntemplate: RA RA\n"))
      << on.out;
  TavRun off = run_files(kRooms, kRoomsProblem, {"-info", "118", "-donot_try_suspected_actions"});
  EXPECT_TRUE(has(off.out,
                  "\n\nthis yields these 4 action templates:\n\noperator LIGHT:\ntemplate: RB\ntemplate: RA\n"
                  "\noperator MOVE:\ntemplate: RB RA\ntemplate: RA RB\n\n"))
      << off.out;
  // The self-moves are suspected templates of their own list.
  TavRun t = run_files(kRooms, kRoomsProblem, {"-info", "114"});
  EXPECT_TRUE(has(t.out, "\n\n********** SUSPECTED ************\ninst: x0 = RA, x1 = RA\ninst: x0 = RB, x1 = RB"))
      << t.out;
}

// A disjunctive precondition makes the operator hard: one template per
// disjunct that the initial state leaves open, printed with its binding,
// ground preconditions and effects; only the reachable one becomes an action.
TEST(ReachabilityEndToEnd, HardTemplatesPrintAndOnlyReachableOnesFire) {
  const char* domain = R"(
(define (domain h)
  (:requirements :adl :typing)
  (:types obj)
  (:predicates (p ?x - obj) (q ?x - obj) (r ?x - obj) (done ?x - obj))
  (:action go
    :parameters (?x - obj)
    :precondition (and (p ?x) (or (q ?x) (r ?x)))
    :effect (done ?x))
  (:action mk :parameters (?x - obj) :precondition (done ?x) :effect (q ?x))
  (:action mr :parameters (?x - obj) :precondition (q ?x) :effect (r ?x)))
)";
  const char* problem = R"(
(define (problem h1) (:domain h)
  (:objects a b c - obj)
  (:init (p a) (p b) (r a) (q c))
  (:goal (done a)))
)";
  TavRun t = run_files(domain, problem, {"-info", "117"});
  // (r a) holds initially and nothing deletes it: GO A needs nothing more.
  EXPECT_TRUE(has(t.out,
                  "\n\npseudo hard domain representation is:\n\n"
                  "\n\n----------------Pseudo Action GO--------------\n\nx0 = A of type OBJ\nPreconds:\n"
                  "\n\nEffects:\n\neffect 0\n\nConditions\n\nAdds\nDONE(A)\n\nDels\n"
                  "\n\n----------------Pseudo Action GO--------------\n\nx0 = B of type OBJ\nPreconds:\nR(B)\n"
                  "\n\nEffects:\n\neffect 0\n\nConditions\n\nAdds\nDONE(B)\n\nDels\n"
                  "\n\n----------------Pseudo Action GO--------------\n\nx0 = B of type OBJ\nPreconds:\nQ(B)\n"))
      << t.out;
  TavRun m = run_files(domain, problem, {"-info", "116"});
  EXPECT_TRUE(has(m.out,
                  "\n\n----------------Operator GO, mixed form--------------\n\nx0 = B of type OBJ\nPreconds:\nR(B)\n"
                  "\n\nEffects:\n\neffect 0, parameters 0\nConditions\n(TRUE)\n\nEffect Literals\nDONE(B)"))
      << m.out;
  TavRun r = run_files(domain, problem, {"-info", "118"});
  EXPECT_TRUE(has(r.out, "\n\nthis yields these 4 action templates:")) << r.out;
  EXPECT_TRUE(has(r.out, "\n\noperator GO:\ntemplate: A\n\n")) << r.out;
}

// Every benchmark pair gets through the fixpoint (or is refused by the
// front end for its conditional effects); the derived-rule family grounds
// its rules.
constexpr int kShards = 4;
class BenchmarkReachability : public ::testing::TestWithParam<int> {};

TEST_P(BenchmarkReachability, EveryPairReachesTheFixpoint) {
  std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "benchmarks absent";
  int done = 0;
  for (const BenchPair& pair : benchmark_pairs(GetParam(), kShards)) {
    const std::string& family = pair.family;
    const std::string& problem = pair.problem;
    TempDir dir;
    dir.copy_in(bench + "/" + pair.domain, "domain.pddl");
    dir.copy_in(bench + "/" + problem, "problem.pddl");
    TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info", "118"}, dir.path);
    EXPECT_LT(r.status, 128) << problem << r.err;
    if (has(r.err, "Conditional effects not supported")) continue;
    std::string actions = between(r.out, "\n\nthis yields these ", " action templates:");
    ASSERT_FALSE(actions.empty()) << problem << r.out.substr(0, 2000) << r.err;
    EXPECT_NE(actions, "\n\nthis yields these 0") << problem;
    if (family.find("derived-predicates") != std::string::npos) {
      EXPECT_FALSE(has(r.out, "\n\nthis yields these 0 derived predicates templates:")) << problem;
    }
    EXPECT_FALSE(has(r.out, "debug me")) << problem;
    EXPECT_FALSE(has(r.out, "increase MAX")) << problem;
    done++;
  }
  EXPECT_GT(done, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, BenchmarkReachability, ::testing::Range(0, kShards));

}  // namespace
