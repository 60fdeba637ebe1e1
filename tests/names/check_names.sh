#!/usr/bin/env bash
# Every test's name as CTest lists it reads as a sentence: no dump of a
# parameter's bytes, no value printed behind a '#', no case known only by
# its number.
#   tests/names/check_names.sh BUILD-DIR
set -euo pipefail
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $names ]] || { echo "$1: ctest lists no tests"; exit 1; }
unreadable=$(grep -E '#|GetParam|byte object|/[0-9]+(/|$)' <<<"$names" || true)
if [[ -n $unreadable ]]; then
  echo "tests whose names are not readable (give the case a name, the parameter a printer):"
  echo "$unreadable"
  exit 1
fi
echo "$(wc -l <<<"$names") test names, each readable"
