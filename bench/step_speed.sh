#!/usr/bin/env bash
# Runs the planner on a fixed set of pairs with fixed seeds and prints, per
# run, the local search's flips (without a plan line, the search steps counted
# from the progress dots, "~N"), its search time (else the process's CPU
# time), the steps per second, and checksums of the plan file and of the
# output, both without the lines holding times or the command line. Two
# builds on the same seeds must give the same flips and checksums; the steps
# per second compare their speed: with -t given twice, both builds run one
# after the other on each seed (repeat with -r on a loaded machine: the
# fastest run counts).
#
# usage: bench/step_speed.sh [-t TAV] [-s "SEEDS"] [-r REPEATS] [-x "OPTIONS"] [PAIR...]
#   -t  planner binary (default build/tav); may be given more than once
#   -s  seeds (default "1 2 3")
#   -r  runs per seed; the fastest search time is reported (default 1)
#   -x  planner options besides the seed (default "-speed")
#   PAIR is FAMILY/INSTANCE relative to ../shared (e.g.
#   benchmarks/logistics-strips-typed/instance-35); default: the fixed set.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tavs=()
seeds="1 2 3"
repeats=1
options="-speed"
while getopts "t:s:r:x:" opt; do
  case $opt in
    t) tavs+=("$(readlink -f "$OPTARG")") ;;
    s) seeds=$OPTARG ;;
    r) repeats=$OPTARG ;;
    x) options=$OPTARG ;;
    *) sed -n '11,17p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
shared="$here/../shared"
pairs=("$@")
if [ ${#pairs[@]} -eq 0 ]; then
  pairs=(benchmarks/logistics-strips-typed/instance-35
         benchmarks/satellite-complex-automatic/instance-20
         benchmarks/zenotravel-numeric-automatic/instance-20
         benchmarks/rovers-time-automatic/instance-20
         benchmarks/psr-middle-derived-predicates-strips/instance-10
         benchmarks-wide/peg-solitaire-temporal-satisficing-strips/instance-30
         benchmarks-wide/openstacks-time-strips/instance-10)
fi
[ ${#tavs[@]} -gt 0 ] || tavs=("$here/build/tav")
for tav in "${tavs[@]}"; do
  [ -x "$tav" ] || { echo "step_speed.sh: $tav is missing" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf "%-62s %4s %8s %8s %9s  %-12s %-12s %s\n" pair seed flips search_s steps/s plan_md5 out_md5 build
for pair in "${pairs[@]}"; do
  dir="$shared/$(dirname "$pair")"
  inst=$(basename "$pair")
  domain="$dir/domain.pddl"
  num=${inst#instance-}
  [ -f "$dir/domain-$num.pddl" ] && domain="$dir/domain-$num.pddl"
  cp "$domain" "$work/domain.pddl"
  cp "$dir/$inst.pddl" "$work/problem.pddl"
  for seed in $seeds; do
   for tav in "${tavs[@]}"; do
    best=""
    for ((r = 0; r < repeats; r++)); do
      rm -f "$work"/plan_*
      # shellcheck disable=SC2086
      (cd "$work" && exec /usr/bin/env time -f "%U" -o cpu.txt "$tav" -o domain.pddl -f problem.pddl $options -seed "$seed" > out.txt 2>&1) || true
      flips=$(awk '/Total Num Flips/ {v = $NF} END {print v}' "$work/out.txt")
      secs=$(awk '/^Search time/ {v = $NF} END {print v}' "$work/out.txt")
      if [ -z "$flips" ]; then
        flips="~$(grep -E '^\.+' "$work/out.txt" | tr -cd . | wc -c | awk '{print $1 * 50}')"
        secs=$(tail -n 1 "$work/cpu.txt")
      fi
      if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN {exit !(a + 0 < b + 0)}'; then
        best=$secs
      fi
    done
    psum=$({ cat "$work"/plan_* 2> /dev/null || true; } | { grep -a -v -E "^; (Command line:|Time|Search time|Parsing time|Mutex time) " || true; } | md5sum | cut -c1-12)
    osum=$({ grep -a -v -i -E "time|command line" "$work/out.txt" || true; } | md5sum | cut -c1-12)
    rate=$(awk -v f="${flips#\~}" -v s="$best" 'BEGIN {if (f == "" || s + 0 <= 0) print "-"; else printf "%.0f", f / s}')
    printf "%-62s %4s %8s %8s %9s  %-12s %-12s %s\n" "$pair" "$seed" "$flips" "$best" "$rate" "$psum" "$osum" "$tav"
   done
  done
done
