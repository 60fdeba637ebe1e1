#!/usr/bin/env bash
# The headless host of a cross-built program, under the emulator, writes the
# native program's bytes: for each script of the table, the same screenshots,
# trace and recording, the same messages and exit status; and each replays
# the other's recording, its check lines holding.
#   same_bytes.sh NATIVE_PROGRAM CROSS_PROGRAM EMULATOR DATA_DIR
set -euo pipefail
native=$(realpath "$1") cross=$(realpath "$2") emulator=$3 data=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "same_bytes: $*"; exit 1; }

# A script of random keys, the same every time: walks, calls, rides, floors
# and new games, never quitting.
awk 'BEGIN {
  srand(30); split("LEFT RIGHT UP DOWN 1 2 3 4 5 6 7 SPACE y", keys, " ")
  print "1 SPACE"; print "2 SPACE"
  for (read = 3; read < 6000; read += 1 + int(rand() * 9)) print read, keys[1 + int(rand() * 13)]
  print read, "END"
}' >"$work/random.keys"
printf '3400 END\n' >"$work/title.keys"
printf '1 SPACE\n+1 !\n+1 SPACE\n+1 SPACE\n+1 SPACE\n+400 END\n' >"$work/credits.keys"
printf '1 SPACE\n2 SPACE\n3 LEFT\n+120 ESC\n+1 ESC\n+1 n\n+1 SPACE\n' >"$work/give_up.keys"
# Walking into the guard, and another game.
printf '1 SPACE\n2 SPACE\n3 RIGHT\n+300 LEFT\n+300 RIGHT\n+300 LEFT\n+300 RIGHT\n+1200 y\n+1 SPACE\n+1 SPACE\n+300 END\n' \
  >"$work/wander.keys"
cp "$data/won_game.keys" "$work/won_game.keys"

# name   the reads of its screenshots (and the end)
cases="
won_game 1 700 1600 2600 3600 4040
random   100 1000 2500 4000 5500
title    200 1500 3000
credits  2 4 6
give_up  50 123 125
wander   100 300 346 600
"

checked=0
while read -r name reads; do
  [[ -n $name ]] || continue
  shots=()
  for read in $reads end; do shots+=(--screenshot "$read=shot-$read.png"); done
  for side in native cross; do
    mkdir "$work/$name-$side"
    run=("$native")
    [[ $side == native ]] || run=("$emulator" "$cross")
    status=0
    (cd "$work/$name-$side" &&
      "${run[@]}" --headless --keys "$work/$name.keys" --trace trace.jsonl --record recording.keys "${shots[@]}" \
        >stdout 2>stderr) || status=$?
    echo "$status" >"$work/$name-$side/status"
  done
  [[ $(cat "$work/$name-native/status") == 0 ]] || fail "$name: the native program ended with status $(cat "$work/$name-native/status"): $(cat "$work/$name-native/stderr")"
  diff -r "$work/$name-native" "$work/$name-cross" >"$work/diff" || fail "$name: the outputs differ: $(head -c 2000 "$work/diff")"
  # The comparison is of something: every screenshot, a trace of the play
  # and a recording with its check lines.
  for read in $reads end; do
    file "$work/$name-native/shot-$read.png" | grep -q "PNG image data, 640 x 350" || fail "$name: no screenshot at $read"
  done
  [[ $(md5sum "$work/$name-native"/shot-*.png | awk '{print $1}' | sort -u | wc -l) -ge 2 ]] ||
    fail "$name: its screenshots are all alike"
  grep -q ' CHECK ' "$work/$name-native/recording.keys" || fail "$name: a recording without check lines"
  # Each replays the other's recording to the same end.
  "$emulator" "$cross" --headless --keys "$work/$name-native/recording.keys" ||
    fail "$name: the cross-built program does not replay the native recording"
  "$native" --headless --keys "$work/$name-cross/recording.keys" ||
    fail "$name: the native program does not replay the cross-built recording"
  checked=$((checked + 1))
done <<<"$cases"
[[ -s "$work/won_game-native/trace.jsonl" && -s "$work/random-native/trace.jsonl" ]] || fail "no trace of the play"
echo "same_bytes: $checked scripts, the same bytes on both"
