// Runs the built planner as a child process and captures what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TavRun {
  int status = -1;       // exit status, or 128 + signal number
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs `child` in a forked process whose standard output and standard error
// go to temporary files, and returns its status and both texts. `child`
// ends the process itself (_exit or exec); when it returns, the status is
// 127.
TavRun run_captured(const std::function<void()>& child);

// Runs `tav` with `args` (the program name is always "tav") in directory
// `cwd` (the current one when empty), with LC_ALL=C.
TavRun run_tav(const std::vector<std::string>& args, const std::string& cwd = "");

// A fresh temporary directory, removed with everything in it when the
// object goes out of scope.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Writes `text` to `name` inside the directory; returns the full path.
  std::string write(const std::string& name, const std::string& text) const;
  // Copies an existing file into the directory; returns the new path.
  std::string copy_in(const std::string& src, const std::string& name) const;
};

std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// The names of the plan files (".SOL") in directory `dir`, sorted.
std::vector<std::string> plan_files(const std::string& dir);

// The text of `s` after the first `open` up to the next `close` (to the
// end without one); "<missing OPEN>" when `open` is absent.
std::string text_between(const std::string& s, const std::string& open, const std::string& close);

// Text of a file of the shipped examples, e.g. "strips/domain.pddl".
std::string example_text(const std::string& name);

// Runs the plan checker with `args` (the program name is always
// "plancheck") in directory `cwd` (the current one when empty), with
// LC_ALL=C.
TavRun run_plancheck(const std::vector<std::string>& args, const std::string& cwd = "");

// Tolerance the tests give the plan checker: below the planner's separation
// of dependent happenings (0.00025).
constexpr const char* kPlanTolerance = "0.0002";

// Checks `plan` in directory `dir` against `domain` and `problem` of the
// same directory, with kPlanTolerance.
TavRun check_plan(const std::string& dir, const std::string& plan, const std::string& domain = "domain.pddl",
                  const std::string& problem = "problem.pddl");

// Expects `plan` in `dir` to exist and to be accepted by the plan checker;
// a failure shows the checker's verdict and the plan.
void expect_valid_plan(const std::string& dir, const std::string& plan, const std::string& domain = "domain.pddl",
                       const std::string& problem = "problem.pddl");

// Copies the domain of corpus family `family` and its problem `instance`
// into `dir` as domain.pddl and problem.pddl; false (nothing copied) when
// the benchmarks or that problem are absent.
bool copy_corpus_pair(const TempDir& dir, const std::string& family, const std::string& instance);

// Folder of the fault fixtures, ../shared/fixtures, with a trailing "/".
std::string fixtures_dir();

// Copies `files` of fixture `name` into `dir` under the same names; false
// (nothing copied) when the fixture's first file is absent.
bool copy_fixture(const TempDir& dir, const std::string& name,
                  const std::vector<std::string>& files = {"domain.pddl", "problem.pddl"});

// The action lines of a plan file: every line that is neither blank nor a
// comment.
std::vector<std::string> plan_body_lines(const std::string& plan);

// One line of the benchmark list: family and the domain and problem paths
// relative to benchmarks_dir().
struct BenchPair {
  std::string family, domain, problem;
};

// The benchmark pairs the end-to-end sweeps run: the first two problems of
// each family (the smallest ones), or every pair when TAV_BENCH_ALL=1 is set
// in the environment. Empty when the benchmarks are absent. With shards > 1
// only the pairs whose position modulo `shards` is `shard` are returned.
std::vector<BenchPair> benchmark_pairs(int shard = 0, int shards = 1);

// Root of the source tree, and of ../shared/benchmarks (empty when absent).
std::string source_dir();
std::string benchmarks_dir();
