/*
 * Runs preprocessing inside run_captured's forked child, so the global model it builds and any
 * exit it takes stay out of the test process.
 */
#include "support/preprocessed.h"

#include <unistd.h>

#include <cstdio>

#include "driver/preprocess.h"

TavRun run_preprocessing(const std::string& dir, const std::string& domain, const std::string& problem,
                         const std::vector<std::string>& options, const std::function<void()>& after) {
  return run_captured([&] {
    // Status 3 marks a directory that could not be entered, apart from the 0 of a finished run.
    if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(3);
    std::vector<std::string> args = {"tav", "-o", domain, "-f", problem, "-speed"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Preprocessed pre{};
    preprocess_run((int)args.size(), argv.data(), &pre);
    if (after) after();
    fflush(stdout);
    _exit(0);
  });
}
