#!/usr/bin/env bash
# Checks every plan file that the planner wrote into a folder with the plan
# checker. The planner names its plan files after the problem file
# (plan_<problem>.SOL, plan_<problem>_<k>.SOL) and writes them next to it, so
# each plan is checked against the problem of its name in the same folder.
# Prints one line per plan and a summary; exits 1 when a plan is invalid or
# unreadable ("no solution" files are counted apart and do not fail).
# Usage: bench/check_plans.sh DOMAIN FOLDER [TOLERANCE]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || { echo "usage: $0 DOMAIN FOLDER [TOLERANCE]" >&2; exit 2; }
domain="$1"
folder="$2"
tolerance="${3:-0.001}"
checker="${PLANCHECK:-$here/build/plancheck}"
[ -x "$checker" ] || { echo "build the checker first: make build" >&2; exit 2; }
valid=0 invalid=0 unreadable=0 nosol=0
shopt -s nullglob
for plan in "$folder"/plan_*.SOL; do
  name="$(basename "$plan" .SOL)"
  name="${name#plan_}"
  problem="$folder/$name"
  # Numbered files: plan_<problem>_<k>.SOL
  if [ ! -f "$problem" ] && [[ "$name" =~ ^(.*)_[0-9]+$ ]]; then problem="$folder/${BASH_REMATCH[1]}"; fi
  if [ ! -f "$problem" ]; then
    echo "$plan: no problem file for it"
    unreadable=$((unreadable + 1))
    continue
  fi
  set +e
  out="$("$checker" -t "$tolerance" "$domain" "$problem" "$plan" 2>&1)"
  status=$?
  set -e
  verdict="$(printf '%s\n' "$out" | tail -n 1)"
  echo "$plan: $verdict"
  case "$status" in
    0) valid=$((valid + 1)) ;;
    3) nosol=$((nosol + 1)) ;;
    2) unreadable=$((unreadable + 1)) ;;
    *) invalid=$((invalid + 1)) ;;
  esac
done
echo "plans: $valid valid, $invalid invalid, $unreadable unreadable, $nosol no solution"
[ $((invalid + unreadable)) -eq 0 ]
