#!/usr/bin/env bash
# Debian's RetroArch plays the core under Xvfb: a key held from the first
# frame takes the title and the instructions away (the core's typematic
# repeats it), and RetroArch's screenshot after its last frame shows the
# building's grey walls and doors and the cyan of its car floors. Rewind is
# on at RetroArch's own settings, so a save state is taken every frame.
#   retroarch_reaches_building.sh CORE_DIR
set -euo pipefail
core_dir=$1
here=$(cd "$(dirname "$0")" && pwd)  # png_pixels.py
work=$(mktemp -d)
trap 'kill $ra $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
ra= xvfb=
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cat > "$work/retroarch.cfg" <<CFG
video_driver = "gl"
audio_driver = "null"
input_driver = "x"
video_vsync = "false"
vrr_runloop_enable = "true"
pause_nonactive = "false"
config_save_on_exit = "false"
rewind_enable = "true"
libretro_directory = "$core_dir"
libretro_info_path = "$core_dir"
savestate_directory = "$work"
savefile_directory = "$work"
system_directory = "$work"
screenshot_directory = "$work"
playlist_directory = "$work"
CFG

# The display is there once Xvfb has written its number.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "$!")
read -r xvfb <&3
read -r display <&3
export DISPLAY=:$display

retroarch -L "$core_dir/kelvora_libretro.so" -c "$work/retroarch.cfg" --verbose --log-file="$work/retroarch.log" \
  --max-frames=600 --max-frames-ss --max-frames-ss-path="$work/shot.png" >"$work/out.txt" 2>&1 &
ra=$!
window=$(xdotool search --sync --name RetroArch | head -1)
# '7' is no key of RetroArch's own and no RetroPad button's.
xdotool windowfocus --sync "$window" keydown 7
status=0
wait $ra || status=$?
xdotool keyup 7 || true
ra=
[[ $status -eq 0 ]] || { echo "retroarch ended with status $status" >&2; cat "$work/out.txt" "$work/retroarch.log" >&2; exit 1; }
grep -q 'Initializing rewind buffer' "$work/retroarch.log" || { echo "rewind was not set up" >&2; exit 1; }
[[ -s $work/shot.png ]] || { echo "no screenshot" >&2; exit 1; }
[[ -n ${KELVORA_KEEP_SHOT:-} ]] && cp "$work/shot.png" "$KELVORA_KEEP_SHOT"

# The screenshot's colours, counted: RetroArch writes an 8-bit RGB PNG.
python3 - "$work/shot.png" "$here" <<'PY'
import sys
sys.path.insert(0, sys.argv[2])
from png_pixels import pixels
w, h, shot = pixels(sys.argv[1])
count = {}
for px in shot: count[px] = count.get(px, 0) + 1
grey, cyan, red = count.get(b'\xaa\xaa\xaa', 0), count.get(b'\x55\xff\xff', 0), count.get(b'\xaa\x00\x00', 0)
total = w * h
print(f'{w}x{h}: light grey {grey / total:.1%}, light cyan {cyan / total:.2%}, red {red / total:.2%}')
# The doors and walls are a good part of the picture; the car floors show;
# the title's red letters are gone.
ok = grey > total * 0.10 and cyan > total * 0.002 and red < total * 0.001
sys.exit(0 if ok else 1)
PY
