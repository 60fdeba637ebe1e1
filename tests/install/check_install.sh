#!/usr/bin/env bash
# What `cmake --install` and cpack make of a build: the expected files in
# their standard places, a desktop entry and AppStream file that validate, a
# manual page that renders, and a .deb that holds the game's files with the
# program in /usr/games and that Debian's lintian finds nothing to say of.
#   check_install.sh BUILD_DIR MULTIARCH
# MULTIARCH names the architecture built for, as Debian's folders do
# (x86_64-linux-gnu, aarch64-linux-gnu); its programs are run, a cross-built
# one through the system's emulator for it (binfmt_misc).
set -euo pipefail
build=$(realpath "$1") multiarch=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "$*"; exit 1; }

# Both hold these; the plain install and the package add their own.
shared=(
  usr/share/applications/org.kelvora.kelvora.desktop
  usr/share/metainfo/org.kelvora.kelvora.metainfo.xml
  usr/share/man/man6/kelvora.6.gz
)
for size in 16 24 32 48 64 128 256; do shared+=("usr/share/icons/hicolor/${size}x${size}/apps/kelvora.png"); done
if [[ -e $build/src/kelvora-video.so ]]; then shared+=("usr/lib/$multiarch/kelvora/kelvora-video.so"); fi
if [[ -e $build/libretro/kelvora_libretro.so ]]; then
  shared+=("usr/lib/$multiarch/libretro/kelvora_libretro.so" usr/share/libretro/info/kelvora_libretro.info)
fi
plain=("${shared[@]}" usr/bin/kelvora usr/share/doc/kelvora/LICENSE usr/share/doc/kelvora/NOTICE.md)
package=("${shared[@]}" usr/games/kelvora usr/share/doc/kelvora/copyright usr/share/doc/kelvora/changelog.Debian.gz
  usr/share/lintian/overrides/kelvora)

cmake --install "$build" --prefix "$stage/usr" >/dev/null
printf '%s
' "${plain[@]}" | sort >"$stage/expected"
(cd "$stage" && find usr -type f | sort) >"$stage/installed"
diff -u "$stage/expected" "$stage/installed"

# The validators' silence: anything they print is a finding.
said=$(desktop-file-validate "$stage/usr/share/applications/org.kelvora.kelvora.desktop" 2>&1) ||
  fail "desktop-file-validate: $said"
[[ -z $said ]] || fail "desktop-file-validate: $said"
# The machine reaches no web site: the URLs are checked for their form only.
# Its verdict's mark is a tick, or a question mark where the locale has none.
said=$(appstreamcli validate --no-net --pedantic "$stage/usr/share/metainfo/org.kelvora.kelvora.metainfo.xml" 2>&1) ||
  fail "appstreamcli: $said"
[[ $(grep -v "^[^ ]* Validation was successful\.$" <<<"$said") == "" ]] || fail "appstreamcli: $said"

# The manual page renders without a warning, says what --help says and
# describes the game as the AppStream file does.
# Unhyphenated, so that its words can be compared.
manual=$(MANWIDTH=80 MANROFFOPT=-rHY=0 man --warnings -l "$stage/usr/share/man/man6/kelvora.6.gz" 2>"$stage/man-warnings")
[[ ! -s "$stage/man-warnings" ]] || fail "man: $(cat "$stage/man-warnings")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
  grep -q "^$heading" <<<"$manual" || fail "the manual page has no $heading"
done
"$stage/usr/bin/kelvora" --help | grep -o -- '--[a-z-]*' | sort -u | while read -r option; do
  grep -q -- "${option//-/.}" <<<"$manual" || fail "the manual page does not name $option"
done
words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
described=$(sed -n '/^DESCRIPTION/,/^[A-Z]/{/^[A-Z]/d;p}' <<<"$manual" | words)
[[ $described == "$(words <"$build/generated/description.txt")" ]] ||
  fail "the manual page's DESCRIPTION is not the game's description: $described"

# The package: the same game in Debian's places.
(cd "$stage" && cpack --config "$build/CPackConfig.cmake" -B "$stage/package" >"$stage/cpack.log" 2>&1) ||
  fail "cpack failed: $(cat "$stage/cpack.log")"
deb=$(ls "$stage"/package/kelvora_*.deb)
printf '%s\n' "${package[@]}" | sort >"$stage/expected"
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$stage/packaged"
diff -u "$stage/expected" "$stage/packaged"
dpkg-deb --field "$deb" Depends | grep -q libsdl2 || fail "the package does not depend on SDL2"
arch=$(dpkg-architecture -t"$multiarch" -qDEB_HOST_ARCH 2>/dev/null)
[[ $(dpkg-deb --field "$deb" Architecture) == "$arch" ]] ||
  fail "the package is for $(dpkg-deb --field "$deb" Architecture), not $arch"
# Lintian's errors, warnings and pedantic tags; as root it says that it would rather not be.
said=$(lintian --pedantic "$deb" 2>&1 | grep -v "^running with root privileges is not recommended!$" || true)
[[ -z $said ]] || fail "lintian: $said"
echo "install and package: ${#plain[@]} files installed, ${#package[@]} packaged"
