/*
 * Process and file helpers for the end-to-end tests. run_captured forks a child whose output goes
 * to files, and run_tav and run_plancheck exec the built programs inside it. check_plan and
 * expect_valid_plan pass a plan through the checker with the shared tolerance. TempDir gives each
 * run its own directory, and the corpus and fixture helpers copy input into one, returning false
 * when the input is absent so tests can skip.
 */
#include "support/run_tav.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  // Binary mode keeps line endings unchanged; a file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool file_exists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> plan_files(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".SOL") names.push_back(e.path().filename().string());
  // directory_iterator gives no set order, so sorting makes the list lexicographic and runs
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string text_between(const std::string& s, const std::string& open, const std::string& close) {
  const size_t a = s.find(open);
  if (a == std::string::npos) return "<missing " + open + ">";
  // The close is searched for only after the open: for s = "a[x]y", open "[" and close "]" give a
  // = 1, b = 3 and the result "x".
  const size_t b = s.find(close, a + open.size());
  return s.substr(a + open.size(), b == std::string::npos ? std::string::npos : b - a - open.size());
}

std::string example_text(const std::string& name) { return read_file(source_dir() + "/examples/" + name); }

TavRun run_captured(const std::function<void()>& child) {
  TempDir io;
  std::string out_path = io.path + "/stdout", err_path = io.path + "/stderr";
  // Nothing buffered here may reach the child's files.
  fflush(stdout);
  fflush(stderr);
  TavRun r;
  pid_t pid = fork();
  if (pid == 0) {
    // The files are opened in the child after fork and moved onto descriptors 1 and 2, so only the
    // child's output lands in them; status 126 reports that they could not be created.
    int o = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) _exit(126);
    dup2(o, 1);
    dup2(e, 2);
    child();
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  // A normal exit gives its code and a signal gives 128 plus its number, e.g. 139 for SIGSEGV
  // (11); any other outcome leaves the default -1.
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  else if (WIFSIGNALED(st)) r.status = 128 + WTERMSIG(st);
  // Read after waitpid, once the child has ended, and before io's destructor removes the files.
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  return r;
}

TavRun run_tav(const std::vector<std::string>& args, const std::string& cwd) {
  return run_captured([&] {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // The exec'd program inherits this, so its number formatting does not depend on the tester's
    // locale.
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    static char name[] = "tav";
    argv.push_back(name);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // If execv fails, the lambda returns and run_captured ends the child with status 127.
    execv(TAV_BINARY, argv.data());
  });
}

TavRun run_plancheck(const std::vector<std::string>& args, const std::string& cwd) {
  return run_captured([&] {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", "C", 1);
    std::vector<char*> argv;
    static char name[] = "plancheck";
    argv.push_back(name);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(PLANCHECK_BINARY, argv.data());
  });
}

TavRun check_plan(const std::string& dir, const std::string& plan, const std::string& domain,
                  const std::string& problem) {
  return run_plancheck({"-t", kPlanTolerance, domain, problem, plan}, dir);
}

void expect_valid_plan(const std::string& dir, const std::string& plan, const std::string& domain,
                       const std::string& problem) {
  // ASSERT returns only from this helper, so an absent plan skips the check while the calling test
  // goes on.
  ASSERT_TRUE(file_exists(dir + "/" + plan)) << plan;
  TavRun c = check_plan(dir, plan, domain, problem);
  EXPECT_EQ(c.status, 0) << plan << ":\n" << c.out << c.err << "\n" << read_file(dir + "/" + plan);
}

bool copy_corpus_pair(const TempDir& dir, const std::string& family, const std::string& instance) {
  const std::string root = benchmarks_dir();
  // Only the instance is tested before copying; copy_file throws when the family's domain.pddl is
  // absent.
  if (root.empty() || !file_exists(root + "/" + family + "/" + instance)) return false;
  dir.copy_in(root + "/" + family + "/domain.pddl", "domain.pddl");
  dir.copy_in(root + "/" + family + "/" + instance, "problem.pddl");
  return true;
}

std::string fixtures_dir() { return source_dir() + "/../shared/fixtures/"; }

bool copy_fixture(const TempDir& dir, const std::string& name, const std::vector<std::string>& files) {
  const std::string from = fixtures_dir() + name + "/";
  // Only the first file's presence is tested, and an empty list returns false.
  if (files.empty() || !file_exists(from + files[0])) return false;
  for (const std::string& f : files) dir.copy_in(from + f, f);
  return true;
}

std::vector<std::string> plan_body_lines(const std::string& plan) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < plan.size()) {
    size_t end = plan.find('\n', at);
    if (end == std::string::npos) end = plan.size();
    const std::string line = plan.substr(at, end - at);
    // Blank lines and lines starting with ';' are dropped; a text without a final newline still
    // yields its last line, because end is then plan.size().
    if (!line.empty() && line[0] != ';') lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "tav-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // mkdtemp replaces the six X's in place and creates the directory; on failure path stays empty
  // and the destructor removes nothing.
  char* p = mkdtemp(buf.data());
  path = p ? p : "";
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  if (!path.empty()) fs::remove_all(path, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
  std::string p = path + "/" + name;
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

std::string TempDir::copy_in(const std::string& src, const std::string& name) const {
  std::string p = path + "/" + name;
  fs::copy_file(src, p, fs::copy_options::overwrite_existing);
  return p;
}

std::string source_dir() { return TAV_SOURCE_DIR; }

std::string benchmarks_dir() {
  // TAV_BENCHMARKS names the corpus for a source tree without ../shared.
  const char* env = getenv("TAV_BENCHMARKS");
  // An unset or empty TAV_BENCHMARKS falls back to ../shared/benchmarks beside the source; either
  // folder counts only when it holds instances.tsv.
  std::string d = env != nullptr && *env != '\0' ? std::string(env) : source_dir() + "/../shared/benchmarks";
  return fs::exists(d + "/instances.tsv") ? d : "";
}

std::vector<BenchPair> benchmark_pairs(int shard, int shards) {
  std::vector<BenchPair> all;
  std::string root = benchmarks_dir();
  if (root.empty()) return all;
  const char* env = getenv("TAV_BENCH_ALL");
  bool every = env != nullptr && std::string(env) == "1";
  std::ifstream list(root + "/instances.tsv");
  std::string line;
  std::map<std::string, int> per_family;
  while (std::getline(list, line)) {
    // Drops a carriage return so that lines ending in CRLF split the same way.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t t1 = line.find('\t');
    size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
    // Lines with fewer than two tabs, blank ones among them, are skipped.
    if (t2 == std::string::npos) continue;
    // For a line "f\td.pddl\tp.pddl" the fields are family f, domain d.pddl and problem p.pddl;
    // the third field runs to the end of the line.
    BenchPair p{line.substr(0, t1), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)};
    // The post-increment counts every line of a family, so its first two lines in the list are
    // kept and later ones skipped, unless every is set.
    if (!every && per_family[p.family]++ >= 2) continue;
    all.push_back(p);
  }
  std::vector<BenchPair> mine;
  for (size_t i = 0; i < all.size(); i++)
    if (shards <= 1 || (int)(i % shards) == shard) mine.push_back(all[i]);
  return mine;
}
