#!/usr/bin/env bash
# Profiles the planner on one problem with perf (installed with apt-get when
# missing) and prints the hottest functions with their shares.
#
# usage: bench/profile.sh [-b BUILD] [-x "PLANNER OPTIONS"] DOMAIN PROBLEM
#   -b  build folder holding tav (default build, a release build: make build)
#   -x  planner options (default "-speed -seed 1")
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
options="-speed -seed 1"
while getopts "b:x:" opt; do
  case $opt in
    b) build=$(cd "$OPTARG" && pwd) ;;
    x) options=$OPTARG ;;
    *) sed -n '5,7p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { sed -n '5,7p' "$0" >&2; exit 2; }
[ -x "$build/tav" ] || { echo "profile.sh: $build/tav is missing (make build)" >&2; exit 2; }
if ! command -v perf > /dev/null; then
  [ "$(id -u)" -eq 0 ] || { echo "profile.sh: perf is missing (apt-get install linux-perf)" >&2; exit 2; }
  DEBIAN_FRONTEND=noninteractive apt-get install -y linux-perf > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$1" "$work/domain.pddl"
cp "$2" "$work/problem.pddl"
# shellcheck disable=SC2086
(cd "$work" && perf record -q -g -o perf.data "$build/tav" -o domain.pddl -f problem.pddl $options > out.txt 2>&1) || true
grep -E "Total Num Flips|Search time" "$work/out.txt" || true
perf report -i "$work/perf.data" --no-children --stdio --sort symbol 2> /dev/null |
  grep -E "^ +[0-9.]+%" | head -n 15
