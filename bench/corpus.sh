#!/usr/bin/env bash
# Runs the planner on every pair of the benchmark corpus (or the families
# matching a filter) in parallel, each under a CPU-time limit, checks every
# plan file with the plan checker and prints per family and in total:
# solved (and by which search: ls the local search, bf the best-first
# fallback), valid, invalid, unsolved (run ended without a plan: best-first
# search found none or the goals are unreachable), failed (time, memory,
# refused, crash), the local search's steps per second (its steps and search
# time at the first plan, summed over the problems it solved), the median
# CPU time to the first plan and the plan lengths. The same figures go to a
# TSV file, one line per problem and one per family.
#
# usage: bench/corpus.sh [-t SECONDS] [-j JOBS] [-b BUILD] [-o OUT.tsv]
#                        [-m MEMORY_MB] [-x "PLANNER OPTIONS"] [-n K] [-k DIR]
#                        [FAMILY_FILTER]
#   -t  CPU seconds per problem (default 60)
#   -j  problems run at the same time (default: number of cores)
#   -b  build folder holding tav and plancheck (default build)
#   -o  TSV file (default bench/corpus-results.tsv)
#   -m  address-space limit per run in MB (default 4096)
#   -x  planner options (default "-speed")
#   -n  improvement mode: the planner runs with "-n K" (after the -x options,
#       which then default to none) and every problem also reports how many
#       numbered plans it wrote, the value of the first and of the last valid
#       one (the checker's metric value; the plan length without a metric)
#       and whether each plan is strictly better than the one before
#       (lower, or higher for a maximised metric); per family the first and
#       last values are printed as first>last.
#   -k  keeps the work folder of every problem with an invalid plan (domain,
#       problem, plan files, out.txt, err.txt, time.txt and the checker's
#       message check-PLAN.txt) as DIR/FAMILY/INSTANCE, or INSTANCE.2, .3,
#       ... when an earlier run kept one there (default: none kept)
#   FAMILY_FILTER  extended regular expression on the family names
# Environment: TAV_BENCHMARKS names the corpus (default ../shared/benchmarks
# beside the source tree).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
limit=60
jobs=$(nproc)
build="$here/build"
tsv="$here/bench/corpus-results.tsv"
memory=4096
options="-speed"
# Below the planner's separation of dependent happenings (0.00025 s), which
# the four decimals of the plan file can shrink by 0.0001.
tolerance=0.0002
improve=""
options_given=""
keep=""
while getopts "t:j:b:o:m:x:n:k:" opt; do
  case $opt in
    t) limit=$OPTARG ;;
    j) jobs=$OPTARG ;;
    b) build=$(cd "$OPTARG" && pwd) ;;
    o) tsv=$OPTARG ;;
    m) memory=$OPTARG ;;
    x) options=$OPTARG; options_given=1 ;;
    n) improve=$OPTARG ;;
    k) mkdir -p "$OPTARG" && keep=$(cd "$OPTARG" && pwd) ;;
    *) sed -n '/^# usage:/,/^#   FAMILY_FILTER/p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if [ -n "$improve" ]; then
  case $improve in ''|*[!0-9]*|0) echo "corpus.sh: -n needs a positive count" >&2; exit 2 ;; esac
  [ -n "$options_given" ] || options=""
  options="$options -n $improve"
fi
filter=${1:-.}

corpus=${TAV_BENCHMARKS:-$here/../shared/benchmarks}
[ -f "$corpus/instances.tsv" ] || { echo "corpus.sh: no corpus at $corpus" >&2; exit 2; }
for b in tav plancheck; do
  [ -x "$build/$b" ] || { echo "corpus.sh: $build/$b is missing (make build)" >&2; exit 2; }
done
case $limit in ''|*[!0-9]*) echo "corpus.sh: -t needs whole seconds" >&2; exit 2 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One problem: runs the planner in its own folder and prints one TSV line:
# family problem status reason cpu_seconds plans_valid plans_invalid length
# numbered_plans first_value last_value strictly_better flips search_seconds
run_one() {
  local family=$1 domain=$2 problem=$3
  local dir="$work/$family/$(basename "$problem" .pddl)"
  mkdir -p "$dir"
  cp "$corpus/$domain" "$dir/domain.pddl"
  cp "$corpus/$problem" "$dir/problem.pddl"
  local rc=0
  # CPU limit and address-space limit in a subshell, so they end this run only.
  # shellcheck disable=SC2086
  ( cd "$dir" && ulimit -t "$limit" && ulimit -v $((memory * 1024)) &&
    exec /usr/bin/time -f "%U %S" -o time.txt "$build/tav" -o domain.pddl -f problem.pddl $options \
      > out.txt 2> err.txt ) || rc=$?
  local cpu="-"
  if [ -s "$dir/time.txt" ]; then
    cpu=$(tail -n 1 "$dir/time.txt" | awk 'NF == 2 { printf "%.2f", $1 + $2 }')
    [ -n "$cpu" ] || cpu="-"
  fi
  # /usr/bin/time reports a killed child on its first line.
  if grep -q "terminated by signal" "$dir/time.txt" 2> /dev/null; then
    local sig
    sig=$(grep -o "signal [0-9]*" "$dir/time.txt" | awk '{print $2}')
    rc=$((128 + sig))
  fi
  local valid=0 invalid=0 length="-" nosol=0
  for plan in "$dir"/plan_problem.pddl_*.SOL "$dir"/plan_problem.pddl.SOL; do
    [ -f "$plan" ] || continue
    local check crc=0
    check=$(cd "$dir" && "$build/plancheck" -t "$tolerance" domain.pddl problem.pddl "$(basename "$plan")" 2>&1 < /dev/null) || crc=$?
    case $crc in
      0) valid=$((valid + 1)); length=$(printf '%s\n' "$check" | sed -n 's/^valid: length \([0-9]*\).*/\1/p' | head -n 1) ;;
      3) nosol=1 ;;
      *) invalid=$((invalid + 1)); printf '%s\n' "$check" > "$dir/check-$(basename "$plan").txt" ;;
    esac
  done
  # Improvement figures over the numbered plans, in number order.
  local plans=0 first="-" last="-" improving="-"
  if [ -n "$improve" ]; then
    local maximize=0 prev="" k value
    grep -qi "(:metric[[:space:]]*maximize" "$dir/problem.pddl" && maximize=1
    improving=yes
    for k in $(ls "$dir" | sed -n 's/^plan_problem\.pddl_\([0-9]*\)\.SOL$/\1/p' | sort -n); do
      plans=$((plans + 1))
      value=$(cd "$dir" && "$build/plancheck" -t "$tolerance" domain.pddl problem.pddl "plan_problem.pddl_$k.SOL" 2>/dev/null < /dev/null |
        sed -n 's/^valid: length \([0-9]*\).*metric \([-0-9.e+]*\).*/\2/p; s/^valid: length \([0-9]*\),[^,]*$/\1/p' | head -n 1)
      if [ -z "$value" ]; then improving=no; continue; fi
      [ "$first" = "-" ] && first=$value
      if [ -n "$prev" ] && ! awk -v a="$prev" -v b="$value" -v m="$maximize" 'BEGIN { exit !(m ? b > a : b < a) }'; then
        improving=no
      fi
      prev=$value
      last=$value
    done
    [ "$plans" -gt 0 ] || improving="-"
  fi
  local status reason="-" flips="-" search="-"
  if [ $((valid + invalid)) -gt 0 ]; then
    status=solved
    # Which search found the plan: the reason column of a solved problem.
    if grep -q "Switching to Best-first Search" "$dir/out.txt"; then reason=bfs; else reason=ls; fi
    # Steps of the local search and its search time at the first solution.
    if [ "$reason" = ls ]; then
      flips=$(grep -m 1 -o "Total Num Flips: *[0-9]*" "$dir/out.txt" | awk '{ print $NF }')
      search=$(grep -m 1 "^Search time:" "$dir/out.txt" | awk '{ print $3 }')
      [ -n "$flips" ] || flips="-"
      [ -n "$search" ] || search="-"
    fi
  elif [ $rc -eq 0 ]; then
    status=unsolved
    [ $nosol -eq 1 ] && reason=nosolution
  else
    status=failed
    if [ $rc -eq 137 ] || [ $rc -eq 152 ] || [ $rc -eq 158 ] || grep -q "Max time exceeded" "$dir/out.txt"; then
      reason=time
    elif grep -qi "NO MEMORY\|bad_alloc\|Cannot allocate" "$dir/out.txt" "$dir/err.txt"; then
      reason=memory
    elif [ $rc -gt 128 ]; then
      reason=crash
    else
      reason=refused
    fi
  fi
  # Keep the folder of an invalid plan before the work folder is removed.
  if [ -n "$keep" ] && [ "$invalid" -gt 0 ]; then
    local kept="$keep/$family/$(basename "$problem" .pddl)" k=1
    mkdir -p "$(dirname "$kept")"
    # A folder kept by an earlier run is not overwritten: INSTANCE.2, .3, ...
    while ! mkdir "$kept$([ $k -gt 1 ] && echo ".$k")" 2> /dev/null; do k=$((k + 1)); done
    [ $k -gt 1 ] && kept="$kept.$k"
    cp -r "$dir"/. "$kept"
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$family" "$(basename "$problem")" "$status" "$reason" "$cpu" \
    "$valid" "$invalid" "$length" "$plans" "$first" "$last" "$improving" "$flips" "$search"
}
export -f run_one
export work corpus build limit memory options tolerance improve keep

grep -E "^[^	]*(${filter})[^	]*	" "$corpus/instances.tsv" > "$work/pairs.tsv" || true
[ -s "$work/pairs.tsv" ] || { echo "corpus.sh: no family matches '$filter'" >&2; exit 2; }

tr '\t' '\n' < "$work/pairs.tsv" | xargs -d '\n' -n 3 -P "$jobs" bash -c 'run_one "$@"' _ \
  | sort -t '	' -k1,1 -k2,2V > "$work/results.tsv"

# Summary per family and in total.
awk -F '\t' -v tsv="$tsv" -v limit="$limit" -v improve="$improve" '
function median(list,    n, a, i, j, t) {
  n = split(list, a, " ")
  if (n == 0) return "-"
  for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
  return (n % 2) ? a[(n + 1) / 2] : sprintf("%.2f", (a[n / 2] + a[n / 2 + 1]) / 2)
}
function rate(k) {
  return secs[k] > 0 ? sprintf("%.0f", flips[k] / secs[k]) : "-"
}
function line(name, k) {
  printf "%-40s %4d %6d %4d %4d %5d %5d %5d %6d %5d %6d %5d %5d %8s %8s  %s\n", name, n[k], solved[k], ls[k], bfs[k],
    valid[k], invalid[k], unsolved[k], failed[k], ftime[k], fmem[k], fref[k], fcrash[k], rate(k), median(times[k]),
    lengths[k] == "" ? "-" : lengths[k]
  printf "%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%d\t%d\t%s\n", "family", name, n[k], solved[k], valid[k], invalid[k],
    unsolved[k], failed[k], ftime[k], fmem[k], fref[k], fcrash[k], median(times[k]), lengths[k] == "" ? "-" : lengths[k],
    ls[k], bfs[k], rate(k) >> tsv
}
BEGIN {
  printf "problem\tfamily\tinstance\tstatus\treason\tcpu_s\tvalid_plans\tinvalid_plans\tlength\tnumbered_plans\tfirst_value\tlast_value\tstrictly_better\tflips\tsearch_s\n" > tsv
}
{
  print "problem\t" $0 >> tsv
  order[$1] = 1
  split($1 SUBSEP "TOTAL", keys, SUBSEP)
  for (i = 1; i <= 2; i++) {
    k = keys[i]
    n[k]++
    if ($3 == "solved") {
      solved[k]++
      if ($7 > 0) invalid[k]++; else valid[k]++
      if ($5 != "-") times[k] = times[k] " " $5
      if ($4 == "ls") ls[k]++
      if ($4 == "bfs") bfs[k]++
      if ($4 == "ls" && $13 != "-" && $14 != "-") { flips[k] += $13; secs[k] += $14 }
      if (i == 1 && $8 != "-") lengths[k] = lengths[k] (lengths[k] == "" ? "" : ",") $8
    }
    if (improve != "" && $9 > 0) {
      if (i == 1) steps[k] = steps[k] (steps[k] == "" ? "" : " ") $10 ">" $11 "(" $9 ")"
      if ($9 > 1) { withplans[k]++; if ($12 == "yes") better[k]++ }
    }
    if ($3 == "unsolved") unsolved[k]++
    if ($3 == "failed") {
      failed[k]++
      if ($4 == "time") ftime[k]++
      else if ($4 == "memory") fmem[k]++
      else if ($4 == "refused") fref[k]++
      else fcrash[k]++
    }
  }
}
END {
  printf "%-40s %4s %6s %4s %4s %5s %5s %5s %6s %5s %6s %5s %5s %8s %8s  %s\n", "family (limit " limit " s)", "n", "solved",
    "ls", "bf", "valid", "inval", "unsol", "failed", "time", "memory", "refus", "crash", "steps/s", "median_s", "lengths"
  m = 0
  for (f in order) names[++m] = f
  for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (names[j] < names[i]) { t = names[i]; names[i] = names[j]; names[j] = t }
  for (i = 1; i <= m; i++) line(names[i], names[i])
  line("TOTAL", "TOTAL")
  if (improve != "") {
    printf "\nImprovement with -n %s: per family, first>last value (numbered plans) of each problem with plans;\n", improve
    printf "strictly better: problems of 2 or more plans whose every plan beats the one before.\n"
    for (i = 1; i <= m; i++) {
      k = names[i]
      printf "%-40s strictly better %d/%d  %s\n", k, better[k], withplans[k], steps[k] == "" ? "-" : steps[k]
      printf "improvement\t%s\t%d\t%d\t%s\n", k, better[k], withplans[k], steps[k] == "" ? "-" : steps[k] >> tsv
    }
    printf "%-40s strictly better %d/%d\n", "TOTAL", better["TOTAL"], withplans["TOTAL"]
  }
}' "$work/results.tsv"
echo "TSV: $tsv"
