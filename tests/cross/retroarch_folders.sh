#!/usr/bin/env bash
# The install puts the core and its .info where Debian's RetroArch for the
# architecture built for looks by default: the folders its own configuration
# file names, read from Debian's retroarch package of that architecture.
#   retroarch_folders.sh BUILD_DIR DEBIAN_ARCH
set -euo pipefail
build=$(realpath "$1") arch=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "retroarch_folders: $*"; exit 1; }

# As root, apt downloads as a user of its own, which must be able to write there.
mkdir "$work/deb"
[[ $(id -u) -ne 0 ]] || chown _apt "$work/deb"
(cd "$work/deb" && apt-get download -q "retroarch:$arch" >"$work/download.log" 2>&1) ||
  fail "cannot fetch Debian's retroarch:$arch: $(cat "$work/download.log")"
dpkg-deb --fsys-tarfile "$work"/deb/retroarch_*.deb | tar -xO ./etc/retroarch.cfg >"$work/retroarch.cfg"
setting() { sed -n "s|^$1 = \"\\(.*\\)\"\$|\\1|p" "$work/retroarch.cfg"; }
cores=$(setting libretro_directory) infos=$(setting libretro_info_path)
[[ -n $cores && -n $infos ]] || fail "retroarch.cfg names no folder of cores or of info files"

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
[[ -f $work/root/$cores/kelvora_libretro.so ]] || fail "no core in $cores: $(cd "$work/root" && find . -name '*libretro*')"
[[ -f $work/root/$infos/kelvora_libretro.info ]] || fail "no info file in $infos"
file -L "$work/root/$cores/kelvora_libretro.so" | grep -q "shared object" || fail "the core is no shared object"
echo "retroarch_folders: the core in $cores, its info in $infos"
