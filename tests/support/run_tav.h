// Runs the built planner as a child process and captures what it prints.
#pragma once

#include <string>
#include <vector>

struct TavRun {
  int status = -1;       // exit status, or 128 + signal number
  std::string out;       // standard output
  std::string err;       // standard error
};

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

// Root of the source tree, and of ../shared/benchmarks (empty when absent).
std::string source_dir();
std::string benchmarks_dir();
