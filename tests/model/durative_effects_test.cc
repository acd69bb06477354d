// The timing of durative effects and the names of split parts, read from the
// ground model that preprocessing leaves (run in a child process as the
// planner runs it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "grounding/connectivity.h"
#include "grounding/names.h"
#include "grounding/timed.h"
#include "support/preprocessed.h"
#include "support/run_tav.h"

namespace {

// Preprocesses d.pddl and p.pddl in `dir` and runs `report` on the result;
// returns what the child printed after the marker.
std::string after_preprocessing(const TempDir& dir, const std::function<void()>& report) {
  TavRun r = run_preprocessing(dir.path, "d.pddl", "p.pddl", {}, [&] {
    printf("\n<report>");
    report();
  });
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  size_t at = r.out.find("<report>");
  return at == std::string::npos ? r.out : r.out.substr(at + 8);
}

std::string facts(const int32_t* list, int n) {
  std::string s;
  char buf[NAME_BUF_SIZE];
  for (int i = 0; i < n; i++)
    if (list[i] >= 0) s += print_ft_name_string(list[i], buf);
  return s;
}

// With negative preconditions compiled into NOT- predicates, an at-start
// delete is still found among the deletes: it happens at start, and the
// add of its complement with it.
TEST(DurativeEffects, AtStartDeleteWithComplementStaysAtStart) {
  TempDir dir;
  dir.write("d.pddl",
            "(define (domain neg) (:requirements :durative-actions :negative-preconditions)"
            " (:predicates (p) (q) (r) (s))"
            " (:durative-action a :parameters () :duration (= ?duration 1) :condition (at start (q))"
            "  :effect (and (at start (not (p))) (at end (r))))"
            " (:durative-action b :parameters () :duration (= ?duration 1) :condition (at start (not (p)))"
            "  :effect (at end (s))))");
  dir.write("p.pddl", "(define (problem t) (:domain neg) (:init (p) (q)) (:goal (and (r) (s))))");
  std::string out = after_preprocessing(dir, [] {
    for (int ef = 0; ef < gnum_ef_conn; ef++) {
      const EfConn& e = gef_conn[ef];
      char buf[NAME_BUF_SIZE];
      printf("%s A=%s D=%s", print_op_name_string(ef, buf), facts(e.A, e.num_A).c_str(),
             facts(e.D, e.num_D).c_str());
      if (e.sf != nullptr)
        printf(" A_start=%s D_start=%s", facts(e.sf->A_start, e.sf->num_A_start).c_str(),
               facts(e.sf->D_start, e.sf->num_D_start).c_str());
      printf("\n");
    }
  });
  EXPECT_NE(out.find("(A) A=(r ) D= A_start=(not-p ) D_start=(p )\n"), std::string::npos) << out;
}

// Split parts with suspected actions behind them (the parts sit below the
// action count): at the display level that shows action indices, every part
// prints as the action it was split from.
TEST(DurativeEffects, SplitPartsPrintAsTheirAction) {
  TempDir dir;
  dir.write("d.pddl",
            "(define (domain sp) (:requirements :durative-actions :typing) (:types loc)"
            " (:predicates (at ?l - loc) (busy) (free) (done))"
            " (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration 1)"
            "  :condition (at start (at ?a)) :effect (and (at start (not (at ?a))) (at end (at ?b))))"
            " (:durative-action work :parameters (?a - loc) :duration (= ?duration 2)"
            "  :condition (and (at start (at ?a)) (at start (free)))"
            "  :effect (and (at start (busy)) (at end (not (busy))) (at start (not (free))) (at end (free))))"
            " (:durative-action check :parameters () :duration (= ?duration 1)"
            "  :condition (at start (busy)) :effect (at end (done))))");
  dir.write("p.pddl",
            "(define (problem p) (:domain sp) (:objects l0 l1 l2 l3 - loc)"
            " (:init (at l0) (free)) (:goal (and (done) (at l3))))");
  std::string out = after_preprocessing(dir, [] {
    RvR.info_search = 2;
    RvR.verbose = 1;
    int parts = 0;
    for (int ef = 0; ef < gnum_ef_conn; ef++) {
      const EfConn& e = gef_conn[ef];
      if (e.split_mark != SPLIT_MARK_START && e.split_mark != SPLIT_MARK_END) continue;
      parts++;
      char part[NAME_BUF_SIZE], group[NAME_BUF_SIZE];
      if (strcmp(print_op_name_string(ef, part), print_op_name_string(e.op, group)) != 0)
        printf("part %d: %s, split from %s\n", ef, part, group);
    }
    printf("parts: %d\n", parts);
  });
  EXPECT_EQ(out, "parts: 8\n");
}

// The names of the facts of a list in alphabetical order.
std::string sorted_facts(const int32_t* list, int n) {
  std::vector<std::string> names;
  char buf[NAME_BUF_SIZE];
  for (int i = 0; i < n; i++)
    if (list[i] >= 0) names.push_back(print_ft_name_string(list[i], buf));
  std::sort(names.begin(), names.end());
  std::string s;
  for (const std::string& name : names) s += name;
  return s;
}

// A fact needed at start and again later stays an at-start condition and
// joins the over-all or at-end list as well; one needed only later leaves
// the at-start list. The same holds for a timed fact, whose windows are
// read at each of those times.
TEST(DurativeEffects, AConditionAtStartAndLaterIsKeptAtEachTime) {
  TempDir dir;
  dir.write("d.pddl",
            "(define (domain times) (:requirements :durative-actions :timed-initial-literals)"
            " (:predicates (p) (q) (r) (open) (done))"
            " (:durative-action a :parameters () :duration (= ?duration 1)"
            "  :condition (and (at start (p)) (at end (p)) (over all (q)) (at end (q)) (at start (r)) (over all (r))"
            "                  (at start (open)) (at end (open)))"
            "  :effect (at end (done)))"
            " (:durative-action spoil :parameters () :duration (= ?duration 1) :condition (at start (done))"
            "  :effect (and (at end (not (p))) (at end (not (q))) (at end (not (r))))))");
  dir.write("p.pddl",
            "(define (problem t) (:domain times) (:init (p) (q) (r) (at 2 (open)) (at 4 (not (open))))"
            " (:goal (done)))");
  std::string out = after_preprocessing(dir, [] {
    int a = 0;
    char buf[NAME_BUF_SIZE];
    while (a < gnum_ef_conn && strcmp(print_op_name_string(a, buf), "(A)") != 0) a++;
    if (a == gnum_ef_conn) return;
    const EfConn& e = gef_conn[a];
    printf("start %s", sorted_facts(e.PC, e.num_PC).c_str());
    if (e.sf != nullptr)
      printf(" overall %s end %s", sorted_facts(e.sf->PC_overall, e.sf->num_PC_overall).c_str(),
             sorted_facts(e.sf->PC_end, e.sf->num_PC_end).c_str());
    if (const TimedPreconds* tp = e.timed_preconds; tp != nullptr)
      printf(" timed start %s overall %s end %s", sorted_facts(tp->PC_start, tp->num_PC_start).c_str(),
             sorted_facts(tp->PC_overall, tp->num_PC_overall).c_str(),
             sorted_facts(tp->PC_end, tp->num_PC_end).c_str());
    printf("\n");
  });
  EXPECT_EQ(out, "start (p )(r ) overall (q )(r ) end (p )(q ) timed start (open ) overall  end (open )\n");
}

}  // namespace
