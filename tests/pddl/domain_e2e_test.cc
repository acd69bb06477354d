// The domain reader seen from the command line: tav -o DOMAIN -f PROBLEM.
#include <gtest/gtest.h>

#include <string>

#include "support/run_tav.h"

namespace {

// The smallest problem for domain d, with empty init and goal, used unless a test passes its own
// text.
const char* const kProblem = "(define (problem p) (:domain d) (:init) (:goal (and)))\n";

// Runs tav on `domain`; skips when this build stops before the domain read.
TavRun run_on_domain(const TempDir& dir, const std::string& domain_path,
                     std::vector<std::string> extra = {},
                     const std::string& problem_text = kProblem) {
  std::string problem = dir.write("problem.pddl", problem_text);
  // The problem is passed by the path dir.write returns, and any extra options follow -speed.
  std::vector<std::string> args = {"-o", domain_path, "-f", problem, "-speed"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_tav(args, dir.path);
}

// A build that never prints the domain-parsing line has not reached the domain reader, so the
// checks after it would test nothing. The macro expands to a bare if and must stand as a whole
// statement.
#define SKIP_UNLESS_DOMAIN_READ(r)                                   \
  if ((r).out.find("Parsing domain file: ") == std::string::npos)    \
  GTEST_SKIP() << "this build stops before reading the domain file"

TEST(DomainEndToEnd, MalformedDomainsReportTheSection) {
  const struct {
    const char* text;
    int line;
    const char* token;
    const char* message;
  } cases[] = {
      {"(define\n(problem d))", 2, "PROBLEM", "domain definition expected"},
      {"(define (domain d)\n(:requirements :strips)\n(:predicates (p)))\n(:action a)", 4, "(",
       "requirements (e.g. ':STRIPS') expected"},
      {"(define (domain d)\n(:types a -))", 2, ")", "type definition expected"},
      {"(define (domain d) (:constants a - ?t))", 1, "?T", "list of constants expected"},
      {"(define (domain d)\n(:action a\n:effect (and (p) (q ?x - t))))", 3, "-",
       "action definition is not correct"},
      {"(define (domain d) (:durative-action a :effect (at start (p)) :duration (< ?duration 2)))",
       1, "<", "action definition is not correct"},
      {"(define (domain d)\n\n(:derived (p ?x) (and (q ?x)) (r)))", 3, "(",
       "derived predicate definition is not correct"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string domain = dir.write("domain.pddl", c.text);
    TavRun r = run_on_domain(dir, domain);
    SKIP_UNLESS_DOMAIN_READ(r);
    EXPECT_EQ(r.status, 1) << c.text;
    std::string tail = "\nsyntax error";
    // Checked first so the unsigned subtraction in substr below cannot wrap on a short output.
    ASSERT_GE(r.out.size(), tail.size()) << c.text;
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << c.text;
    EXPECT_EQ(r.err, "\n" + domain + ": syntax error in line " + std::to_string(c.line) + ", '" +
                         c.token + "':\n" + c.message + "\n")
        << c.text;
  }
}

TEST(DomainEndToEnd, MissingDomainFile) {
  TempDir dir;
  TavRun r = run_on_domain(dir, dir.path + "/absent.pddl");
  SKIP_UNLESS_DOMAIN_READ(r);
  EXPECT_EQ(r.status, 1);
  // The path line is followed by a blank line and then the system's error text for the failed
  // open.
  EXPECT_EQ(r.err, "\n Can't find operator file: " + dir.path +
                       "/absent.pddl\n\n: No such file or directory\n");
}

// The domain name is upper-cased in the defined line, which must appear once at the default
// display level and not at all at -info 0. The problem here has no init or goal, yet no syntax
// error may be reported.
TEST(DomainEndToEnd, DefinedLineFollowsTheDisplayLevel) {
  TempDir dir;
  std::string domain = dir.write("domain.pddl", "(define (domain Dom-1) (:predicates (p)))");
  const std::string problem = "(define (problem p) (:domain dom-1))";
  TavRun r = run_on_domain(dir, domain, {}, problem);
  SKIP_UNLESS_DOMAIN_READ(r);
  EXPECT_NE(r.out.find("\nParsing domain file:  domain 'DOM-1' defined"), std::string::npos)
      << r.out;
  // Searching again past the first defined checks that the line is not printed twice.
  EXPECT_EQ(r.out.find(" domain 'DOM-1' defined", r.out.find("defined") + 1), std::string::npos);
  EXPECT_EQ(r.err.find("syntax error"), std::string::npos);

  TavRun quiet = run_on_domain(dir, domain, {"-info", "0"}, problem);
  EXPECT_EQ(quiet.out.find(" domain '"), std::string::npos) << quiet.out;
}

// ?duration as any operand of an effect's value, at any depth: the
// fixture's (* (rate ?p) ?duration) and other shapes are read, and the
// plans they give hold the values the plan checker computes.
TEST(DomainEndToEnd, DurationStandsForAnyOperand) {
  // The first value is the fixture's own, so the first run checks the unchanged fixture.
  const char* values[] = {"(* (rate ?p) ?duration)", "(* 2 ?duration)", "(- (* 3 ?duration) (rate ?p))",
                          "(/ (+ (rate ?p) ?duration) (- 4 ?duration))"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    TempDir dir;
    if (!copy_fixture(dir, "duration-second-operand")) GTEST_SKIP() << "fixtures absent";
    std::string domain = read_file(dir.path + "/domain.pddl");
    const std::string fixture_value = "(* (rate ?p) ?duration)";
    // The fixture must still hold this expression; otherwise no replacement would happen and every
    // run would repeat the same domain.
    const size_t at = domain.find(fixture_value);
    ASSERT_NE(at, std::string::npos) << domain;
    domain.replace(at, fixture_value.size(), value);
    dir.write("domain.pddl", domain);
    // Runs with a fixed seed and a CPU limit. The run must exit 0 and leave plan_problem.pddl.SOL
    // for the plan checker.
    const TavRun r = run_tav({"-o", "domain.pddl", "-f", "problem.pddl", "-speed", "-seed", "1", "-cputime", "5"},
                             dir.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err.find("syntax error"), std::string::npos) << r.err;
    expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  }
}

}  // namespace
