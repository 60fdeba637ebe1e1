#!/usr/bin/env bash
# The Windows build under Wine against the Linux build: one case a run, in a
# folder and a Wine prefix of its own.
#   against_linux.sh CASE LINUX_KELVORA WINDOWS_DIR DATA_DIR
# CASE is one of the functions below; WINDOWS_DIR holds kelvora.exe and
# kelvora-console.exe. Every output the two builds write is compared byte
# for byte.
set -euo pipefail
case_name=$1 linux=$2 windows=$3 data=$4
work=$(mktemp -d)
xvfb=
trap '[[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null; WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all LANG=C.UTF-8 HOME=$work/home
mkdir -p "$HOME"
cd "$work"
won=$data/won_game.keys

fail() {
  echo "$case_name: $*" >&2
  exit 1
}
same() {  # same FILE...: each file the Windows run wrote equals the Linux run's
  local f
  for f in "$@"; do
    [[ -s windows/$f ]] || fail "the Windows build wrote no $f"
    cmp "linux/$f" "windows/$f" || fail "$f differs from the Linux build's"
  done
}
both() {  # both ARGS...: the same command line in linux/ and in windows/
  mkdir -p linux windows
  (cd linux && "$linux" "$@") || fail "the Linux build ended with status $?"
  (cd windows && wine "$windows/kelvora-console.exe" "$@") || fail "the Windows build ended with status $?"
}
display() {  # Xvfb on a free display, for the window
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "$!")
  read -r xvfb <&3
  read -r number <&3
  export DISPLAY=:$number
}

# The recorded won game, and the same game cut short at three points (on
# the title, inside the first game, on the way to the second floor's gem):
# trace, recording and screenshots.
script_table() {
  local lines
  for lines in 4 40 300 0; do
    if [[ $lines -eq 0 ]]; then cp "$won" game.keys; else head -n "$lines" "$won" >game.keys; fi
    rm -rf linux windows
    both --headless --keys ../game.keys --trace t.jsonl --record r.keys --screenshot 1=first.png \
      --screenshot 3=third.png --screenshot end=end.png
    same t.jsonl r.keys first.png third.png end.png
  done
}

# A GIF is the screen's own colours and delays: the same bytes. VP9 and H.264
# come from the same encoders' sources and are checked to be there whole.
videos() {
  both --keys "$won" --video game.gif
  same game.gif
  wine "$windows/kelvora-console.exe" --keys "$won" --video game.webm || fail "no WebM: status $?"
  wine "$windows/kelvora-console.exe" --keys "$won" --video game.mp4 || fail "no MP4: status $?"
  [[ $(head -c 4 game.webm | od -An -tx1 | tr -d ' ') == 1a45dfa3 ]] || fail "game.webm is no WebM"
  [[ $(head -c 8 game.mp4 | tail -c 4) == ftyp ]] || fail "game.mp4 is no MP4"
}

# Outputs over files that are there: Windows renames over none by itself.
over_existing_files() {
  mkdir -p linux windows
  for d in linux windows; do printf 'last time\r\n' | tee $d/t.jsonl $d/r.keys $d/end.png >/dev/null; done
  both --headless --keys "$won" --trace t.jsonl --record r.keys --screenshot end=end.png
  same t.jsonl r.keys end.png
  # Another file is not the input script, however alike their names and contents.
  cp "$won" windows/copy.keys
  (cd windows && wine "$windows/kelvora-console.exe" --headless --keys copy.keys --screenshot end=won.png) ||
    fail "a screenshot beside the input script was refused"
  # The input script itself is, by any name.
  if (cd windows && wine "$windows/kelvora-console.exe" --headless --keys copy.keys --record COPY.KEYS 2>err.txt); then
    fail "the input script was overwritten"
  fi
  grep -q "would overwrite the input script" windows/err.txt || fail "no refusal: $(cat windows/err.txt)"
  cmp "$won" windows/copy.keys || fail "the input script changed"
}

# Names beyond ASCII, from the command line to the file.
unicode_names() {
  local name='Spielstände ü 日本'
  mkdir -p "linux/$name" "windows/$name"
  cp "$won" "linux/$name/gewonnen.keys"
  cp "$won" "windows/$name/gewonnen.keys"
  both --headless --keys "$name/gewonnen.keys" --trace "$name/spur.jsonl" --screenshot "end=$name/ende.png"
  same "$name/spur.jsonl" "$name/ende.png"
}

# Ctrl+C in the console while the window plays: the run ends as on Linux,
# with status 130, the recording complete and the trace on a whole line.
ctrl_c() {
  display
  mkdir windows
  cd windows
  wine "$windows/kelvora-console.exe" --keys "$won" --renderer software --record r.keys --trace t.jsonl &
  local game=$! lines=0 status=0
  # A few ticks of play first; bounded by the game's own end.
  for _ in $(seq 1 600); do
    lines=$( (wc -l <t.jsonl) 2>/dev/null || echo 0)
    [[ $lines -ge 60 ]] && break
    kill -0 $game 2>/dev/null || break
    sleep 0.05
  done
  [[ $lines -ge 60 ]] || fail "the window did not play"
  kill -INT $game
  wait $game || status=$?
  [[ $status -eq 130 ]] || fail "ended with status $status, not 130"
  [[ $(tail -c 1 r.keys | od -An -c | tr -d ' ') == '\n' ]] || fail "the recording ends inside a line"
  [[ $(tail -c 1 t.jsonl | od -An -c | tr -d ' ') == '\n' ]] || fail "the trace ends inside a line"
  # The recording plays back on Linux, to the end.
  "$linux" --headless --keys r.keys --trace replay.jsonl || fail "the recording does not play back"
}

# The window replaying the won game shows the same screens and writes the
# same trace as the headless Linux run; SDL's own Windows driver, though
# DISPLAY is set.
window_replay() {
  display
  mkdir -p linux windows
  (cd linux && "$linux" --headless --keys "$won" --trace t.jsonl --screenshot 500=mid.png --screenshot end=end.png)
  (cd windows && wine "$windows/kelvora.exe" --keys "$won" --renderer software --trace t.jsonl \
    --screenshot 500=mid.png --screenshot end=end.png) || fail "the window ended with status $?"
  same t.jsonl mid.png end.png
}

# The windowed program reaches the console it was started from.
windowed_messages() {
  mkdir windows
  local out
  out=$(wine "$windows/kelvora.exe" --version) || fail "--version ended with status $?"
  [[ $out == "kelvora "* ]] || fail "--version said '$out'"
  wine "$windows/kelvora.exe" --help | grep -q "^Usage: kelvora" || fail "--help did not reach the console"
  if wine "$windows/kelvora.exe" --scale 99 2>windows/err.txt; then fail "--scale 99 accepted"; fi
  grep -q "scale" windows/err.txt || fail "no message: $(cat windows/err.txt)"
}

# A save state made by one build's core restores in the other's to the same
# frames, both ways: a state is the run's inputs. LINUX_CORE and
# LINUX_STATE_EXCHANGE name the Linux core and the tests' front end for it.
save_states_between_builds() {
  local exchange=$windows/../tests/windows/kelvora_state_exchange.exe core=$windows/../libretro/kelvora_libretro.dll
  "$LINUX_STATE_EXCHANGE" "$LINUX_CORE" save linux.state linux.frames || fail "the Linux core saved no state"
  wine "$exchange" "$core" restore linux.state windows-from-linux.frames || fail "the DLL refused the Linux state"
  cmp linux.frames windows-from-linux.frames || fail "the DLL's frames after the Linux state differ"
  wine "$exchange" "$core" save windows.state windows.frames || fail "the DLL saved no state"
  cmp linux.state windows.state || fail "the two cores' states of the same run differ"
  "$LINUX_STATE_EXCHANGE" "$LINUX_CORE" restore windows.state linux-from-windows.frames ||
    fail "the Linux core refused the DLL's state"
  cmp windows.frames linux-from-windows.frames || fail "the Linux core's frames after the DLL's state differ"
}

# The ZIP as a player gets it, unpacked and started in an empty Wine prefix
# with no HOME and no XDG folders: the window opens, F12 saves the screen
# into the Pictures folder, F11's fullscreen is remembered in the app-data
# folder.
zip_in_an_empty_prefix() {
  display
  local zip
  zip=$(compgen -G "$windows/../KELVORA-*-win64.zip") || fail "no ZIP beside the build"
  local top
  top=$(basename "$zip" .zip)
  local files
  files=$(unzip -Z1 "$zip" | grep -v '/$' | sort | tr '\n' ' ')
  [[ $files == "$top/FONTS-NOTICE.md $top/LICENSE $top/README.md $top/kelvora-console.exe $top/kelvora.exe $top/kelvora_libretro.dll $top/kelvora_libretro.info " ]] ||
    fail "the ZIP holds $files"
  unzip -q "$zip"
  env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR -u XDG_PICTURES_DIR \
    wine "$top/kelvora.exe" --renderer software >out.txt 2>&1 &
  local window
  window=$(timeout 60 xdotool search --sync --name '^KELVORA' | head -1) || fail "no window: $(cat out.txt)"
  xdotool windowfocus --sync "$window" key F12
  local users=$WINEPREFIX/drive_c/users/$(id -un) shot=
  for _ in $(seq 1 200); do
    shot=$(compgen -G "$users/Pictures/KELVORA/kelvora-*.png" | head -1) && break
    sleep 0.05
  done
  [[ -n $shot ]] || fail "F12 saved nothing into Pictures/KELVORA: $(cat out.txt)"
  # A PNG of the game's 640 x 350 screen.
  [[ $(od -An -tx1 -j16 -N8 "$shot" | tr -d ' \n') == 000002800000015e ]] || fail "$shot is not the screen"
  xdotool windowfocus --sync "$window" key F11
  local settings=$users/AppData/Roaming/KELVORA/kelvora.conf
  for _ in $(seq 1 200); do
    grep -q '^fullscreen = yes' "$settings" 2>/dev/null && break
    sleep 0.05
  done
  grep -q '^fullscreen = yes' "$settings" || fail "F11 was not remembered in $settings"
}

declare -F "$case_name" >/dev/null || fail "no such case"
"$case_name"
echo "$case_name: the same as on Linux"
