#!/usr/bin/env bash
# The trace's check that it names every field of the game state: the trace
# compiles against the game state as it is, and fails against one with a
# field added and no entry for it in the trace.
#   tests/trace_guard/check.sh CXX SRC-DIR CONFIGURED-DIR
set -euo pipefail
cxx=$1 src=$2 configured=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

compile() { "$cxx" -std=c++20 -fsyntax-only -I "$1" -I "$src" -I "$configured" "$src/programs/session/trace.cpp" 2>&1; }

mkdir -p "$work/as_it_is/state" "$work/one_more/state"
cp "$src/state/game_state.h" "$work/as_it_is/state/"
sed 's/^struct GameState {$/&\n    int16_t fieldTheTraceLacks = 0;/' "$src/state/game_state.h" >"$work/one_more/state/game_state.h"
grep -q fieldTheTraceLacks "$work/one_more/state/game_state.h" || { echo "no struct GameState to add a field to"; exit 1; }

compile "$work/as_it_is" >/dev/null || { echo "the trace does not compile against the game state as it is"; exit 1; }
if output=$(compile "$work/one_more"); then
  echo "the trace compiled against a game state with a field it lacks"
  exit 1
fi
grep -q "a field of GameState has no entry in the trace" <<<"$output" || { echo "$output"; exit 1; }
echo "a field of GameState without an entry in the trace fails to compile"
