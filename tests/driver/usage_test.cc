// End-to-end runs of the start-up: usage text, option errors, mode check,
// command-line echo, modality line, path limits and pre-processing limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_tav.h"

namespace {

// The exact usage text, compared byte for byte. It ends with a newline followed by a space, so any
// edit to the printed usage must be copied here character for character.
const std::string kUsage =
    "\nTAV-qx-1.4 SETTINGS:\n"
    "\nNECESSARY SETTINGS\n\n"
    "-o <string>              specifies the file of the operators \n\n"
    "-f <string>              specifies the file of (init/goal) facts\n\n"
    "-n <number>              specifies the desired number of solutions;\n"
    "                         alternative options are -speed and -quality\n\n"
    "\nOPTIONAL SETTINGS\n\n"
    "-p <string>              specifies the path for the operator/fact files\n\n"
    "-out <string>            specifies the file name for computed plans\n\n"
    "-noout                   does not save computed plans\n\n"
    "-v off                   switches off verbose mode\n\n"
    "-search_steps <number>   specifies the number of steps of the first\n"
    "                         restart of the local search [default 500]\n\n"
    "-restarts <number>       specifies the max number of the restarts [default 9]\n\n"
    "-repeats <number>        specifies the maximum number of the repeats [default 5]\n\n"
    "-noise <0..1>            specifies the initial noise value of Walkplan [default 0.10]\n\n"
    "-static_noise            set the noise value to a fixed static value\n\n"
    "-seed <number>           sets the seed of the random number generator\n\n"
    "-lowmemory               computes mutex relations between actions at runtime\n\n"
    "-cputime <number>        specifies the maximum CPU-time (in seconds) [default 1800]\n\n"
    "-cputime_localsearch <number>        specifies the maximum CPU-time for \n"
    "                         the local search procedure (in seconds) [default 1200] \n\n"
    "-nobestfirst             switches off best-first search\n\n"
    "-onlybestfirst           immediately runs best-first search\n\n"
    "-timesteps               sets the plan quality metric as #time-steps\n ";

// This prefix starts the output once the arguments have been parsed. A run that stops during
// parsing, such as an unknown option or an option missing its value, prints the usage without it.
const std::string kThreats = "\n\nNUMERIC_THREATS_MODE: 0";
// Runs that reach the search end with status 0 and nothing on standard error.
const std::string kNotAvailable = "";

TEST(Usage, PrintedExactlyWithStatusOne) {
  // No arguments, a lone "?" and "?help" each give only the usage, status 1, and nothing on
  // standard error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"?"}, {"?help"}}) {
    TavRun r = run_tav(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kUsage);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Usage, UnknownOption) {
  // The unknown option is reported as soon as it is met, so the "-o d" after it plays no part in
  // the output.
  TavRun r = run_tav({"-speed", "-bogus", "-o", "d"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "\n Unknown option: -bogus entered\n\n" + kUsage);
}

TEST(Usage, MissingModeOrValue) {
  // The files are given but none of -n, -speed or -quality is, so the run asks for -n after the
  // threats line.
  TavRun r = run_tav({"-o", "d.pddl", "-f", "p.pddl"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kThreats + "\n Please specify the parameter '-n'\n\n" + kUsage);

  // "-n 0" counts as no mode at all and gets the same request.
  r = run_tav({"-n", "0"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kThreats + "\n Please specify the parameter '-n'\n\n" + kUsage);

  // When "-o" is the last argument it has no value. Parsing stops with the bare usage and no
  // threats line.
  r = run_tav({"-speed", "-o"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kUsage);
}

TEST(Usage, TwoModesEndWithStatusZero) {
  // Giving two modes ends the run with a warning and status 0, not 1.
  TavRun r = run_tav({"-o", "d", "-speed", "-n", "2", "-f", "p"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n\nWarning: Option -n, -speed, and -quality are mutually exclusive\n\n");
}

// The shipped STRIPS example, copied into a fresh folder (plan files are
// written next to the problem).
struct Example {
  TempDir dir;
  // The short names d.pddl and p.pddl keep the echoed command line predictable.
  Example() {
    dir.copy_in(source_dir() + "/examples/strips/domain.pddl", "d.pddl");
    dir.copy_in(source_dir() + "/examples/strips/problem.pddl", "p.pddl");
  }
  // The caller's arguments go after "-o d.pddl -f p.pddl". The run happens inside the copy's
  // folder so its plan files stay there.
  TavRun run(std::vector<std::string> args) const {
    std::vector<std::string> all = {"-o", "d.pddl", "-f", "p.pddl"};
    all.insert(all.end(), args.begin(), args.end());
    return run_tav(all, dir.path);
  }
};

bool ends_with(const std::string& s, const std::string& tail) {
  // The size check comes first so the start offset of compare never underflows when the tail is
  // longer than the string.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(StartUp, EchoAndModalityLine) {
  Example ex;
  TavRun r = ex.run({"-speed"});
  EXPECT_EQ(r.status, 0);
  // rfind(x, 0) == 0 is a prefix test: the output must begin with the threats line and then the
  // echo, which ends in three spaces before the blank line.
  EXPECT_EQ(r.out.rfind(kThreats + "\n\n; Command line: tav -o d.pddl -f p.pddl -speed   \n\n", 0), 0u);
  // The grounding statistics follow the mode line.
  EXPECT_NE(r.out.find("\n\nModality: Fast Planner\n\nNumber of actions"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, kNotAvailable);

  // Each run varies the mode, and the modality line expected for it is searched anywhere in the
  // output.
  struct {
    std::vector<std::string> args;
    std::string line;
  } modes[] = {
      {{"-quality", "-v", "off"}, "\n\nModality: Quality Planner\n\n"},
      {{"stray", "-n", "1"}, "\n\nModality: Incremental Planner\n\nNumber of actions"},
  };
  for (auto& m : modes) {
    r = ex.run(m.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(m.line), std::string::npos) << r.out;
    EXPECT_EQ(r.err, kNotAvailable);
  }
}

TEST(StartUp, LongCommandLineIsHeldSafely) {
  std::vector<std::string> args = {"-speed"};
  // Twenty 60-character words follow "tav -speed", about 1230 characters in all, well over what
  // the echo keeps. The run ends with status 1 because no files are given.
  for (int i = 0; i < 20; i++) args.push_back(std::string(60, 'a' + i % 26));
  TavRun r = run_tav(args);
  EXPECT_EQ(r.status, 1);
  std::string head = kThreats + "\n\n; Command line: ";
  ASSERT_EQ(r.out.rfind(head, 0), 0u);
  // The echo ends at the first two spaces followed by a blank line after the header.
  size_t end = r.out.find("  \n\n", head.size());
  ASSERT_NE(end, std::string::npos);
  std::string echoed = r.out.substr(head.size(), end - head.size());
  // The echo is cut to 511 characters but still begins with the first full argument.
  EXPECT_EQ(echoed.size(), 511u);
  EXPECT_EQ(echoed.rfind("tav -speed " + std::string(60, 'a') + " ", 0), 0u);
}

TEST(StartUp, JoinedPathsAreLimited) {
  std::string dir(200, 'd'), name(55, 'n');
  // A 200-character folder and a 55-character name join within the 255 limit. The run gets past
  // the path check and fails only when the domain file is opened.
  TavRun r = run_tav({"-p", dir, "-o", name, "-f", "p", "-speed"});
  EXPECT_EQ(r.status, 1);  // 255 characters fit: the domain reader tries to open it
  EXPECT_EQ(r.err.find("longer than 255"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("Command line"), std::string::npos);

  // One more character makes the joined domain path too long. It is refused before the command
  // line is echoed.
  r = run_tav({"-p", dir, "-o", name + "x", "-f", "p", "-speed"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nTAV: the domain file path is longer than 255 characters\n");
  EXPECT_EQ(r.out.find("Command line"), std::string::npos);

  // The same limit applies to -f and -input_plan when they are joined with -p.
  r = run_tav({"-p", dir, "-f", name + "x", "-speed"});
  EXPECT_EQ(r.err, "\nTAV: the problem file path is longer than 255 characters\n");
  r = run_tav({"-p", dir, "-input_plan", name + "x", "-speed"});
  EXPECT_EQ(r.err, "\nTAV: the input plan path is longer than 255 characters\n");

  // Without -p, a 256-character -o value is refused as a value in its own right, with a different
  // message.
  r = run_tav({"-o", std::string(256, 'o'), "-speed"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nTAV: the value of option -o is longer than 255 characters\n");
}

TEST(StartUp, NumbersRefused) {
  // "inf" reads as a number but is not finite.
  TavRun r = run_tav({"-speed", "-T", "inf"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nTAV: the value 'inf' of option -T is not a finite number\n");
  // This is 2^32 + 1, larger than any 32-bit value.
  r = run_tav({"-speed", "-n", "4294967297"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "\nTAV: the value '4294967297' of option -n is out of range\n");
}

// A negative limit has no meaning: it is refused with the option's range
// (it used to end the run at the first check with a message that the limit
// was reached); a positive plan-length limit never stops preprocessing.
TEST(StartUp, PreprocessingLimits) {
  Example ex;
  const struct {
    const char* option;
    const char* value;
  } refused[] = {{"-L", "-1"}, {"-T", "-1"}, {"-cputime", "-0.5"}};
  // Each refused value stops the run before the modality line, and no limit-reached message may
  // appear.
  for (const auto& c : refused) {
    TavRun r = ex.run({"-speed", c.option, c.value});
    EXPECT_EQ(r.status, 1) << c.option;
    EXPECT_EQ(r.err, std::string("\nTAV: the value '") + c.value + "' of option " + c.option +
                         " is out of range (at least 0)\n");
    EXPECT_EQ(r.out.find("Modality"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("reached"), std::string::npos) << r.out;
  }

  // A positive plan-length limit lets the run finish with status 0.
  TavRun r = ex.run({"-speed", "-L", "1"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, kNotAvailable);
}

}  // namespace
