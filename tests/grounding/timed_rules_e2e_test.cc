// End-to-end checks of the timed-literal windows and the derived-rule count
// on small problems and on the benchmarks.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"
#include "support/shop_domain.h"

namespace {

// The literals of s2 are written out of time order (open at 6, closed at 4, open at 2), and s3 is
// open initially and closed at 9, so the printed windows show how the times are ordered and how an
// open start or end prints as -1.00.
const char* kShopProblem = R"(
(define (problem shopping)
  (:domain shop)
  (:objects s1 s2 s3 - shop)
  (:init (at-shop s1) (at-shop s2) (at-shop s3) (open s3)
         (at 5 (open s1)) (at 9 (not (open s1)))
         (at 6 (open s2)) (at 4 (not (open s2))) (at 2 (open s2))
         (at 9 (not (open s3))))
  (:goal (and (bought s1) (bought s2) (bought s3))))
)";

TEST(TimedLiteralsEndToEnd, WindowsOfEveryTimedFact) {
  TempDir dir;
  dir.write("domain.pddl", kShopDomain);
  dir.write("problem.pddl", kShopProblem);
  // Display level 3 of "-info_search" is what prints each timed fact with its windows, as the
  // quiet run below confirms by their absence.
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-info_search", "3"}, dir.path);
  EXPECT_NE(r.out.find("\n\nTimed fact : (open s1)\nTemporal intervals : [0] : 5.00 - 9.00"), std::string::npos)
      << r.out;
  // Sorted by time, s2 gives the window 2 to 4, then a window from 6 with no closing literal, so
  // its end prints as -1.00.
  EXPECT_NE(r.out.find("\n\nTimed fact : (open s2)\nTemporal intervals : [0] : 2.00 - 4.00[1] : 6.00 - -1.00"),
            std::string::npos);
  // A fact open initially has no opening literal, so its only window starts at -1.00.
  EXPECT_NE(r.out.find("\n\nTimed fact : (open s3)\nTemporal intervals : [0] : -1.00 - 9.00"), std::string::npos);
  // No "Error : count" line appears anywhere in the output.
  EXPECT_EQ(r.out.find("Error : count"), std::string::npos);

  // Without the display level the windows are not printed.
  const TavRun quiet = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed"}, dir.path);
  EXPECT_EQ(quiet.out.find("Timed fact"), std::string::npos);
}

TEST(TimedLiteralsEndToEnd, BenchmarkWindows) {
  const std::string bench = benchmarks_dir();
  // An empty benchmark path means the benchmarks are absent, and the test is skipped rather than
  // failed.
  if (bench.empty()) GTEST_SKIP() << "no benchmarks";
  TempDir dir;
  const std::string d = bench + "/satellite-time-time-windows-strips/";
  dir.copy_in(d + "domain.pddl", "domain.pddl");
  dir.copy_in(d + "instance-1.pddl", "instance-1.pddl");
  const TavRun r = run_tav({"-o", "domain.pddl", "-f", "instance-1.pddl", "-speed", "-info_search", "3"}, dir.path);
  // Only the header of the first window is matched, since its times depend on the benchmark; on
  // failure only the first 3000 characters of output are shown.
  EXPECT_NE(r.out.find("\n\nTimed fact : (visible antenna0 satellite0)\nTemporal intervals : [0] : "),
            std::string::npos)
      << r.out.substr(0, 3000);
  EXPECT_EQ(r.out.find("Error : count"), std::string::npos);
}

TEST(DerivedRulesEndToEnd, RulesAreCounted) {
  const std::string bench = benchmarks_dir();
  if (bench.empty()) GTEST_SKIP() << "no benchmarks";
  TempDir dir;
  const std::string d = bench + "/psr-middle-derived-predicates-strips/";
  dir.copy_in(d + "domain-1.pddl", "domain-1.pddl");
  dir.copy_in(d + "instance-1.pddl", "instance-1.pddl");
  const TavRun r = run_tav({"-o", "domain-1.pddl", "-f", "instance-1.pddl", "-speed"}, dir.path);
  // The match includes the exact padding of the printed line, so any change to the spacing of that
  // line fails this test even when the count is still 463.
  EXPECT_NE(r.out.find("\nNumber of rules               :     463"), std::string::npos) << r.out;
}

}  // namespace
