/*
 * Reads the planner's command line into the global settings `gcmd_line` and `RvR` through a table
 * that gives each option word the kind of value it takes and a function that applies it.
 * `process_command_line` first resets a few defaults, then walks `argv`: each word starting with
 * '-' is looked up in `kOptions`, the next word is read as text, integer, float or double as the
 * entry says, numbers are checked against `kRanges`, and the entry's function stores the result.
 * Bad values end the run through `tav_fatal`, while an unknown option, a missing value or no
 * solution count makes it return false. The file also prints the usage text, keeps a copy of the
 * command line in `gcomm_line` and joins input paths.
 */
#include "driver/options.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fatal.h"
#include "base/settings.h"
#include "plans/output.h"

// Prints the version header and the fixed option lines.
void tav_usage() {
  printf("\n%s SETTINGS:\n", TAV_VERSION);
  static const char* const lines[] = {
      "\nNECESSARY SETTINGS\n",
      "-o <string>              specifies the file of the operators \n",
      "-f <string>              specifies the file of (init/goal) facts\n",
      "-n <number>              specifies the desired number of solutions;",
      "                         alternative options are -speed and -quality\n",
      "\nOPTIONAL SETTINGS\n",
      "-p <string>              specifies the path for the operator/fact files\n",
      "-out <string>            specifies the file name for computed plans\n",
      "-noout                   does not save computed plans\n",
      "-v off                   switches off verbose mode\n",
      "-search_steps <number>   specifies the number of steps of the first",
      "                         restart of the local search [default 500]\n",
      "-restarts <number>       specifies the max number of the restarts [default 9]\n",
      "-repeats <number>        specifies the maximum number of the repeats [default 5]\n",
      "-noise <0..1>            specifies the initial noise value of Walkplan [default 0.10]\n",
      "-static_noise            set the noise value to a fixed static value\n",
      "-seed <number>           sets the seed of the random number generator\n",
      "-lowmemory               computes mutex relations between actions at runtime\n",
      "-cputime <number>        specifies the maximum CPU-time (in seconds) [default 1800]\n",
      "-cputime_localsearch <number>        specifies the maximum CPU-time for ",
      "                         the local search procedure (in seconds) [default 1200] \n",
      "-nobestfirst             switches off best-first search\n",
      "-onlybestfirst           immediately runs best-first search\n",
  };
  // The loop adds a newline to every entry, so entries that already end in "\n" are followed by a
  // blank line.
  for (const char* line : lines) printf("%s\n", line);
  printf("-timesteps               sets the plan quality metric as #time-steps");
  printf("\n ");
}

// ---------------------------------------------------------------------------
// Option values.

namespace {

// How the word after an option is used: None takes no word, Word passes it as text, and Int, Real
// and Double parse it into `i`, `f` and `d`.
enum class Val { None, Word, Int, Real, Double };

// The value of one option as read from the next word. For numbers, `ok` is
// false when the word does not begin with a number; the fields the number
// would set then keep their values.
struct OptionValue {
  // The option's own word from `kOptions`, used in error messages; `word` stays null for options
  // that take no value.
  const char* option;
  const char* word;
  bool ok;
  int32_t i;
  float f;
  double d;
};

// Never returns: reports the value word, the option and the reason on stderr.
[[noreturn]] void refuse_value(const OptionValue& v, const char* why) {
  tav_fatal(stderr, 1, "\nTAV: the value '%s' of option %s %s\n", v.word, v.option, why);
}

// The values with a meaning of the options that have a narrower range than
// their type: counts and time limits are not negative (0 means none for
// the limits), the noise is a probability and its maximum a percentage,
// and the separation of dependent happenings in temporal plans ("-t") is
// positive and small: plan files give times with four decimals, so a
// separation below 0.0001 vanishes in them, and above one time unit it is
// no small separation (it is added once per action and halved into the
// tolerance of quality comparisons).
struct OptionRange {
  // `lo` and `hi` are inclusive bounds for the option word `word`.
  const char* word;
  double lo, hi;
};

// The float maximum is about 3.40e38 and the int32 maximum about 2.1e9, so this bound never
// refuses a value that `read_int` or `read_real` accepted; `check_range` also uses it to pick the
// "at least" message.
constexpr double kNoBound = 3.5e38;  // above any float32 and int32 value

// Options not listed here get no range check. For example, "-noise 1.5" is refused as "out of
// range (from 0 to 1)", "-restarts -1" as "out of range (at least 0)", and "-t 0.00005" falls
// below the 0.0001 floor.
const OptionRange kRanges[] = {
    {"-L", 0, kNoBound},
    {"-T", 0, kNoBound},
    {"-cputime", 0, kNoBound},
    {"-cputime_localsearch", 0, kNoBound},
    {"-optimization_cpu_time", 0, kNoBound},
    {"-input_plan_time_limit", 0, kNoBound},
    {"-input_plan_percentage_limit", 0, kNoBound},
    {"-search_steps", 0, kNoBound},
    {"-numtry", 0, kNoBound},
    {"-num_flips", 0, kNoBound},
    {"-restarts", 0, kNoBound},
    {"-numrestart", 0, kNoBound},
    {"-num_tries", 0, kNoBound},
    {"-repeats", 0, kNoBound},
    {"-numrepeats", 0, kNoBound},
    {"-tabu_length", 0, kNoBound},
    {"-wcost", 0, kNoBound},
    {"-wtime", 0, kNoBound},
    {"-noise", 0, 1},
    {"-maxnoise", 0, 100},
    {"-t", 0.0001, 1},
};

// Linear scan by exact word; returns a pointer into the static table or null.
const OptionRange* range_of(const char* word) {
  for (const OptionRange& r : kRanges)
    if (strcmp(r.word, word) == 0) return &r;
  return nullptr;
}

// Ends the run on a value outside the inclusive range. `decimal_prefix` refuses "nan", so the
// comparisons never meet a NaN.
void check_range(const OptionValue& v, double value) {
  const OptionRange* r = range_of(v.option);
  if (r == nullptr || (value >= r->lo && value <= r->hi)) return;
  char why[96];
  if (r->hi == kNoBound) snprintf(why, sizeof why, "is out of range (at least %g)", r->lo);
  else snprintf(why, sizeof why, "is out of range (from %g to %g)", r->lo, r->hi);
  refuse_value(v, why);
}

// Signed decimal integer: leading blanks skipped, reading stops at the first
// character that cannot continue the number. Values outside int32 are refused.
void read_int(OptionValue& v) {
  // `strtol` sets errno only on overflow, so errno is cleared first to tell overflow from a stale
  // error.
  errno = 0;
  char* end = nullptr;
  long n = strtol(v.word, &end, 10);
  // A word with no leading number leaves `ok` false, so the option keeps its old value (for
  // example "-n abc"); trailing text is ignored, so "12abc" reads as 12.
  if (end == v.word) return;
  // `long` can be wider than 32 bits, so int32 bounds are checked on top of ERANGE.
  if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX) refuse_value(v, "is out of range");
  check_range(v, (double)n);
  v.ok = true;
  v.i = (int32_t)n;
}

// Length of the decimal real number at the start of s (after blanks): sign,
// digits with an optional point, an optional exponent with digits. 0 when s
// does not begin with one. Hexadecimal forms are not numbers here: "0x1p3"
// reads as 0, stopping at the 'x'. The words "inf", "infinity" and "nan" are
// refused as values that are no finite numbers.
size_t decimal_prefix(const OptionValue& v) {
  // `k` walks the word and ends as the length of the accepted number.
  const char* s = v.word;
  size_t k = 0;
  while (isspace((unsigned char)s[k])) k++;
  if (s[k] == '+' || s[k] == '-') k++;
  // Any word whose letters after the sign begin with "inf" or "nan", in any case, is refused here,
  // including "-Infinity".
  if (strncasecmp(s + k, "inf", 3) == 0 || strncasecmp(s + k, "nan", 3) == 0)
    refuse_value(v, "is not a finite number");
  // Counts the digits on both sides of the point, so "5." and ".5" are numbers while "." and "-."
  // give 0.
  size_t digits = 0;
  while (isdigit((unsigned char)s[k])) k++, digits++;
  if (s[k] == '.') {
    k++;
    while (isdigit((unsigned char)s[k])) k++, digits++;
  }
  if (digits == 0) return 0;
  // The exponent counts only when a digit follows: "2e+" reads as 2 and stops at the 'e', while
  // "1.5e3x" gives length 5.
  if (s[k] == 'e' || s[k] == 'E') {
    size_t e = k + 1;
    if (s[e] == '+' || s[e] == '-') e++;
    if (isdigit((unsigned char)s[e])) {
      while (isdigit((unsigned char)s[e])) e++;
      k = e;
    }
  }
  return k;
}

void read_real(OptionValue& v) {
  size_t n = decimal_prefix(v);
  if (n == 0) return;
  // Only the accepted prefix is parsed, so `strtof` cannot read forms `decimal_prefix` rejects,
  // such as hexadecimal ("0x1p3" gives "0").
  std::string text(v.word, n);
  errno = 0;
  float f = strtof(text.c_str(), nullptr);
  // Overflow gives infinity; ERANGE with a result of magnitude at most 1 is underflow, and that
  // tiny or zero result is kept.
  if (std::isinf(f) || (errno == ERANGE && std::fabs(f) > 1.0f)) refuse_value(v, "is out of range");
  check_range(v, (double)f);
  v.ok = true;
  v.f = f;
}

// Same rules as `read_real` but in double precision; only "-t" reads this way, so the time
// tolerance is not rounded to float.
void read_double(OptionValue& v) {
  size_t n = decimal_prefix(v);
  if (n == 0) return;
  std::string text(v.word, n);
  errno = 0;
  double d = strtod(text.c_str(), nullptr);
  if (std::isinf(d) || (errno == ERANGE && std::fabs(d) > 1.0)) refuse_value(v, "is out of range");
  check_range(v, d);
  v.ok = true;
  v.d = d;
}

// Copies a word value into a 256-byte field; longer words are refused.
void copy_word(char* field, const OptionValue& v) {
  // 255 characters plus the terminator fill the 256-byte field, and the copy includes the
  // terminator.
  size_t n = strlen(v.word);
  if (n > 255)
    tav_fatal(stderr, 1, "\nTAV: the value of option %s is longer than 255 characters\n", v.option);
  memcpy(field, v.word, n + 1);
}

// "-n", "-speed" and "-quality" exclude each other.
void check_mode(int32_t mode) {
  // Modality 0 means none chosen yet, and repeating the same mode is allowed; "-n 3 -speed" ends
  // the run here.
  if (RvR.modality != 0 && RvR.modality != mode)
    tav_fatal(stdout, 0, "\n\nWarning: Option -n, -speed, and -quality are mutually exclusive\n\n");
}

// Lets "-cputime" set the local search limit only when "-cputime_localsearch" is absent, whatever
// their order: an explicit local limit given after "-cputime" overwrites it, and one given before
// is never overwritten. Reset at the start of each parse.
bool cputime_localsearch_given;

// `apply` runs once per occurrence, even when `ok` is false, so it alone decides whether an
// unreadable number has any effect.
struct OptionSpec {
  const char* word;
  Val val;
  void (*apply)(const OptionValue& v);
};

// Captureless lambdas that only touch globals, so they convert to the plain function pointer of
// `OptionSpec`. Number setters leave the field unchanged when `ok` is false; `WORD_TO` has no such
// check because a word needs no parsing.
#define INT_TO(field) [](const OptionValue& v) { if (v.ok) field = v.i; }
#define REAL_TO(field) [](const OptionValue& v) { if (v.ok) field = v.f; }
#define WORD_TO(field) [](const OptionValue& v) { copy_word(field, v); }
#define SET(field, value) [](const OptionValue&) { field = value; }
#define IGNORED [](const OptionValue&) {}

// The noise is read as a probability (0 to 1) and held in percent.
void apply_noise(const OptionValue& v) {
  // The probability is truncated to a whole percent and copied to the initial, current and restart
  // noise: 0.25 gives 25, and 0.157 gives 15.
  if (!v.ok) return;
  RvR.init_noise = RvR.noise = RvR.restart_noise = (int32_t)(v.f * 100);
}

// The flag is set even when the number is unreadable; the coefficient is clamped into 0..1 with a
// message, so 1.5 becomes 1.
void apply_quality_coefficient(const OptionValue& v) {
  RvR.optimize_differences_quality = 1;
  if (!v.ok) return;
  float c = v.f;
  if (c > 1.0f) {
    printf("\nThe Maximum value allowed for optimize_differences_quality_coefficient is 1.0 ; "
           "optimize_differences_quality_coefficient set to 1\n");
    c = 1.0f;
  } else if (c < 0.0f) {
    printf("\nThe Minimum value allowed for optimize_differences_quality_coefficient is 0.0 ; "
           "optimize_differences_quality_coefficient set to 0\n");
    c = 0.0f;
  }
  RvR.differences_quality_coefficient = c;
}

// Options apply in command-line order, so when several words write the same field (such as
// "-numtry", "-num_flips" and "-search_steps"), the last one given wins.
const OptionSpec kOptions[] = {
    {"-p", Val::Word, WORD_TO(gcmd_line.path)},
    {"-o", Val::Word, WORD_TO(gcmd_line.ops_file_name)},
    {"-f", Val::Word, WORD_TO(gcmd_line.fct_file_name)},
    {"-input_plan", Val::Word,
     [](const OptionValue& v) {
       // `input_plan_given` is what the check after the loop uses for "-reschedule_input_plan".
       copy_word(gcmd_line.input_plan_file_name, v);
       RvR.input_plan_given = 1;
     }},
    {"-info", Val::Int, INT_TO(gcmd_line.info_level)},
    {"-d", Val::Int, IGNORED},
    {"-L", Val::Int, INT_TO(gcmd_line.max_plan_length)},
    {"-T", Val::Real, REAL_TO(gcmd_line.max_cpu_time)},
    {"-out", Val::Word,
     [](const OptionValue& v) {
       // An empty name would make the plan file ".SOL" and the copy fail.
       if (v.word[0] == '\0') tav_fatal(stderr, 1, "\nTAV: the value of option -out is empty\n");
       copy_word(gcmd_line.out_file_name, v);
       RvR.out_given = 1;
     }},
    {"-timesteps", Val::None,
     [](const OptionValue&) {
       // Weighs plan quality entirely on time and not on cost.
       RvR.wtime = 1.0f;
       RvR.wcost = 0.0f;
     }},
    {"-AdvancedTime", Val::Int, INT_TO(RvR.advanced_time)},
    {"-wcost", Val::Real, REAL_TO(RvR.wcost)},
    {"-wtime", Val::Real, REAL_TO(RvR.wtime)},
    {"-heuristic", Val::Int,
     [](const OptionValue& v) {
       // Sets the current heuristic and the one restored later to the same value.
       if (v.ok) RvR.init_heuristic = RvR.heuristic = v.i;
     }},
    {"-num_sol", Val::Int,
     [](const OptionValue& v) {
       // "-num_sol" and "-n" act the same way.
       check_mode(3);
       RvR.modality = 3;
       if (v.ok) RvR.num_solutions_wanted = v.i;
     }},
    {"-n", Val::Int,
     [](const OptionValue& v) {
       check_mode(3);
       RvR.modality = 3;
       if (v.ok) RvR.num_solutions_wanted = v.i;
     }},
    {"-speed", Val::None,
     [](const OptionValue&) {
       // Speed mode wants exactly one solution.
       check_mode(1);
       RvR.modality = 1;
       RvR.num_solutions_wanted = 1;
     }},
    {"-quality", Val::None,
     [](const OptionValue&) {
       // The mode is checked before it is stored, so "-quality -quality" is accepted.
       check_mode(2);
       RvR.num_solutions_wanted = 1000;
       RvR.modality = 2;
     }},
    {"-lowmemory", Val::None, SET(RvR.mutex_mode, 1)},
    {"-nomutex", Val::None, SET(RvR.mutex_mode, 2)},
    {"-comp_mutex", Val::None, SET(RvR.mutex_mode, 0)},
    {"-total_time_goal", Val::None, SET(RvR.total_time_goal, 1)},
    {"-incchoice", Val::Int,
     [](const OptionValue& v) {
       if (v.ok) RvR.init_i_choice = RvR.i_choice = v.i;
       RvR.i_choice_given = 1;
     }},
    {"-ichoice", Val::Int,
     [](const OptionValue& v) {
       if (v.ok) RvR.init_i_choice = RvR.i_choice = v.i;
       RvR.i_choice_given = 1;
     }},
    {"-i_choice", Val::Int,
     [](const OptionValue& v) {
       if (v.ok) RvR.init_i_choice = RvR.i_choice = v.i;
       RvR.i_choice_given = 1;
     }},
    {"-nonuniform_random", Val::None, SET(RvR.nonuniform_random, 1)},
    {"-seed", Val::Int, INT_TO(seed)},
    {"-numtry", Val::Int, INT_TO(RvR.search_steps)},
    {"-num_flips", Val::Int, INT_TO(RvR.search_steps)},
    {"-search_steps", Val::Int, INT_TO(RvR.search_steps)},
    {"-numrestart", Val::Int, INT_TO(RvR.max_restarts)},
    {"-restarts", Val::Int, INT_TO(RvR.max_restarts)},
    {"-num_tries", Val::Int, INT_TO(RvR.max_restarts)},
    {"-numrepeats", Val::Int, INT_TO(RvR.max_repeats)},
    {"-repeats", Val::Int, INT_TO(RvR.max_repeats)},
    {"-info_search", Val::Int,
     [](const OptionValue& v) {
       // Values above 6 are clamped to 6.
       if (v.ok) RvR.info_search = v.i > 6 ? 6 : v.i;
     }},
    {"-bestfirst", Val::None, SET(RvR.bestfirst, 1)},
    {"-nobestfirst", Val::None, SET(RvR.bestfirst, 0)},
    {"-h", Val::Int,
     [](const OptionValue& v) {
       // Only 0 and 1 are taken; other values are ignored without a message.
       if (v.ok && (v.i == 0 || v.i == 1)) RvR.heuristic = RvR.init_heuristic = v.i;
     }},
    {"-adaptfirst", Val::None, IGNORED},
    {"-noout", Val::None, SET(RvR.noout, 1)},
    {"-fastadapt", Val::None, IGNORED},
    {"-onlybestfirst", Val::None,
     [](const OptionValue&) {
       // With `bestfirst` set and no restarts, `main` starts in best-first mode; a later
       // "-restarts" or "-nobestfirst" undoes that.
       RvR.bestfirst = 1;
       RvR.max_restarts = 0;
     }},
    {"-inst_duplicate_param", Val::None, SET(RvR.same_objects, 1)},
    {"-inst_with_contraddicting_objects", Val::None, SET(RvR.same_objects, 1)},
    {"-same_objects", Val::None, SET(RvR.same_objects, 1)},
    {"-maximize", Val::None, SET(RvR.maximize, 1)},
    {"-pop", Val::None, SET(RvR.pop, 1)},
    {"-searchcostx1stsol", Val::None, SET(RvR.onlysearchcostx1stsol, 0)},
    {"-onlysearchcostx1stsol", Val::None, SET(RvR.onlysearchcostx1stsol, 1)},
    {"-validate", Val::None, SET(RvR.validate, 1)},
    {"-noise", Val::Real, apply_noise},
    {"-static_noise", Val::None, SET(RvR.static_noise, 1)},
    {"-maxnoise", Val::Int, INT_TO(RvR.max_noise)},
    {"-advanced_temporal_setting", Val::Int, IGNORED},
    {"-lagrange", Val::Int, INT_TO(RvR.lagrange)},
    {"-lm_multilevel", Val::None, SET(RvR.lm_multilevel, 1)},
    {"-lm_incrprec", Val::Real, REAL_TO(RvR.lm_incrprec)},
    {"-l_rate+", Val::Real, REAL_TO(RvR.lm_incrprec)},
    {"-lm_decrprec", Val::Real, REAL_TO(RvR.lm_decrprec)},
    {"-l_rate-", Val::Real, REAL_TO(RvR.lm_decrprec)},
    {"-lm_incrme", Val::Real, IGNORED},
    {"-lm_decrme", Val::Real, IGNORED},
    {"-cputime", Val::Real,
     [](const OptionValue& v) {
       // Sets the overall limit in both settings structures, plus the local search limit when none
       // was given explicitly.
       if (!v.ok) return;
       RvR.max_cputime = v.f;
       gcmd_line.max_cpu_time = v.f;
       if (!cputime_localsearch_given) RvR.max_cputime_localsearch = v.f;
     }},
    {"-cputime_localsearch", Val::Real,
     [](const OptionValue& v) {
       if (v.ok) RvR.max_cputime_localsearch = v.f;
       cputime_localsearch_given = true;
     }},
    {"-v", Val::Word,
     [](const OptionValue& v) {
       // Any word other than "off" is consumed and ignored.
       if (strcmp(v.word, "off") == 0) RvR.verbose = 0;
     }},
    {"-t", Val::Double,
     [](const OptionValue& v) {
       // The quality tolerance is half the time separation: "-t 0.001" gives 0.0005.
       if (!v.ok) return;
       RvR.time_tolerance = v.d;
       RvR.quality_epsilon = v.d / 2;
     }},
    {"-verifyinit", Val::None, SET(RvR.verifyinit, 1)},
    {"-verifyAf", Val::None, SET(RvR.verify_af, 1)},
    {"-verifyincchoice", Val::None, SET(RvR.verify_inc_choice, 0)},
    {"-criprecond", Val::Int, INT_TO(RvR.criprecond)},
    {"-relaxed_examination", Val::None, IGNORED},
    {"-evaluation_function", Val::Int, INT_TO(RvR.evaluation_function)},
    {"-ri_list", Val::None, SET(RvR.ri_list, 1)},
    {"-verify_action_remotion_negative_numeric_effects", Val::None,
     SET(RvR.verify_action_remotion_negative_numeric_effects, 1)},
    {"-no_action_remotion_negative_numeric_effects", Val::None,
     SET(RvR.verify_action_remotion_negative_numeric_effects, 0)},
    {"-verify_negative_numeric_effects", Val::None, SET(RvR.verify_negative_numeric_effects, 1)},
    {"-no_negative_numeric_effects", Val::None, SET(RvR.verify_negative_numeric_effects, 0)},
    {"-hpar_cut_neighb", Val::Int, INT_TO(RvR.hpar_cut_neighb)},
    {"-no_hcut_neighb", Val::None, SET(RvR.hcut_neighb, 0)},
    {"-npar_cut_neighb", Val::Int, INT_TO(RvR.npar_cut_neighb)},
    {"-ncut_neighb", Val::None, SET(RvR.ncut_neighb, 1)},
    {"-no_lcut_neighb", Val::None, SET(RvR.lcut_neighb, 0)},
    {"-lpar_cut_neighb", Val::Int, INT_TO(RvR.lpar_cut_neighb)},
    {"-cri_update_iterations", Val::Int, INT_TO(RvR.cri_update_iterations)},
    {"-walkplan", Val::None,
     [](const OptionValue&) {
       // Turns off both tabu lists; "-notabuplan" does the same, and "-twalkplan" also sets its
       // own flag.
       RvR.tabu_act = 0;
       RvR.tabu_fct = 0;
     }},
    {"-notabuplan", Val::None,
     [](const OptionValue&) {
       RvR.tabu_act = 0;
       RvR.tabu_fct = 0;
     }},
    {"-notabu_act", Val::None, SET(RvR.tabu_act, 0)},
    {"-notabu_fct", Val::None, SET(RvR.tabu_fct, 0)},
    {"-twalkplan", Val::None,
     [](const OptionValue&) {
       RvR.tabu_act = 0;
       RvR.tabu_fct = 0;
       RvR.twalkplan = 1;
     }},
    {"-tabu_length", Val::Int,
     [](const OptionValue& v) {
       // Sets the current tabu length and the initial one to the same value.
       if (v.ok) RvR.init_tabu_length = RvR.tabu_length = v.i;
     }},
    {"-remove_act_next_step", Val::None, SET(RvR.remove_act_next_step, 1)},
    {"-neighb_without_timed_fa", Val::None, SET(RvR.neighb_with_timed_fa, 0)},
    {"-zero_num_A", Val::None, SET(RvR.zero_num_a, 1)},
    {"-penalize_inconsistence", Val::Int, INT_TO(RvR.penalize_inconsistence)},
    {"-cri_insertion_add_mutex", Val::None, SET(RvR.cri_insertion_add_mutex, 1)},
    {"-extended_effects_evaluation", Val::None, SET(RvR.extended_effects_evaluation, 1)},
    {"-mutex_and_additive_effects", Val::None, SET(RvR.mutex_and_additive_effects, 0)},
    {"-not_supported_preconds_evaluation", Val::None, SET(RvR.supported_preconds_evaluation, 0)},
    {"-not_extended_unsupported_facts", Val::None, SET(RvR.extended_unsupported_facts, 0)},
    {"-extended_unsupported_goals", Val::None, SET(RvR.extended_unsupported_goals, 1)},
    {"-no_insert_threated_act_in_neighb", Val::None, SET(RvR.insert_threated_act_in_neighb, 0)},
    {"-reset_extended_unsupported_facts", Val::Int, INT_TO(RvR.reset_extended_unsupported_facts)},
    {"-cri_intermediate_levels", Val::Int, INT_TO(RvR.cri_intermediate_levels)},
    {"-relaxed_neighborhood_evaluation", Val::None, SET(RvR.relaxed_neighborhood_evaluation, 1)},
    {"-max_num_flips", Val::Int, INT_TO(RvR.max_num_flips)},
    {"-fast_best_action_evaluation", Val::None, SET(RvR.fast_best_action_evaluation, 1)},
    {"-avoid_best_action_cycles", Val::Int, INT_TO(RvR.avoid_best_action_cycles)},
    {"-stop_remove_act", Val::None, SET(RvR.stop_remove_act, 1)},
    {"-consider_relaxed_plan_for_inconsistences", Val::None,
     SET(RvR.consider_relaxed_plan_for_inconsistences, 1)},
    {"-evaluate_threated_supported_preconds_of_neighb_action", Val::Int,
     INT_TO(RvR.evaluate_threated_supported_preconds_of_neighb_action)},
    {"-no_mutex_with_additive_effects", Val::None, SET(RvR.no_mutex_with_additive_effects, 1)},
    {"-evaluate_mutex_for_action_remotion", Val::None, SET(RvR.evaluate_mutex_for_action_remotion, 1)},
    {"-weight_mutex_in_relaxed_plan", Val::Real, REAL_TO(RvR.weight_mutex_in_relaxed_plan)},
    {"-numeric_neighbors_in_down_levels", Val::None, SET(RvR.numeric_neighbors_in_down_levels, 1)},
    {"-donot_try_suspected_actions", Val::None, SET(RvR.try_suspected_actions, 0)},
    {"-ps", Val::Word, WORD_TO(gpath_sol_file_name)},
    {"-choose_min_numA_fact", Val::None, SET(RvR.choose_min_numA_fact, 0)},
    {"-improve_reachability", Val::None, SET(RvR.improve_reachability, 1)},
    {"-no_pruning", Val::None, SET(RvR.no_pruning, 1)},
    {"-incremental_goal_resolution", Val::None, SET(RvR.incremental_goal_resolution, 1)},
    {"-input_plan_max_changes", Val::Int, IGNORED},
    {"-optimize_plan_differences", Val::None, SET(RvR.optimize_plan_differences, 1)},
    {"-optimize_plan_quality", Val::None, SET(RvR.optimize_plan_differences, 0)},
    {"-optimize_differences_quality", Val::None,
     [](const OptionValue&) {
       // Fixes the coefficient at 0.5; a later "-optimize_differences_quality_coefficient"
       // replaces it.
       RvR.optimize_differences_quality = 1;
       RvR.differences_quality_coefficient = 0.5f;
     }},
    {"-penalization_coeff", Val::Int, INT_TO(RvR.penalization_coeff)},
    {"-weight_input_plan_cost", Val::Real, REAL_TO(RvR.weight_input_plan_cost)},
    {"-optimize_differences_quality_coefficient", Val::Real, apply_quality_coefficient},
    {"-weight_num_solutions", Val::None, SET(RvR.weight_solutions, 1)},
    {"-weight_solutions", Val::Int, INT_TO(RvR.weight_solutions)},
    {"-adapt_all_diff", Val::None, SET(RvR.adapt_all_diff, 1)},
    {"-input_plan_time_limit", Val::Real, REAL_TO(RvR.input_plan_time_limit)},
    {"-input_plan_percentage_limit", Val::Real, REAL_TO(RvR.input_plan_percentage_limit)},
    {"-not_insert_time_limit_actions", Val::None, SET(RvR.time_limit_actions, 1)},
    {"-insert_time_limit_actions_after_last_applicable", Val::None, SET(RvR.time_limit_actions, 2)},
    {"-xml_addition_info", Val::None, SET(RvR.xml_addition_info, 2)},
    {"-optimization_cpu_time", Val::Real, REAL_TO(gcmd_line.optimization_cpu_time)},
    {"-reschedule_input_plan", Val::None,
     [](const OptionValue&) {
       // Also selects the same mutex mode as "-lowmemory"; a later "-comp_mutex" or "-nomutex"
       // overrides it.
       RvR.reschedule_input_plan = 1;
       RvR.mutex_mode = 1;
     }},
    {"-disable_numeric_compress", Val::None, SET(RvR.numeric_compress, 0)},
    {"-disable_split", Val::None, SET(RvR.split_enabled, 0)},
    {"-numeric_threats=num", Val::None, SET(RvR.numeric_threats, 0)},
    {"-numeric_threats=max", Val::None, SET(RvR.numeric_threats, 1)},
    {"-numeric_threats=tot", Val::None, SET(RvR.numeric_threats, 2)},
};

#undef INT_TO
#undef REAL_TO
#undef WORD_TO
#undef SET
#undef IGNORED

// Exact, case-sensitive linear search that returns the first matching entry.
const OptionSpec* find_option(const char* word) {
  for (const OptionSpec& o : kOptions)
    if (strcmp(o.word, word) == 0) return &o;
  return nullptr;
}

}  // namespace

// Number of option words the command line knows.
size_t tav_option_count() { return sizeof(kOptions) / sizeof(kOptions[0]); }

// The same test as `check_range`, but it reports the result instead of ending the run; words
// without a range always pass.
bool option_value_in_range(const char* word, double value) {
  const OptionRange* r = range_of(word);
  return r == nullptr || (value >= r->lo && value <= r->hi);
}

// Returns false on an unknown option, a value missing at the end of `argv`, or no solution count.
// Ends the run on bad values.
bool process_command_line(int argc, char** argv) {
  // Only these settings are reset before the loop; every other setting keeps the value it already
  // had unless an option changes it.
  gcmd_line.info_level = 1;
  gcmd_line.max_plan_length = 0;
  gcmd_line.max_cpu_time = 0.0f;
  gcmd_line.optimization_cpu_time = 0.0f;
  gcmd_line.out_file_name[0] = '\0';
  gcmd_line.fct_file_name[0] = '\0';
  gcmd_line.path[0] = '\0';
  // Defaults: a separation of 0.00025 and a quality tolerance of 0.001, which is not half of it as
  // "-t" would set.
  RvR.time_tolerance = 0.00025;
  RvR.quality_epsilon = 0.001;
  cputime_localsearch_given = false;

  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    // Words without a leading '-' are skipped, so a stray value is ignored; a negative number in
    // an option's place is looked up as an option and rejected as unknown.
    if (w[0] != '-') continue;
    const OptionSpec* o = find_option(w);
    if (o == nullptr) {
      printf("\n Unknown option: %s entered\n\n", w);
      return false;
    }
    OptionValue v{};
    v.option = o->word;
    if (o->val != Val::None) {
      // An option that needs a value but comes last makes the parse fail without a message.
      if (i + 1 >= argc) return false;
      // The next word is taken even if it starts with '-': "-n -speed" reads "-speed" as an
      // unreadable number, and speed mode is never set.
      v.word = argv[++i];
      if (o->val == Val::Int) read_int(v);
      else if (o->val == Val::Real) read_real(v);
      else if (o->val == Val::Double) read_double(v);
    }
    o->apply(v);
  }

  // Printed on every successful parse through the loop, whether or not the threats mode was given.
  printf("\n\nNUMERIC_THREATS_MODE: %d", RvR.numeric_threats);
  // One of "-n", "-num_sol", "-speed" or "-quality" must leave a positive count; an "-n" with an
  // unreadable value leaves the count as it was.
  if (RvR.num_solutions_wanted < 1) {
    printf("\n Please specify the parameter '-n'\n\n");
    return false;
  }
  // Rescheduling writes the input plan with new times: without one there
  // is nothing to write.
  if (RvR.reschedule_input_plan && !RvR.input_plan_given)
    tav_fatal(stderr, 1, "\nTAV: -reschedule_input_plan needs an input plan (-input_plan)\n");
  return true;
}

// Joins every `argv` word, the program name included, each followed by a space.
void build_command_line(int argc, char** argv) {
  size_t len = 0;
  gcomm_line[0] = '\0';
  for (int i = 0; i < argc; i++) {
    int n = snprintf(gcomm_line + len, sizeof(gcomm_line) - len, "%s ", argv[i]);
    // `snprintf` returns the length it would have written, so a value at least as large as the
    // space left means the word was cut; later words are dropped.
    if (n < 0 || (size_t)n >= sizeof(gcomm_line) - len) {
      // Keeps the buffer terminated at its last byte after the cut.
      gcomm_line[sizeof(gcomm_line) - 1] = '\0';
      return;
    }
    len += (size_t)n;
  }
}

// `out` must hold 256 bytes. No separator is inserted, so the prefix must end in its own '/':
// "dir/" and "ops.pddl" give "dir/ops.pddl".
void join_input_path(char* out, const char* prefix, const char* name, const char* what) {
  int n = snprintf(out, 256, "%s%s", prefix, name);
  // A joined length above 255 would not fit with its terminator, so the run ends.
  if (n < 0 || n > 255)
    tav_fatal(stderr, 1, "\nTAV: the %s path is longer than 255 characters\n", what);
}

