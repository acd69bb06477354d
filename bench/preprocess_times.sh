#!/usr/bin/env bash
# Prints the preprocessing time of every problem of ../shared/benchmarks (or
# the folder given as $1), largest problem files first: the CPU seconds of
# instantiation, reachability and relevant facts that the planner reports,
# the mutex time (facts, actions and numeric mutex together), the CPU time
# of the reachability fixpoint from the initial state (measured in-process by
# build/tav_fixpoint_time; it is part of the mutex time), the CPU time of the
# whole run (user + system), and the fact and action counts. Each problem is copied into a scratch
# folder first, since the planner writes plan files next to the problem.
# Not a test: it only measures. Usage: bench/preprocess_times.sh [benchdir] [limit]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bench="${1:-$here/../shared/benchmarks}"
limit="${2:-0}"
tav="$here/build/tav"
fixpoint="$here/build/tav_fixpoint_time"
[ -x "$tav" ] || { echo "build the planner first: make build" >&2; exit 1; }
[ -x "$fixpoint" ] || { echo "build the measurement helper first: make build" >&2; exit 1; }
[ -f "$bench/instances.tsv" ] || { echo "no benchmarks at $bench" >&2; exit 1; }
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# Largest problems first (problem file size in bytes).
list="$(while IFS=$'\t' read -r fam dom prob; do
  printf '%s\t%s\t%s\t%s\n' "$(stat -c %s "$bench/$prob")" "$fam" "$dom" "$prob"
done < "$bench/instances.tsv" | sort -t$'\t' -k1,1nr)"

printf '%-44s %8s %8s %8s %8s %8s %8s %8s %8s %s\n' problem templ reach relev mutex fixpoint total facts actions status
n=0
while IFS=$'\t' read -r size fam dom prob; do
  n=$((n + 1))
  if [ "$limit" -gt 0 ] && [ "$n" -gt "$limit" ]; then break; fi
  rm -rf "${scratch:?}"/*
  cp "$bench/$dom" "$scratch/domain.pddl"
  cp "$bench/$prob" "$scratch/problem.pddl"
  set +e
  # The mutex phase times need -info_search 1, the statistics lines the
  # default display level: two runs, the second one timed.
  out="$(cd "$scratch" && timeout 300 "$tav" -o domain.pddl -f problem.pddl -speed -cputime 1 -info_search 1 2>&1)"
  TIMEFORMAT='%U %S'
  cpu="$({ time (cd "$scratch" && timeout 300 "$tav" -o domain.pddl -f problem.pddl -speed -cputime 1 \
    >"$scratch/stats.txt" 2>&1); } 2>&1)"
  status=$?
  fix="$(cd "$scratch" && timeout 300 "$fixpoint" -o domain.pddl -f problem.pddl -speed 2>&1 >/dev/null |
    sed -n 's/^fixpoint_time \([0-9.]*\)$/\1/p')"
  set -e
  total="$(awk '{ printf "%.2f", $1 + $2 }' <<<"$cpu")"
  out="$out
$(cat "$scratch/stats.txt")"
  templ="$(sed -n 's/.*time spent: *\([0-9.]*\) seconds instantiating.*/\1/p' <<<"$out" | head -1)"
  reach="$(sed -n 's/^ *\([0-9.]*\) seconds reachability analysis.*/\1/p' <<<"$out" | head -1)"
  relev="$(sed -n 's/^ *\([0-9.]*\) seconds creating final representation.*/\1/p' <<<"$out" | head -1)"
  mutex="$(sed -n 's/.*--> Compute mutex between .* TOTAL TIME: *\([0-9.]*\).*/\1/p' <<<"$out" |
    awk '{ t += $1; n++ } END { if (n) printf "%.2f", t }')"
  facts="$(sed -n 's/.*yielding \([0-9]*\) facts and.*/\1/p' <<<"$out" | head -1)"
  acts="$(sed -n 's/.*facts and \([0-9]*\) actions.*/\1/p' <<<"$out" | head -1)"
  # Before the search the counts come from the graph's statistics lines.
  [ -n "$facts" ] || facts="$(sed -n 's/^Number of facts *: *\([0-9]*\).*/\1/p' <<<"$out" | head -1)"
  [ -n "$acts" ] || acts="$(sed -n 's/^Number of actions *: *\([0-9]*\).*/\1/p' <<<"$out" | head -1)"
  printf '%-44s %8s %8s %8s %8s %8s %8s %8s %8s %s\n' "$fam/$(basename "$prob" .pddl)" \
    "${templ:--}" "${reach:--}" "${relev:--}" "${mutex:--}" "${fix:--}" "${total:--}" "${facts:--}" "${acts:--}" \
    "$status"
done <<<"$list"
