#!/usr/bin/env bash
# Debian's RetroArch plays the core under Xvfb with a recording given as
# content, and RetroArch's screenshot after its last frame is compared with
# the headless host's screen where the recording ends:
#   run-ahead   a game given up at once, played with run-ahead at 2 frames
#               (single instance, and second instance): the lose prompt shows
#               exactly as without run-ahead
#   content     the recorded won game's first minutes, given up at its end:
#               it replays to its end, says so, and shows where it ended
#   retroarch_plays.sh CORE_DIR KELVORA TEST_DATA MODE
set -euo pipefail
core_dir=$1 kelvora=$2 data=$3 mode=$4
here=$(cd "$(dirname "$0")" && pwd)  # png_pixels.py
work=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; [[ -n ${KELVORA_KEEP:-} ]] || rm -rf "$work"' EXIT
xvfb=
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "$!")
read -r xvfb <&3
read -r display <&3
export DISPLAY=:$display

# RetroArch with its own settings, given CONTENT, for FRAMES frames, with
# the extra settings given; its screenshot lands in $work/NAME.png.
play() {
  local name=$1 content=$2 frames=$3
  shift 3
  {
    cat <<CFG
video_driver = "gl"
audio_driver = "null"
input_driver = "x"
video_vsync = "false"
vrr_runloop_enable = "true"
pause_nonactive = "false"
config_save_on_exit = "false"
video_gpu_screenshot = "false"
libretro_directory = "$core_dir"
libretro_info_path = "$core_dir"
savestate_directory = "$work"
savefile_directory = "$work"
system_directory = "$work"
screenshot_directory = "$work"
playlist_directory = "$work"
CFG
    printf '%s\n' "$@"
  } > "$work/$name.cfg"
  local status=0
  retroarch -L "$core_dir/kelvora_libretro.so" "$content" -c "$work/$name.cfg" --verbose \
    --log-file="$work/$name.log" --max-frames="$frames" --max-frames-ss --max-frames-ss-path="$work/$name.png" \
    >"$work/$name.out" 2>&1 </dev/null || status=$?
  if [[ $status -ne 0 || ! -s $work/$name.png ]]; then
    echo "$name: retroarch ended with status $status and no screenshot" >&2
    cat "$work/$name.out" "$work/$name.log" >&2
    exit 1
  fi
}

# The headless host's screen where SCRIPT ends, as a PNG.
headless() {
  "$kelvora" --headless --keys "$1" --screenshot "end=$2"
}

# Whether RetroArch's screenshot (an RGB PNG of the core's frame) is the
# headless screen pixel for pixel; prints what it found, and how many of
# the pixels are of the given colour.
compare() {
  python3 - "$1" "$2" "$3" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[4])
from png_pixels import pixels
w1, h1, shot = pixels(sys.argv[1])
w2, h2, screen = pixels(sys.argv[2])
colour = bytes.fromhex(sys.argv[3])
differ = sum(a != b for a, b in zip(shot, screen)) if (w1, h1) == (w2, h2) else -1
print(f'{w1}x{h1} against {w2}x{h2}: {differ} pixels differ, {shot.count(colour)} of {sys.argv[3]}')
sys.exit(0 if differ == 0 and shot.count(colour) > 1000 else 1)
PY
}

case $mode in
  run-ahead)
    printf '1 SPACE\n2 SPACE\n3 ESC\n4 END\n' > "$work/giveup.keys"
    headless "$work/giveup.keys" "$work/expected.png"
    for second in false true; do
      play "ahead-$second" "$work/giveup.keys" 400 'run_ahead_enabled = "true"' 'run_ahead_frames = "2"' \
        "run_ahead_secondary_instance = \"$second\""
      grep -q 'Run-Ahead\|runahead\|run-ahead\|Run Ahead' "$work/ahead-$second.log" ||
        echo "(RetroArch's log does not name run-ahead)"
      # The box of the lose prompt is red (AA0000).
      compare "$work/ahead-$second.png" "$work/expected.png" aa0000 || { cat "$work/ahead-$second.log" >&2; exit 1; }
    done
    ;;
  content)
    # The won game's first three hundred reads, then ESC: the recording
    # ends at the lose prompt, where the game waits.
    awk '!/^#/ && $1 < 300' "$data/won_game.keys" > "$work/cut.keys"
    printf '300 ESC\n301 END\n' >> "$work/cut.keys"
    headless "$work/cut.keys" "$work/expected.png"
    play content "$work/cut.keys" 1000
    grep -q 'The recording has played to its end' "$work/content.log" ||
      { echo "the core did not say the recording ended" >&2; cat "$work/content.log" >&2; exit 1; }
    compare "$work/content.png" "$work/expected.png" aa0000 || { cat "$work/content.log" >&2; exit 1; }
    ;;
  *)
    echo "retroarch_plays.sh: no mode $mode" >&2
    exit 2
    ;;
esac
