// Option words -> settings fields, defaults, number reading and refusals.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "base/settings.h"
#include "driver/options.h"
#include "plans/output.h"

namespace {

// Resets both records, loads the defaults and reads `args` (program name
// added). Standard output is captured and returned in *out when given.
bool parse(const std::vector<std::string>& args, std::string* out = nullptr) {
  // The records, seed and gpath_sol_file_name are all cleared because each case parses from
  // scratch; seed and the solution path live outside the two records, so clearing RvR and
  // gcmd_line alone would let an earlier case's -seed or -ps leak into the next one.
  RvR = {};
  gcmd_line = {};
  seed = 0;
  gpath_sol_file_name[0] = '\0';
  // Defaults are loaded after the clearing, so any field without a default reads 0, which is the
  // state process_command_line sees in every case.
  initialize_preset_values();
  // "tav" stands in for argv[0], so the option words start at index 1 just as on a real command
  // line.
  std::vector<std::string> words = {"tav"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // data() on a non-const string gives a writable char* into words, which lives until parse
  // returns, so argv stays valid for the whole call.
  for (auto& w : words) argv.push_back(w.data());
  // A null pointer ends argv as it would for main; argc passed below counts only the words, not
  // this terminator.
  argv.push_back(nullptr);
  // Standard output is captured for every call so messages can be compared exactly and do not
  // clutter the test log; the capture is always closed below, even when out is null.
  testing::internal::CaptureStdout();
  // The boolean result is what ResultAndMessages checks; most other tests ignore it and read the
  // fields instead.
  bool ok = process_command_line((int)words.size(), argv.data());
  std::string text = testing::internal::GetCapturedStdout();
  if (out) *out = text;
  return ok;
}

// One table row: the option words to parse, the text of the field expression for the failure
// message, a reader that returns the field after parsing, and the value it must then hold.
struct FieldCase {
  std::vector<std::string> args;
  const char* field;
  // Every field is read as double so ints, int16_t, uint8_t, float and double fields fit one
  // table; the static_asserts at the end pin the real widths this cast hides.
  double (*get)();
  double expected;
};

// F(expr) fills two members at once, the stringized expression and a captureless lambda, which
// converts to the plain function pointer get; the lambda reads the global when called, that is,
// after parse.
#define F(expr) #expr, [] { return (double)(expr); }
// FL rounds a double literal through float so it equals what a float field holds: 0.3 as a float
// is not the double 0.3, and an exact compare would fail without the rounding.
#define FL(x) (double)(float)(x)

// Every option word with the fields it sets.
const FieldCase kOptionCases[] = {
    {{"-info", "122"}, F(gcmd_line.info_level), 122},
    {{"-d", "5"}, F(gcmd_line.info_level), 1},
    {{"-L", "3"}, F(gcmd_line.max_plan_length), 3},
    {{"-T", "2.5"}, F(gcmd_line.max_cpu_time), 2.5},
    {{"-out", "x"}, F(RvR.out_given), 1},
    {{"-timesteps"}, F(RvR.wtime), 1.0},
    {{"-timesteps"}, F(RvR.wcost), 0.0},
    {{"-AdvancedTime", "2"}, F(RvR.advanced_time), 2},
    {{"-wcost", "0.3"}, F(RvR.wcost), FL(0.3)},
    {{"-wtime", "0.7"}, F(RvR.wtime), FL(0.7)},
    {{"-heuristic", "4"}, F(RvR.heuristic), 4},
    {{"-heuristic", "4"}, F(RvR.init_heuristic), 4},
    {{"-num_sol", "4"}, F(RvR.num_solutions_wanted), 4},
    {{"-num_sol", "4"}, F(RvR.modality), 3},
    {{"-n", "7"}, F(RvR.num_solutions_wanted), 7},
    {{"-n", "7"}, F(RvR.modality), 3},
    {{"-speed"}, F(RvR.num_solutions_wanted), 1},
    {{"-speed"}, F(RvR.modality), 1},
    {{"-quality"}, F(RvR.num_solutions_wanted), 1000},
    {{"-quality"}, F(RvR.modality), 2},
    {{"-lowmemory"}, F(RvR.mutex_mode), 1},
    {{"-nomutex"}, F(RvR.mutex_mode), 2},
    {{"-nomutex", "-comp_mutex"}, F(RvR.mutex_mode), 0},
    {{"-total_time_goal"}, F(RvR.total_time_goal), 1},
    {{"-incchoice", "100"}, F(RvR.i_choice), 100},
    {{"-ichoice", "200"}, F(RvR.init_i_choice), 200},
    {{"-i_choice", "26"}, F(RvR.i_choice_given), 1},
    {{"-i_choice", "26"}, F(RvR.init_i_choice), 26},
    {{"-nonuniform_random"}, F(RvR.nonuniform_random), 1},
    {{"-seed", "1234"}, F(seed), 1234},
    {{"-numtry", "10"}, F(RvR.search_steps), 10},
    {{"-num_flips", "11"}, F(RvR.search_steps), 11},
    {{"-search_steps", "12"}, F(RvR.search_steps), 12},
    {{"-numrestart", "1"}, F(RvR.max_restarts), 1},
    {{"-restarts", "2"}, F(RvR.max_restarts), 2},
    {{"-num_tries", "3"}, F(RvR.max_restarts), 3},
    {{"-numrepeats", "4"}, F(RvR.max_repeats), 4},
    {{"-repeats", "6"}, F(RvR.max_repeats), 6},
    {{"-info_search", "3"}, F(RvR.info_search), 3},
    {{"-info_search", "9"}, F(RvR.info_search), 6},
    {{"-info_search", "-1"}, F(RvR.info_search), -1},
    {{"-nobestfirst", "-bestfirst"}, F(RvR.bestfirst), 1},
    {{"-nobestfirst"}, F(RvR.bestfirst), 0},
    {{"-h", "1"}, F(RvR.heuristic), 1},
    {{"-h", "0"}, F(RvR.init_heuristic), 0},
    {{"-h", "2"}, F(RvR.heuristic), 6},
    {{"-adaptfirst"}, F(RvR.heuristic), 6},
    {{"-noout"}, F(RvR.noout), 1},
    {{"-fastadapt"}, F(RvR.noise), 10},
    {{"-nobestfirst", "-onlybestfirst"}, F(RvR.bestfirst), 1},
    {{"-onlybestfirst"}, F(RvR.max_restarts), 0},
    {{"-inst_duplicate_param"}, F(RvR.same_objects), 1},
    {{"-inst_with_contraddicting_objects"}, F(RvR.same_objects), 1},
    {{"-same_objects"}, F(RvR.same_objects), 1},
    {{"-maximize"}, F(RvR.maximize), 1},
    {{"-pop"}, F(RvR.pop), 1},
    {{"-searchcostx1stsol"}, F(RvR.onlysearchcostx1stsol), 0},
    {{"-searchcostx1stsol", "-onlysearchcostx1stsol"}, F(RvR.onlysearchcostx1stsol), 1},
    {{"-validate"}, F(RvR.validate), 1},
    {{"-noise", "0.25"}, F(RvR.noise), 25},
    {{"-noise", "0.123"}, F(RvR.init_noise), 12},
    {{"-noise", "0.123"}, F(RvR.restart_noise), 12},
    {{"-noise", "1"}, F(RvR.noise), 100},
    {{"-noise", "0"}, F(RvR.restart_noise), 0},
    {{"-static_noise"}, F(RvR.static_noise), 1},
    {{"-maxnoise", "80"}, F(RvR.max_noise), 80},
    {{"-advanced_temporal_setting", "3"}, F(RvR.advanced_time), 1},
    {{"-lagrange", "1"}, F(RvR.lagrange), 1},
    {{"-lm_multilevel"}, F(RvR.lm_multilevel), 1},
    {{"-lm_incrprec", "0.002"}, F(RvR.lm_incrprec), FL(0.002)},
    {{"-l_rate+", "0.003"}, F(RvR.lm_incrprec), FL(0.003)},
    {{"-lm_decrprec", "1e-6"}, F(RvR.lm_decrprec), FL(1e-6)},
    {{"-l_rate-", "2e-6"}, F(RvR.lm_decrprec), FL(2e-6)},
    {{"-lm_incrme", "5"}, F(RvR.lm_incrprec), FL(0.001)},
    {{"-lm_decrme", "5"}, F(RvR.lm_decrprec), FL(5e-07)},
    {{"-cputime", "60"}, F(RvR.max_cputime), 60},
    {{"-cputime", "60"}, F(gcmd_line.max_cpu_time), 60},
    {{"-cputime", "60"}, F(RvR.max_cputime_localsearch), 60},
    {{"-cputime_localsearch", "30", "-cputime", "60"}, F(RvR.max_cputime_localsearch), 30},
    {{"-cputime", "60", "-cputime_localsearch", "30"}, F(RvR.max_cputime_localsearch), 30},
    {{"-v", "off"}, F(RvR.verbose), 0},
    {{"-v", "on"}, F(RvR.verbose), 1},
    {{"-v", "OFF"}, F(RvR.verbose), 1},
    {{"-t", "0.01"}, F(RvR.time_tolerance), 0.01},
    {{"-t", "0.01"}, F(RvR.quality_epsilon), 0.005},
    {{"-verifyinit"}, F(RvR.verifyinit), 1},
    {{"-verifyAf"}, F(RvR.verify_af), 1},
    {{"-verifyincchoice"}, F(RvR.verify_inc_choice), 0},
    {{"-criprecond", "4"}, F(RvR.criprecond), 4},
    {{"-relaxed_examination"}, F(RvR.criprecond), 6},
    {{"-evaluation_function", "2"}, F(RvR.evaluation_function), 2},
    {{"-ri_list"}, F(RvR.ri_list), 1},
    {{"-no_action_remotion_negative_numeric_effects"},
     F(RvR.verify_action_remotion_negative_numeric_effects), 0},
    {{"-no_action_remotion_negative_numeric_effects",
      "-verify_action_remotion_negative_numeric_effects"},
     F(RvR.verify_action_remotion_negative_numeric_effects), 1},
    {{"-no_negative_numeric_effects"}, F(RvR.verify_negative_numeric_effects), 0},
    {{"-no_negative_numeric_effects", "-verify_negative_numeric_effects"},
     F(RvR.verify_negative_numeric_effects), 1},
    {{"-hpar_cut_neighb", "5"}, F(RvR.hpar_cut_neighb), 5},
    {{"-no_hcut_neighb"}, F(RvR.hcut_neighb), 0},
    {{"-npar_cut_neighb", "9"}, F(RvR.npar_cut_neighb), 9},
    {{"-ncut_neighb"}, F(RvR.ncut_neighb), 1},
    {{"-no_lcut_neighb"}, F(RvR.lcut_neighb), 0},
    {{"-lpar_cut_neighb", "4"}, F(RvR.lpar_cut_neighb), 4},
    {{"-cri_update_iterations", "2"}, F(RvR.cri_update_iterations), 2},
    {{"-walkplan"}, F(RvR.tabu_act + RvR.tabu_fct), 0},
    {{"-notabuplan"}, F(RvR.tabu_act + RvR.tabu_fct), 0},
    {{"-notabu_act"}, F(RvR.tabu_act * 10 + RvR.tabu_fct), 1},
    {{"-notabu_fct"}, F(RvR.tabu_act * 10 + RvR.tabu_fct), 10},
    {{"-twalkplan"}, F(RvR.tabu_act * 100 + RvR.tabu_fct * 10 + RvR.twalkplan), 1},
    {{"-tabu_length", "8"}, F(RvR.tabu_length * 100 + RvR.init_tabu_length), 808},
    {{"-remove_act_next_step"}, F(RvR.remove_act_next_step), 1},
    {{"-neighb_without_timed_fa"}, F(RvR.neighb_with_timed_fa), 0},
    {{"-zero_num_A"}, F(RvR.zero_num_a), 1},
    {{"-penalize_inconsistence", "0"}, F(RvR.penalize_inconsistence), 0},
    {{"-cri_insertion_add_mutex"}, F(RvR.cri_insertion_add_mutex), 1},
    {{"-extended_effects_evaluation"}, F(RvR.extended_effects_evaluation), 1},
    {{"-mutex_and_additive_effects"}, F(RvR.mutex_and_additive_effects), 0},
    {{"-not_supported_preconds_evaluation"}, F(RvR.supported_preconds_evaluation), 0},
    {{"-not_extended_unsupported_facts"}, F(RvR.extended_unsupported_facts), 0},
    {{"-extended_unsupported_goals"}, F(RvR.extended_unsupported_goals), 1},
    {{"-no_insert_threated_act_in_neighb"}, F(RvR.insert_threated_act_in_neighb), 0},
    {{"-reset_extended_unsupported_facts", "3"}, F(RvR.reset_extended_unsupported_facts), 3},
    {{"-cri_intermediate_levels", "2"}, F(RvR.cri_intermediate_levels), 2},
    {{"-relaxed_neighborhood_evaluation"}, F(RvR.relaxed_neighborhood_evaluation), 1},
    {{"-max_num_flips", "1000"}, F(RvR.max_num_flips), 1000},
    {{"-fast_best_action_evaluation"}, F(RvR.fast_best_action_evaluation), 1},
    {{"-avoid_best_action_cycles", "1"}, F(RvR.avoid_best_action_cycles), 1},
    {{"-stop_remove_act"}, F(RvR.stop_remove_act), 1},
    {{"-consider_relaxed_plan_for_inconsistences"},
     F(RvR.consider_relaxed_plan_for_inconsistences), 1},
    {{"-evaluate_threated_supported_preconds_of_neighb_action", "1"},
     F(RvR.evaluate_threated_supported_preconds_of_neighb_action), 1},
    {{"-no_mutex_with_additive_effects"}, F(RvR.no_mutex_with_additive_effects), 1},
    {{"-evaluate_mutex_for_action_remotion"}, F(RvR.evaluate_mutex_for_action_remotion), 1},
    {{"-weight_mutex_in_relaxed_plan", "0.5"}, F(RvR.weight_mutex_in_relaxed_plan), 0.5},
    {{"-numeric_neighbors_in_down_levels"}, F(RvR.numeric_neighbors_in_down_levels), 1},
    {{"-donot_try_suspected_actions"}, F(RvR.try_suspected_actions), 0},
    {{"-choose_min_numA_fact"}, F(RvR.choose_min_numA_fact), 0},
    {{"-improve_reachability"}, F(RvR.improve_reachability), 1},
    {{"-no_pruning"}, F(RvR.no_pruning), 1},
    {{"-incremental_goal_resolution"}, F(RvR.incremental_goal_resolution), 1},
    {{"-input_plan_max_changes", "4"}, F(RvR.input_plan_given), 0},
    {{"-optimize_plan_differences"}, F(RvR.optimize_plan_differences), 1},
    {{"-optimize_plan_differences", "-optimize_plan_quality"}, F(RvR.optimize_plan_differences), 0},
    {{"-optimize_differences_quality"}, F(RvR.optimize_differences_quality), 1},
    {{"-optimize_differences_quality"}, F(RvR.differences_quality_coefficient), 0.5},
    {{"-penalization_coeff", "5"}, F(RvR.penalization_coeff), 5},
    {{"-weight_input_plan_cost", "0.25"}, F(RvR.weight_input_plan_cost), 0.25},
    {{"-optimize_differences_quality_coefficient", "0.75"},
     F(RvR.differences_quality_coefficient), 0.75},
    {{"-optimize_differences_quality_coefficient", "0.75"}, F(RvR.optimize_differences_quality), 1},
    {{"-optimize_differences_quality_coefficient", "1.5"},
     F(RvR.differences_quality_coefficient), 1.0},
    {{"-optimize_differences_quality_coefficient", "-2"},
     F(RvR.differences_quality_coefficient), 0.0},
    {{"-weight_solutions", "2", "-weight_num_solutions"}, F(RvR.weight_solutions), 1},
    {{"-weight_solutions", "2"}, F(RvR.weight_solutions), 2},
    {{"-adapt_all_diff"}, F(RvR.adapt_all_diff), 1},
    {{"-input_plan_time_limit", "12.5"}, F(RvR.input_plan_time_limit), 12.5},
    {{"-input_plan_percentage_limit", "0.5"}, F(RvR.input_plan_percentage_limit), 0.5},
    {{"-not_insert_time_limit_actions"}, F(RvR.time_limit_actions), 1},
    {{"-insert_time_limit_actions_after_last_applicable"}, F(RvR.time_limit_actions), 2},
    {{"-xml_addition_info"}, F(RvR.xml_addition_info), 2},
    {{"-optimization_cpu_time", "9"}, F(gcmd_line.optimization_cpu_time), 9},
    {{"-reschedule_input_plan"}, F(RvR.reschedule_input_plan * 10 + RvR.mutex_mode), 11},
    {{"-disable_numeric_compress"}, F(RvR.numeric_compress), 0},
    {{"-disable_split"}, F(RvR.split_enabled), 0},
    {{"-numeric_threats=max", "-numeric_threats=num"}, F(RvR.numeric_threats), 0},
    {{"-numeric_threats=max"}, F(RvR.numeric_threats), 1},
    {{"-numeric_threats=tot"}, F(RvR.numeric_threats), 2},

    // Numbers stop at the first character that cannot continue them; a value
    // that does not begin with a number leaves the field as it was.
    {{"-maxnoise", "abc"}, F(RvR.max_noise), 60},
    {{"-maxnoise", "  42"}, F(RvR.max_noise), 42},
    {{"-n", "5abc"}, F(RvR.num_solutions_wanted), 5},
    {{"-n", "abc"}, F(RvR.num_solutions_wanted), 0},
    {{"-n", "x"}, F(RvR.modality), 3},
    {{"-seed", "0x10"}, F(seed), 0},
    {{"-seed", "+17"}, F(seed), 17},
    {{"-T", "2.5s"}, F(gcmd_line.max_cpu_time), 2.5},
    {{"-T", ".5"}, F(gcmd_line.max_cpu_time), 0.5},
    {{"-T", "1e3"}, F(gcmd_line.max_cpu_time), 1000},
    {{"-T", "2e"}, F(gcmd_line.max_cpu_time), 2},
    {{"-T", "3e+x"}, F(gcmd_line.max_cpu_time), 3},
    {{"-T", "0x1p3"}, F(gcmd_line.max_cpu_time), 0},
    {{"-T", "."}, F(gcmd_line.max_cpu_time), 0},
    {{"-T", "1e-60"}, F(gcmd_line.max_cpu_time), 0},
    {{"-noise", "x"}, F(RvR.noise), 10},
    {{"-h", "z"}, F(RvR.heuristic), 6},
    {{"-t", "abc"}, F(RvR.time_tolerance), 0.00025},
    {{"-t", "abc"}, F(RvR.quality_epsilon), 0.001},
    {{"-cputime", "abc"}, F(gcmd_line.max_cpu_time), 0},
    {{"-cputime", "abc"}, F(RvR.max_cputime_localsearch), 1200},
    {{"-optimize_differences_quality_coefficient", "q"},
     F(RvR.optimize_differences_quality), 1},
    {{"-info_search", "7", "-info_search", "2"}, F(RvR.info_search), 2},
    {{"stray", "-maxnoise", "70"}, F(RvR.max_noise), 70},
};

// Each row is parsed from fresh defaults, so only its own words act: {"-maxnoise","abc"} expects
// 60, the default max_noise, since a value that does not start a number leaves the field alone,
// while {"-noise","0.123"} gives 12 because noise is kept as a whole percentage.
TEST(Options, EveryWordSetsItsFields) {
  for (const FieldCase& c : kOptionCases) {
    // The result is ignored: many rows give no mode word and parse then returns false (see
    // ResultAndMessages with "-o d"), yet the fields they set are still compared.
    parse(c.args);
    std::string args;
    for (auto& a : c.args) args += a + " ";
    // Exact equality holds because expected values are whole numbers, float-rounded by FL, or
    // doubles for double fields; for example "-t 0.01" yields time_tolerance 0.01 and
    // quality_epsilon 0.005, half of it.
    EXPECT_EQ(c.get(), c.expected) << "options: " << args << " field: " << c.field;
  }
}

// Paths and file names are checked after parse has returned and destroyed its words, so equal
// strings here show the values were copied into the records' own buffers.
TEST(Options, WordValuesAreCopied) {
  parse({"-p", "dir/", "-o", "d.pddl", "-f", "p.pddl", "-out", "res", "-input_plan", "in.sol",
         "-ps", "sol/"});
  EXPECT_STREQ(gcmd_line.path, "dir/");
  EXPECT_STREQ(gcmd_line.ops_file_name, "d.pddl");
  EXPECT_STREQ(gcmd_line.fct_file_name, "p.pddl");
  EXPECT_STREQ(gcmd_line.out_file_name, "res");
  EXPECT_STREQ(gcmd_line.input_plan_file_name, "in.sol");
  // -input_plan also raises input_plan_given; -input_plan_max_changes alone leaves it 0, as the
  // table shows.
  EXPECT_EQ(RvR.input_plan_given, 1);
  // -ps fills the separate global gpath_sol_file_name, which is why parse clears it itself.
  EXPECT_STREQ(gpath_sol_file_name, "sol/");

  // 255 characters is the longest name accepted; with the 256-byte buffers pinned below that
  // leaves room for the terminator, and 256 characters end the run (UnusableValuesAreRefused).
  std::string w255(255, 'a');
  parse({"-o", w255});
  EXPECT_EQ(std::string(gcmd_line.ops_file_name), w255);
}

// Adding or removing an option word changes this count, so the number has to move with the table
// in the option code.
TEST(Options, TableHoldsEveryOptionWord) { EXPECT_EQ(tav_option_count(), 143u); }

// A successful run with a mode prints only the numeric-threats line, with no newline after it.
TEST(Options, ResultAndMessages) {
  std::string out;
  EXPECT_TRUE(parse({"-speed"}, &out));
  EXPECT_EQ(out, "\n\nNUMERIC_THREATS_MODE: 0");
  // Repeating the same mode word is accepted, and -n followed by -num_sol sets the same mode 3, so
  // the later value, 3, wins.
  EXPECT_TRUE(parse({"-speed", "-speed"}));
  EXPECT_TRUE(parse({"-n", "2", "-num_sol", "3"}));
  EXPECT_EQ(RvR.num_solutions_wanted, 3);

  // Without a mode or count the call fails after printing the threats mode and a request for -n.
  EXPECT_FALSE(parse({"-o", "d"}, &out));
  EXPECT_EQ(out, "\n\nNUMERIC_THREATS_MODE: 0\n Please specify the parameter '-n'\n\n");
  // A count of 0 counts as none; the threats line still shows the mode already read, 2 for "=tot".
  EXPECT_FALSE(parse({"-n", "0", "-numeric_threats=tot"}, &out));
  EXPECT_EQ(out, "\n\nNUMERIC_THREATS_MODE: 2\n Please specify the parameter '-n'\n\n");

  // An option with a value as the last word: refused without a message.
  EXPECT_FALSE(parse({"-speed", "-h"}, &out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(parse({"-speed", "-v"}, &out));

  // Options match whole words only, in their own letter case.
  for (const char* w : {"-Speed", "-spee", "-speedx", "-", "--speed", "-numeric_threats=", "-V"}) {
    // An unknown word fails the parse even after a valid -speed, and the message names the word
    // exactly as entered.
    EXPECT_FALSE(parse({"-speed", w}, &out)) << w;
    EXPECT_EQ(out, std::string("\n Unknown option: ") + w + " entered\n\n") << w;
  }

  // A coefficient of 3 is clamped to 1 with a message printed when the option is read, before the
  // threats line, and the parse still succeeds.
  EXPECT_TRUE(parse({"-optimize_differences_quality_coefficient", "3", "-speed"}, &out));
  EXPECT_EQ(out,
            "\nThe Maximum value allowed for optimize_differences_quality_coefficient is 1.0 ; "
            "optimize_differences_quality_coefficient set to 1\n\n\nNUMERIC_THREATS_MODE: 0");
  // -1 is clamped to 0; the result is ignored because no mode is given, and rfind with position 0
  // only checks that the output begins with the clamp message, since the request for -n follows
  // it.
  parse({"-optimize_differences_quality_coefficient", "-1"}, &out);
  EXPECT_EQ(out.rfind("\nThe Minimum value allowed for optimize_differences_quality_coefficient "
                      "is 0.0 ; optimize_differences_quality_coefficient set to 0\n",
                      0),
            0u);
}

// The first parse leaves non-default values; the second call goes straight to process_command_line
// with no reset, so the checks below show that the call itself restores each field it reads back.
TEST(Options, StartValuesOfEveryCall) {
  parse({"-speed", "-info", "0", "-t", "0.5", "-f", "x", "-T", "3"});
  std::vector<char*> argv;
  std::string a0 = "tav", a1 = "-speed";
  argv = {a0.data(), a1.data(), nullptr};
  testing::internal::CaptureStdout();
  process_command_line(2, argv.data());
  // The captured text is dropped; capturing only keeps this call's output out of the log and pairs
  // with the capture begun above.
  testing::internal::GetCapturedStdout();
  // info_level returns to 1, the same value "-d 5" leaves, rather than keeping the 0 set before.
  EXPECT_EQ(gcmd_line.info_level, 1);
  EXPECT_EQ(gcmd_line.max_cpu_time, 0.0f);
  EXPECT_EQ(RvR.time_tolerance, 0.00025);
  EXPECT_EQ(RvR.quality_epsilon, 0.001);
  EXPECT_STREQ(gcmd_line.fct_file_name, "");
}

using OptionsDeathTest = testing::Test;

// Two different mode words end the process at once with status 0; the empty pattern matches any
// output.
TEST(OptionsDeathTest, ConflictingModesEndWithStatusZero) {
  EXPECT_EXIT(parse({"-speed", "-quality"}), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(parse({"-n", "3", "-speed"}), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(parse({"-quality", "-num_sol", "2"}), testing::ExitedWithCode(0), "");
}

// Infinite and NaN values end the run with status 1; leading blanks are skipped first, so " NAN"
// is still read as NaN.
TEST(OptionsDeathTest, UnusableValuesAreRefused) {
  const std::vector<std::vector<std::string>> finite = {
      {"-T", "inf"}, {"-T", "-Infinity"}, {"-wcost", "nan"}, {"-t", " NAN"}, {"-noise", "+inf"}};
  for (auto& args : finite)
    EXPECT_EXIT(parse(args), testing::ExitedWithCode(1), "is not a finite number") << args[1];

  // Each value overflows its field's type: 99999999999 is above INT_MAX, -2147483649 is one below
  // INT_MIN, 1e39 and -3.5e38 lie outside float, 1e400 lies outside double, and noise is stored
  // times 100, so 3e7 becomes 3e9 and -21474837 becomes -2147483700, both past int.
  const std::vector<std::vector<std::string>> range = {
      {"-n", "99999999999"},  {"-seed", "-2147483649"},   {"-info", "99999999999999999999999"},
      {"-wcost", "1e39"},     {"-T", "-3.5e38"},          {"-t", "1e400"},
      {"-noise", "3e7"},      {"-noise", "-21474837"},
  };
  // The meaning-range message below also contains "is out of range", so this pattern alone does
  // not tell the two refusals apart.
  for (auto& args : range)
    EXPECT_EXIT(parse(args), testing::ExitedWithCode(1), "is out of range") << args[1];

  // Values without a meaning are refused with the option's range.
  // (RangesOfMeaningfulValues has the ranges.)
  const std::vector<std::vector<std::string>> meaningless = {
      {"-T", "-1", "at least 0"}, {"-noise", "1.5", "from 0 to 1"}, {"-t", "0", "from 0.0001 to 1"}};
  // The pattern is a regular expression, so the parentheses around the range are escaped.
  for (auto& args : meaningless)
    EXPECT_EXIT(parse({args[0], args[1]}), testing::ExitedWithCode(1),
                "TAV: the value '" + args[1] + "' of option " + args[0] + " is out of range \\(" + args[2] + "\\)")
        << args[0] << " " << args[1];

  // 256 characters is one past the longest name a 256-byte buffer can hold with its terminator.
  std::string long_word(256, 'w');
  for (const char* opt : {"-p", "-o", "-f", "-out", "-input_plan", "-ps"})
    EXPECT_EXIT(parse({opt, long_word}), testing::ExitedWithCode(1),
                "is longer than 255 characters")
        << opt;

  // An empty plan-file name is refused before anything is written.
  EXPECT_EXIT(parse({"-out", ""}), testing::ExitedWithCode(1), "the value of option -out is empty");
}

// The ranges of the values with a meaning: negative counts and time
// limits, a noise that is no probability, a separation of happenings that
// is not positive or not small are outside them (and refused).
TEST(Options, RangesOfMeaningfulValues) {
  // One range check: the option word, a value already read as double, and whether
  // option_value_in_range must accept it.
  const struct {
    const char* word;
    double value;
    bool in_range;
  } cases[] = {
      {"-L", -1, false},
      {"-L", 0, true},
      {"-T", -1, false},
      {"-T", 0, true},
      {"-cputime", -0.5, false},
      {"-cputime", 3.4e38, true},
      {"-cputime_localsearch", -1, false},
      {"-optimization_cpu_time", -2, false},
      {"-input_plan_time_limit", -1, false},
      {"-input_plan_percentage_limit", -50, false},
      {"-search_steps", -1, false},
      {"-search_steps", 0, true},
      {"-search_steps", 2147483647, true},
      {"-numtry", -5, false},
      {"-num_flips", -2147483648.0, false},
      {"-restarts", -1, false},
      {"-num_tries", -3, false},
      {"-numrestart", -1, false},
      {"-restarts", 0, true},
      {"-repeats", -1, false},
      {"-numrepeats", -2, false},
      {"-tabu_length", -1, false},
      {"-tabu_length", 0, true},
      {"-wcost", -1, false},
      {"-wtime", -0.1, false},
      {"-wtime", 0, true},
      {"-noise", -0.001, false},
      {"-noise", 0, true},
      {"-noise", 1, true},
      {"-noise", 1.5, false},
      {"-noise", 100, false},
      {"-maxnoise", -1, false},
      {"-maxnoise", 100, true},
      {"-maxnoise", 101, false},
      {"-t", -0.01, false},
      {"-t", 0, false},
      {"-t", 0.00009, false},
      {"-t", 0.0001, true},
      {"-t", 1, true},
      {"-t", 1.01, false},
      {"-t", 1e30, false},
      // No range beyond the type: a flip limit of 0 or less means none, a
      // negative trace level is kept, any seed is a seed.
      {"-max_num_flips", -1, true},
      {"-info_search", -1, true},
      {"-seed", -2147483648.0, true},
  };
  // option_value_in_range is called directly, with no parse, so edge values such as -2147483648.0
  // and 0.00009 can be given exactly; -noise is judged as a probability from 0 to 1, before it
  // becomes a percentage, while -maxnoise is judged from 0 to 100.
  for (const auto& c : cases)
    EXPECT_EQ(option_value_in_range(c.word, c.value), c.in_range) << c.word << " " << c.value;
}

// The extremes of each type are kept as given: 3.4e38 lies just under FLT_MAX, so it is in range
// as a float.
TEST(Options, ExtremeValuesInRangeAreKept) {
  parse({"-n", "2147483647", "-seed", "-2147483648", "-wcost", "3.4e38", "-search_steps", "2147483647"});
  EXPECT_EQ(RvR.num_solutions_wanted, INT_MAX);
  EXPECT_EQ(seed, INT_MIN);
  EXPECT_EQ(RvR.wcost, 3.4e38f);
  EXPECT_EQ(RvR.search_steps, INT_MAX);

  // The ends of the ranges, and 0 for the limits where it means none.
  parse({"-t", "0.0001", "-noise", "0", "-maxnoise", "100", "-L", "0", "-T", "0", "-restarts", "0", "-repeats", "0",
         "-tabu_length", "0", "-max_num_flips", "-1", "-wtime", "0"});
  EXPECT_EQ(RvR.time_tolerance, 0.0001);
  EXPECT_EQ(RvR.noise, 0);
  EXPECT_EQ(RvR.max_noise, 100);
  EXPECT_EQ(RvR.max_restarts, 0);
  // -1 stays -1 because a flip limit of 0 or less means no limit.
  EXPECT_EQ(RvR.max_num_flips, -1);
  // The top end of -t, 1, gives quality_epsilon 0.5, again half of the tolerance.
  parse({"-t", "1"});
  EXPECT_EQ(RvR.time_tolerance, 1.0);
  EXPECT_EQ(RvR.quality_epsilon, 0.5);
}

// Defaults of initialize_preset_values (fields without one are 0).
TEST(Settings, Defaults) {
  // The records are cleared first so that any field without a default reads 0, as the heading
  // comment says.
  RvR = {};
  gcmd_line = {};
  initialize_preset_values();
  // One default: the field's name for the failure message, its value read as double, and the
  // expected value.
  const struct {
    const char* field;
    double value, expected;
  } cases[] = {
      {"tabu_act", (double)RvR.tabu_act, 1},
      {"tabu_fct", (double)RvR.tabu_fct, 1},
      {"noise", (double)RvR.noise, 10},
      {"max_noise", (double)RvR.max_noise, 60},
      {"restart_noise", (double)RvR.restart_noise, 10},
      {"init_noise", (double)RvR.init_noise, 10},
      {"noise_denom", (double)RvR.noise_denom, 100},
      {"search_steps", (double)RvR.search_steps, 500},
      {"max_restarts", (double)RvR.max_restarts, 9},
      {"max_repeats", (double)RvR.max_repeats, 5},
      {"tabu_length", (double)RvR.tabu_length, 5},
      {"init_tabu_length", (double)RvR.init_tabu_length, 5},
      {"unsup_fact_choice_weight", RvR.unsup_fact_choice_weight, 1},
      {"rnd_weight_unsup_fact", RvR.rnd_weight_unsup_fact, 1},
      {"rnd_weight_unsup_num_fact", RvR.rnd_weight_unsup_num_fact, 1},
      {"rnd_weight_treated_c_l", RvR.rnd_weight_treated_c_l, 1},
      {"rnd_weight_unsup_tmd_fact", RvR.rnd_weight_unsup_tmd_fact, 1},
      {"ins_weight_prec", RvR.ins_weight_prec, 1},
      {"ins_weight_mutex", RvR.ins_weight_mutex, 1},
      {"ins_weight_add_eff", RvR.ins_weight_add_eff, 0},
      {"rem_weight_add_eff", RvR.rem_weight_add_eff, 1},
      {"tabu_penalty_weight", RvR.tabu_penalty_weight, 2},
      {"search_steps_growth", RvR.search_steps_growth, FL(1.16)},
      {"init_plan_mode", (double)RvR.init_plan_mode, 3},
      {"neighb_size_limit", (double)RvR.neighb_size_limit, 100},
      {"search_mode", (double)RvR.search_mode, 1},
      {"heuristic", (double)RvR.heuristic, 6},
      {"best_plan_quality", RvR.best_plan_quality, FLT_MAX},
      {"best_plan_duration", RvR.best_plan_duration, FLT_MAX},
      {"qs_plan_quality", RvR.qs_plan_quality, FLT_MAX},
      {"qs_num_actions", (double)RvR.qs_num_actions, INT_MAX},
      {"qs_num_unsup_tmd", (double)RvR.qs_num_unsup_tmd, INT_MAX},
      {"best_plan_num_actions", (double)RvR.best_plan_num_actions, INT_MAX},
      {"optimize", (double)RvR.optimize, 1},
      {"lm_goals", RvR.lm_goals, 1},
      {"lm_incrprec", RvR.lm_incrprec, FL(0.001)},
      {"lm_decrprec", RvR.lm_decrprec, FL(5e-07)},
      {"eval_weight_cost", RvR.eval_weight_cost, 1},
      {"wcost", RvR.wcost, 1},
      {"wtime", RvR.wtime, 0},
      {"eval_weight_timed", RvR.eval_weight_timed, 1},
      {"weight_input_plan_cost", RvR.weight_input_plan_cost, 1},
      {"num_solutions_wanted", (double)RvR.num_solutions_wanted, 0},
      {"neighb_at_fact_level", (double)RvR.neighb_at_fact_level, 1},
      {"bestfirst", (double)RvR.bestfirst, 1},
      {"remove_useless_acts", (double)RvR.remove_useless_acts, 1},
      {"noop_time_propagation", (double)RvR.noop_time_propagation, 1},
      {"info_search", (double)RvR.info_search, 0},
      {"i_choice", (double)RvR.i_choice, 25},
      {"init_i_choice", (double)RvR.init_i_choice, 25},
      {"verbose", (double)RvR.verbose, 1},
      {"store_this_plan", (double)RvR.store_this_plan, 1},
      {"max_cputime_localsearch", RvR.max_cputime_localsearch, 1200},
      {"max_cputime", RvR.max_cputime, 1800},
      {"advanced_time", (double)RvR.advanced_time, 1},
      {"criprecond", (double)RvR.criprecond, 6},
      {"credit_removed_cost", (double)RvR.credit_removed_cost, 1},
      {"evaluation_function", (double)RvR.evaluation_function, 1},
      {"lpar_cut_neighb", (double)RvR.lpar_cut_neighb, 1},
      {"lcut_neighb", (double)RvR.lcut_neighb, 1},
      {"hpar_cut_neighb", (double)RvR.hpar_cut_neighb, 3},
      {"hcut_neighb", (double)RvR.hcut_neighb, 1},
      {"npar_cut_neighb", (double)RvR.npar_cut_neighb, 20},
      {"onlysearchcostx1stsol", (double)RvR.onlysearchcostx1stsol, 1},
      {"verify_action_remotion_negative_numeric_effects",
       (double)RvR.verify_action_remotion_negative_numeric_effects, 1},
      {"verify_negative_numeric_effects", (double)RvR.verify_negative_numeric_effects, 1},
      {"timed_prec_penalty", RvR.timed_prec_penalty, 2},
      {"mutex_and_additive_effects", (double)RvR.mutex_and_additive_effects, 1},
      {"insert_threated_act_in_neighb", (double)RvR.insert_threated_act_in_neighb, 1},
      {"init_heuristic", (double)RvR.init_heuristic, 6},
      {"neighb_with_timed_fa", (double)RvR.neighb_with_timed_fa, 1},
      {"penalize_inconsistence", (double)RvR.penalize_inconsistence, 1},
      {"supported_preconds_evaluation", (double)RvR.supported_preconds_evaluation, 1},
      {"extended_unsupported_facts", (double)RvR.extended_unsupported_facts, 1},
      {"cri_intermediate_levels", (double)RvR.cri_intermediate_levels, 1},
      {"max_num_flips", (double)RvR.max_num_flips, -1},
      {"weight_mutex_in_relaxed_plan", RvR.weight_mutex_in_relaxed_plan, 1},
      {"modality", (double)RvR.modality, 0},
      {"try_suspected_actions", (double)RvR.try_suspected_actions, 1},
      {"choose_min_numA_fact", (double)RvR.choose_min_numA_fact, 1},
      {"cond_effects_enabled", (double)RvR.cond_effects_enabled, 0},
      {"dp_pruning_factor", RvR.dp_pruning_factor, 2},
      {"numeric_compress", (double)RvR.numeric_compress, 1},
      {"weight_solutions", (double)RvR.weight_solutions, 1},
      {"penalization_coeff", (double)RvR.penalization_coeff, 2},
      {"split_enabled", (double)RvR.split_enabled, 1},
      {"differences_quality_coefficient", RvR.differences_quality_coefficient, 0},
  };
  // The values match exactly: FL rounds 1.16 the way the float field holds it, and FLT_MAX and
  // INT_MAX are exact as doubles.
  for (auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.field;
  // The float field is also compared directly with a float literal, without going through double.
  EXPECT_EQ(RvR.search_steps_growth, 1.16f);
}

// Widths and signedness of the fields whose type is not a 32-bit int.
static_assert(std::is_same_v<decltype(RvR.lm_goals_raised), int16_t>);
// The table casts every field to double, which hides its width; these asserts fix the types that
// are not 32-bit ints.
static_assert(std::is_same_v<decltype(RvR.i_choice_given), int16_t>);
static_assert(std::is_same_v<decltype(RvR.numeric_threats), int16_t>);
static_assert(std::is_same_v<decltype(RvR.bestfirst), uint8_t>);
static_assert(std::is_same_v<decltype(RvR.mutex_mode), uint8_t>);
static_assert(std::is_same_v<decltype(RvR.verbose), uint8_t>);
static_assert(std::is_same_v<decltype(RvR.split_enabled), uint8_t>);
// Because time_tolerance is a double, "-t 0.01" can be compared exactly with the double 0.01 in
// the table.
static_assert(std::is_same_v<decltype(RvR.time_tolerance), double>);
static_assert(std::is_same_v<decltype(RvR.quality_epsilon), double>);
// A signed 32-bit flip limit is what lets -1 be stored and mean no limit.
static_assert(std::is_same_v<decltype(RvR.max_num_flips), int32_t>);
static_assert(std::is_same_v<decltype(RvR.search_steps_growth), float>);
// 256-byte buffers hold names of up to 255 characters plus the terminator, matching the 255/256
// split tested above.
static_assert(sizeof(gcmd_line.path) == 256 && sizeof(gcmd_line.input_plan_file_name) == 256);
static_assert(sizeof(gcomm_line) == 512);

}  // namespace
