#!/usr/bin/env bash
# What `cmake --install` and cpack make of a build: the expected files in
# their standard places, a desktop entry and AppStream file that validate, a
# manual page that renders and a .deb that holds them all.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/usr" >/dev/null
expected=(
  usr/bin/kelvora
  usr/share/applications/kelvora.desktop
  usr/share/metainfo/org.kelvora.Kelvora.metainfo.xml
  usr/share/man/man6/kelvora.6
  usr/share/doc/kelvora/NOTICE.md
)
if [[ -e $build/libretro/kelvora_libretro.so ]]; then
  expected+=("usr/lib/$(gcc -print-multiarch)/libretro/kelvora_libretro.so" usr/share/libretro/info/kelvora_libretro.info)
fi
for size in 16 24 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kelvora.png"); done
printf '%s\n' "${expected[@]}" | sort >"$stage/expected"
(cd "$stage" && find usr -type f | sort) >"$stage/installed"
diff -u "$stage/expected" "$stage/installed"

desktop-file-validate "$stage/usr/share/applications/kelvora.desktop"
appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/org.kelvora.Kelvora.metainfo.xml" >/dev/null
# The manual page renders without a warning and says what --help says.
manual=$(MANWIDTH=80 man --warnings -l "$stage/usr/share/man/man6/kelvora.6" 2>"$stage/man-warnings")
[[ ! -s "$stage/man-warnings" ]] || { cat "$stage/man-warnings"; exit 1; }
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
  grep -q "^$heading" <<<"$manual" || { echo "the manual page has no $heading"; exit 1; }
done
"$stage/usr/bin/kelvora" --help | grep -o -- '--[a-z-]*' | sort -u | while read -r option; do
  grep -q -- "${option//-/.}" <<<"$manual" || { echo "the manual page does not name $option"; exit 1; }
done

# The package holds the same files.
(cd "$stage" && cpack --config "$build/CPackConfig.cmake" -B "$stage/package" >/dev/null 2>&1) ||
  { echo "cpack failed"; exit 1; }
deb=$(ls "$stage"/package/kelvora_*.deb)
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$stage/packaged"
diff -u "$stage/expected" "$stage/packaged"
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || { echo "the package does not depend on SDL2"; exit 1; }
echo "install and package: ${#expected[@]} files"
