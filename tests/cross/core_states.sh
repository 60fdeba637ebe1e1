#!/usr/bin/env bash
# The cross-built libretro core, under the tests' own front end built for the
# same architecture and run under the emulator, shows the native core's
# pictures frame for frame on a table of inputs; rewinds through its states
# to the same frames; and a state saved by either core restores in the other
# to the frames the saving core went on to show. The states are carried, not
# read: whatever their form, they must bring the same frames back.
#   core_states.sh NATIVE_FRONT_END NATIVE_CORE CROSS_FRONT_END CROSS_CORE EMULATOR
set -euo pipefail
native=("$1" "$2") cross=("$5" "$3" "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "core_states: $*"; exit 1; }
frames=4000 save_at=1500 rewind_from=2500 rewind_count=120

"${native[@]}" $frames "$work/native.frames" --save-at $save_at "$work/native.state" \
  --rewind $rewind_from $rewind_count || fail "the native core did not play"
"${cross[@]}" $frames "$work/cross.frames" --save-at $save_at "$work/cross.state" \
  --rewind $rewind_from $rewind_count || fail "the cross-built core did not play"

# The play is of something: the title, the instructions and a game, with a
# new picture in most frames.
pictures=$(sed '/^rewind$/q' "$work/native.frames" | awk '{print $2}' | sort -u | wc -l)
((pictures > frames / 4)) || fail "only $pictures pictures in $frames frames"
diff "$work/native.frames" "$work/cross.frames" >"$work/diff" ||
  fail "the cores' frames differ (native <, cross-built >): $(head -n 6 "$work/diff")"

# Each step back shows the frame that followed the state when it was made.
awk '/^rewind$/ {back = 1; next} !back {shown[$1] = $2; next}
     {++steps; if (shown[$1] != $2) {print "frame " $1 " after a step back: " $2 ", not " shown[$1]; bad = 1}}
     END {if (steps != '$rewind_count') {print steps " steps back, not '$rewind_count'"; bad = 1}; exit bad}' \
  "$work/native.frames" || fail "rewinding the native core"

# A state of one architecture's core restored in the other's.
tail -n +$((save_at + 1)) "$work/native.frames" | sed '/^rewind$/,$d' >"$work/onwards"
"${cross[@]}" $frames "$work/cross-from-native" --restore $save_at "$work/native.state" ||
  fail "the cross-built core did not restore the native core's state"
"${native[@]}" $frames "$work/native-from-cross" --restore $save_at "$work/cross.state" ||
  fail "the native core did not restore the cross-built core's state"
for restored in cross-from-native native-from-cross; do
  diff "$work/onwards" "$work/$restored" >"$work/diff" ||
    fail "$restored: not the frames after the state (saved <, restored >): $(head -n 6 "$work/diff")"
done
echo "core_states: $frames frames ($pictures pictures) and $rewind_count steps back alike; states restored both ways"
