// Preprocessing run as the planner runs it, in a child process, for tests
// that read the ground model it leaves.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/run_tav.h"

// Runs "tav -o DOMAIN -f PROBLEM -speed OPTIONS" up to the end of
// preprocessing in a forked process (inside directory `dir` unless it is
// empty), then `after` when given, and returns the status and what the
// child printed; the child ends with status 0 after `after`.
TavRun run_preprocessing(const std::string& dir, const std::string& domain, const std::string& problem,
                         const std::vector<std::string>& options, const std::function<void()>& after = {});
