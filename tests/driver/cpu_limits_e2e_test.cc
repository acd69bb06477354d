// The CPU limit ("-cputime") holds in every phase of a run: each run below
// stops within half a second (or a tenth of the limit) of it, with the
// message and the status of the phase it is in.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct MeasuredRun {
  TavRun run;
  double cpu_seconds = 0;  // user + system time of the run
  long max_rss_kb = 0;     // its largest resident size
};

double seconds(const timeval& t) { return (double)t.tv_sec + (double)t.tv_usec / 1e6; }

// Runs tav in `dir` and takes the run's own resource usage when it ends; a
// run that ignores its limit is killed by the process CPU limit of
// `rlimit_seconds` instead of hanging the test.
MeasuredRun run_measured(const std::string& dir, const std::vector<std::string>& options, int rlimit_seconds) {
  TempDir io;
  const std::string out_path = io.path + "/stdout", err_path = io.path + "/stderr";
  std::vector<std::string> args = {"-o", "domain.pddl", "-f", "problem.pddl"};
  args.insert(args.end(), options.begin(), options.end());
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || chdir(dir.c_str()) != 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    setenv("LC_ALL", "C", 1);
    struct rlimit cpu = {(rlim_t)rlimit_seconds, (rlim_t)rlimit_seconds};
    setrlimit(RLIMIT_CPU, &cpu);
    static char name[] = "tav";
    std::vector<char*> argv = {name};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(TAV_BINARY, argv.data());
    _exit(127);
  }
  MeasuredRun m;
  int st = 0;
  rusage usage{};
  wait4(pid, &st, 0, &usage);
  if (WIFEXITED(st)) m.run.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st)) m.run.status = 128 + WTERMSIG(st);
  m.run.out = read_file(out_path);
  m.run.err = read_file(err_path);
  m.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  m.max_rss_kb = usage.ru_maxrss;
  return m;
}

// The CPU time a run with limit `limit` may take: the limit and half a
// second, or a tenth of the limit when that is more. The sanitizer build
// runs several times slower between two readings of the clock and at the
// exit, so it gets three times the margin.
double cpu_bound(double limit) { return limit + std::max(0.5, 0.1 * limit) * (kSanitized ? 3 : 1); }

std::string tail(const std::string& s) { return s.substr(s.size() > 1500 ? s.size() - 1500 : 0); }

// A run stopped by "-cputime" before or during the best-first search.
void expect_stopped_with_error(const MeasuredRun& m, double limit) {
  EXPECT_EQ(m.run.status, 1) << tail(m.run.out) << m.run.err;
  EXPECT_NE(m.run.out.find("\nError: max cpu-time reached\n"), std::string::npos) << tail(m.run.out);
  EXPECT_LE(m.cpu_seconds, cpu_bound(limit));
}

// A walk along a chain of places, beside flags that actions without
// conditions raise: the action graph gets one level per place before the
// search starts, each with a node for every fact (hundreds of megabytes,
// seconds of CPU). The fixture is a chain of 2,501 places; the problem
// written here has 600 places (1200 for the sanitizer build) and 19,600
// flags, and its levels start early enough for the sanitizer build too.
std::string wide_chain_problem(int places, int flags) {
  std::string s = "(define (problem wide) (:domain wide) (:objects";
  for (int i = 0; i <= places; i++) s += " l" + std::to_string(i);
  s += " - place";
  for (int i = 0; i < flags; i++) s += " f" + std::to_string(i);
  s += " - flag)\n (:init (at l0)";
  for (int i = 0; i < places; i++) s += " (next l" + std::to_string(i) + " l" + std::to_string(i + 1) + ")";
  s += ")\n (:goal (and (at l" + std::to_string(places) + ") (up f0 f1))))\n";
  return s;
}

TEST(CpuLimits, FirstLevelsOfTheActionGraphStopAtTheLimit) {
  {
    // The sanitizer build needs the longer chain: on an idle machine it
    // makes the 600 levels within the limit and reaches the local search.
    const int places = kSanitized ? 1200 : 600;
    SCOPED_TRACE(std::to_string(places) + " places, 140 x 140 flags");
    TempDir dir;
    dir.write("domain.pddl", R"(
(define (domain wide) (:requirements :strips :typing)
  (:types place flag)
  (:predicates (at ?l - place) (next ?a ?b - place) (up ?f ?g - flag))
  (:action move :parameters (?a ?b - place)
    :precondition (and (at ?a) (next ?a ?b))
    :effect (and (not (at ?a)) (at ?b)))
  (:action raise :parameters (?f ?g - flag) :effect (up ?f ?g)))
)");
    dir.write("problem.pddl", wide_chain_problem(places, 140));
    // The sanitizer build reaches the levels after about three seconds (more
    // on a loaded machine), and makes them for several more.
    const double limit = kSanitized ? 3.5 : 1;
    const MeasuredRun m = run_measured(dir.path, {"-speed", "-cputime", kSanitized ? "3.5" : "1"}, 60);
    expect_stopped_with_error(m, limit);
    // The run stops before the search, wherever the limit falls.
    EXPECT_EQ(m.run.out.find("Preprocessing total time"), std::string::npos) << tail(m.run.out);
  }
  TempDir dir;
  if (!copy_fixture(dir, "cpu-limit-first-levels")) GTEST_SKIP() << "no ../shared/fixtures";
  SCOPED_TRACE("2,501 places");
  const MeasuredRun m = run_measured(dir.path, {"-speed", "-cputime", "1"}, 60);
  expect_stopped_with_error(m, 1);
}

// One action over every pair of 3,000 locations: nine million templates and
// actions, gigabytes of grounding records, no clock read between two
// phases for seconds. The limit stops the grounding early, which bounds its
// memory too.
TEST(CpuLimits, GroundingStopsAtTheLimit) {
  TempDir dir;
  if (!copy_fixture(dir, "grounding-3000-locations")) GTEST_SKIP() << "no ../shared/fixtures";
  const MeasuredRun m = run_measured(dir.path, {"-speed", "-cputime", "0.1"}, 60);
  expect_stopped_with_error(m, 0.1);
  // The templates alone take a gigabyte.
  EXPECT_LT(m.max_rss_kb, 600L * 1024);
}

// A numeric temporal problem of 40 locations, 20 vehicles and 40 packages:
// grounding is quick, but the numeric model, the mutex relations and the
// reachability fixpoint from the initial state take seconds.
std::string haul_domain() {
  return R"(
(define (domain haul)
  (:requirements :typing :durative-actions :numeric-fluents)
  (:types place truck crate)
  (:predicates (road ?a ?b - place) (at ?t - truck ?p - place) (lies ?c - crate ?p - place)
               (in ?c - crate ?t - truck) (free ?t - truck))
  (:functions (room ?t - truck) (fuel ?t - truck) (need ?a ?b - place) (dist ?a ?b - place))
  (:durative-action drive :parameters (?t - truck ?a ?b - place)
    :duration (= ?duration (dist ?a ?b))
    :condition (and (at start (at ?t ?a)) (at start (road ?a ?b)) (at start (>= (fuel ?t) (need ?a ?b))))
    :effect (and (at start (not (at ?t ?a))) (at end (at ?t ?b)) (at start (decrease (fuel ?t) (need ?a ?b)))))
  (:durative-action load :parameters (?t - truck ?p - place ?c - crate)
    :duration (= ?duration 1)
    :condition (and (at start (at ?t ?p)) (over all (at ?t ?p)) (at start (lies ?c ?p))
                    (at start (>= (room ?t) 1)) (at start (free ?t)))
    :effect (and (at start (not (lies ?c ?p))) (at end (in ?c ?t)) (at start (decrease (room ?t) 1))
                 (at start (not (free ?t))) (at end (free ?t))))
  (:durative-action unload :parameters (?t - truck ?p - place ?c - crate)
    :duration (= ?duration 1)
    :condition (and (at start (at ?t ?p)) (over all (at ?t ?p)) (at start (in ?c ?t)) (at start (free ?t)))
    :effect (and (at start (not (in ?c ?t))) (at end (lies ?c ?p)) (at end (increase (room ?t) 1))
                 (at start (not (free ?t))) (at end (free ?t)))))
)";
}

std::string haul_problem(int places, int trucks, int crates) {
  std::string s = "(define (problem haul-big) (:domain haul) (:objects";
  for (int i = 0; i < places; i++) s += " p" + std::to_string(i);
  s += " - place";
  for (int i = 0; i < trucks; i++) s += " t" + std::to_string(i);
  s += " - truck";
  for (int i = 0; i < crates; i++) s += " c" + std::to_string(i);
  s += " - crate)\n (:init\n";
  for (int a = 0; a < places; a++) {
    for (int b = 0; b < places; b++) {
      if (a == b) continue;
      const std::string ab = " p" + std::to_string(a) + " p" + std::to_string(b);
      s += "  (road" + ab + ") (= (dist" + ab + ") " + std::to_string(1 + (a * 7 + b * 3) % 29) + ") (= (need" + ab +
           ") " + std::to_string(1 + (a * 5 + b) % 19) + ")\n";
    }
  }
  for (int t = 0; t < trucks; t++) {
    const std::string n = "t" + std::to_string(t);
    s += "  (at " + n + " p" + std::to_string(t * 7 % places) + ") (free " + n + ") (= (room " + n + ") 4) (= (fuel " +
         n + ") 1000)\n";
  }
  for (int c = 0; c < crates; c++) s += "  (lies c" + std::to_string(c) + " p" + std::to_string(c * 3 % places) + ")\n";
  s += " )\n (:goal (and";
  for (int c = 0; c < crates; c++) s += " (lies c" + std::to_string(c) + " p" + std::to_string((c * 11 + 5) % places) + ")";
  s += "))\n (:metric minimize (total-time)))\n";
  return s;
}

TEST(CpuLimits, AnalysisOfTheGroundModelStopsAtTheLimit) {
  TempDir dir;
  dir.write("domain.pddl", haul_domain());
  dir.write("problem.pddl", haul_problem(40, 20, 40));
  const MeasuredRun m = run_measured(dir.path, {"-speed", "-cputime", "1"}, 60);
  expect_stopped_with_error(m, 1);
  EXPECT_EQ(m.run.out.find("Preprocessing total time"), std::string::npos) << "stopped in the preprocessing";
}

// One state of this problem takes a long evaluation and has many
// successors: a clock read every few states comes seconds too late. The
// best-first search runs from the start or after the local search gave up
// at its own limit.
TEST(CpuLimits, BestFirstSearchStopsAtTheLimit) {
  TempDir dir;
  if (!copy_fixture(dir, "child-snack-sequential-satisficing-15")) GTEST_SKIP() << "no ../shared/fixtures";
  const struct {
    std::vector<std::string> options;
    double limit;
  } cases[] = {
      // The limits leave the preprocessing (half a second in the sanitizer
      // build, more on a loaded machine) well behind: the best-first search
      // is what meets them, and it needs far longer for a plan.
      {{"-speed", "-onlybestfirst", "-cputime", "3"}, 3},
      // At this seed the local search needs seconds for its first plan, so
      // the run reaches the best-first search.
      {{"-speed", "-seed", "3", "-cputime", "4", "-cputime_localsearch", "1.5"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options[1] + " " + c.options.back());
    const MeasuredRun m = run_measured(dir.path, c.options, 30);
    expect_stopped_with_error(m, c.limit);
    EXPECT_NE(m.run.out.find("Switching to Best-first Search"), std::string::npos) << tail(m.run.out);
  }
}

// A chain of places, each step counted at the place it reaches; the goals
// need the last place and a visit to every seventh one. The input plan (all
// the steps) is a plan at once, which "-quality" holds in memory, and every
// later step of the local search works on a plan of hundreds of actions
// with their numeric values (a restart move removes many of them): steps of
// most of a second. At the limit the held plan is written, with status 0.
void write_chain(const TempDir& dir, int n) {
  dir.write("domain.pddl", R"(
(define (domain chain)
  (:requirements :typing :fluents)
  (:types node)
  (:predicates (at ?n - node) (link ?a ?b - node))
  (:functions (visits ?n - node) (steps))
  (:action step :parameters (?a ?b - node)
    :precondition (and (at ?a) (link ?a ?b))
    :effect (and (not (at ?a)) (at ?b) (increase (visits ?b) 1) (increase (steps) 1))))
)");
  std::string problem = "(define (problem chain-1) (:domain chain) (:objects";
  for (int i = 0; i <= n; i++) problem += " n" + std::to_string(i);
  problem += " - node)\n (:init (at n0) (= (steps) 0)";
  for (int i = 0; i < n; i++) problem += " (link n" + std::to_string(i) + " n" + std::to_string(i + 1) + ")";
  for (int i = 0; i <= n; i++) problem += " (= (visits n" + std::to_string(i) + ") 0)";
  problem += ")\n (:goal (and (at n" + std::to_string(n) + ")";
  for (int i = 1; i <= n; i += 7) problem += " (>= (visits n" + std::to_string(i) + ") 1)";
  problem += "))\n (:metric minimize (steps)))\n";
  dir.write("problem.pddl", problem);
  std::string plan;
  for (int i = 0; i < n; i++)
    plan += std::to_string(i) + ": (STEP N" + std::to_string(i) + " N" + std::to_string(i + 1) + ") [1]\n";
  dir.write("plan.txt", plan);
}

TEST(CpuLimits, QualityModeWritesItsPlanAtTheLimit) {
  TempDir dir;
  // The sanitizer build is slower: a shorter chain gives it steps as long.
  write_chain(dir, kSanitized ? 300 : 800);
  const MeasuredRun m = run_measured(dir.path, {"-quality", "-input_plan", "plan.txt", "-seed", "1", "-cputime", "1"}, 60);
  EXPECT_EQ(m.run.status, 0) << tail(m.run.out) << m.run.err;
  EXPECT_LE(m.cpu_seconds, cpu_bound(1));
  EXPECT_NE(m.run.out.find("\nSolution found:"), std::string::npos) << tail(m.run.out);
  EXPECT_NE(m.run.out.find("In order to find better solutions, please use option -n."), std::string::npos);
  expect_valid_plan(dir.path, "plan_problem.pddl_1.SOL");
}

// "-reschedule_input_plan" on a 785-action plan: with a limit that falls
// while the plan is scheduled or written, the run either writes the plan or
// ends with the limit's error and no plan file; it never ends with status 0
// and no plan. The limits are taken between the end of the preprocessing
// and the end of an unlimited run, which differ with the build and the
// machine.
TEST(CpuLimits, RescheduledPlanIsWrittenOrTheRunFails) {
  TempDir dir;
  if (!copy_fixture(dir, "reschedule-cpu-limit", {"domain.pddl", "problem.pddl", "plan.txt"}))
    GTEST_SKIP() << "no ../shared/fixtures";
  const std::string plan = dir.path + "/plan_problem.pddl.SOL";
  const std::vector<std::string> options = {"-speed", "-input_plan", "plan.txt", "-reschedule_input_plan"};
  const MeasuredRun full = run_measured(dir.path, options, 120);
  ASSERT_EQ(full.run.status, 0) << tail(full.run.out) << full.run.err;
  expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
  const std::string pre = text_between(full.run.out, "Preprocessing total time: ", " seconds");
  const double preprocessing = atof(pre.c_str());
  ASSERT_GT(full.cpu_seconds, preprocessing) << pre;
  // The sanitizer build takes seconds for each run: one limit there, in the
  // middle of the rescheduling.
  const std::vector<double> shares = kSanitized ? std::vector<double>{0.5} : std::vector<double>{0.3, 0.6, 0.9};
  for (const double share : shares) {
    const double limit = std::max(0.01, preprocessing + share * (full.cpu_seconds - preprocessing));
    char text[32];
    snprintf(text, sizeof text, "%.2f", limit);
    SCOPED_TRACE(std::string("-cputime ") + text);
    std::remove(plan.c_str());
    std::vector<std::string> limited = options;
    limited.insert(limited.end(), {"-cputime", text});
    const MeasuredRun m = run_measured(dir.path, limited, 120);
    EXPECT_LE(m.cpu_seconds, cpu_bound(limit));
    if (m.run.status == 0) {
      EXPECT_NE(m.run.out.find("\n Reschedule plan\n"), std::string::npos) << tail(m.run.out);
      expect_valid_plan(dir.path, "plan_problem.pddl.SOL");
    } else {
      EXPECT_EQ(m.run.status, 1) << tail(m.run.out) << m.run.err;
      EXPECT_NE(m.run.out.find("\nError: max cpu-time reached\n"), std::string::npos) << tail(m.run.out);
      EXPECT_FALSE(file_exists(plan));
    }
  }
}

}  // namespace
