#!/usr/bin/env bash
# The Debian package from end to end: build it, check it with lintian and
# its manual page with man, install it with apt-get,
# check what it put where, start the game the way a desktop does (from the
# Exec line of the installed desktop entry) in a throwaway home under Xvfb,
# see the window and the record file in the player's data folder, quit with
# Escape, and remove the package again.
#
# It installs into the system, so it needs root; without root it is skipped
# (status 77). It is skipped too when a flipwell package is installed
# already, since removing it afterwards would take away someone's game.
#   sudo tests/e2e/deb_test.sh [build folder]
set -euo pipefail

app_id=org.flipwell.Flipwell
desktop_file=/usr/share/applications/$app_id.desktop

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs inside an X server of its own (with_xvfb.sh): starts the game from the
# desktop entry, as the player would, in a folder that is neither home nor the
# data folder.
if [ "${1:-}" = "--under-xvfb" ]; then
  home="$2"
  elsewhere="$3"
  # The Exec line of the [Desktop Entry] group, without field codes such as
  # %U; our entry's line needs no quoting rules beyond the shell's words.
  exec_line="$(awk '
    /^\[/ { group = $0; next }
    group == "[Desktop Entry]" && /^Exec=/ { sub(/^Exec=/, ""); print; exit }
  ' "$desktop_file")"
  [ -n "$exec_line" ] || fail "no Exec line in $desktop_file"
  exec_line="$(printf '%s' "$exec_line" | sed -E 's/ ?%[fFuUdDnNickvm]//g')"
  read -r -a launch <<<"$exec_line"
  echo "starting: ${launch[*]}"

  cd "$elsewhere"
  # A desktop session's PATH on Debian, which has the games folder (root's
  # own has not).
  env -u XDG_DATA_HOME HOME="$home" ALSOFT_DRIVERS=null \
    PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games "${launch[@]}" &
  game=$!

  window=""
  for _ in $(seq 100); do
    window="$(xdotool search --onlyvisible --name '^Flipwell$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.2
  done
  [ -n "$window" ] || { kill "$game"; fail "no visible window named Flipwell"; }
  echo "window $window is up"
  # The launcher hands over to the program by its own plain path, which is
  # what ps and a task manager show.
  command_line="$(ps -o args= -p "$game")"
  [ "$command_line" = /usr/libexec/flipwell/flipwell ] ||
    { kill "$game"; fail "the game runs as \"$command_line\""; }

  record="$home/.local/share/flipwell/data/flipwell.sav"
  for _ in $(seq 50); do
    [ -f "$record" ] && break
    sleep 0.2
  done
  [ -f "$record" ] || { kill "$game"; fail "no record file at $record"; }
  [ ! -e "$elsewhere/data" ] || { kill "$game"; fail "the game made its data folder in the folder it was started from"; }

  xdotool key --window "$window" Escape
  for _ in $(seq 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$game" 2>/dev/null; then
    kill "$game"
    fail "the game did not end on Escape"
  fi
  status=0
  wait "$game" || status=$?
  [ "$status" -eq 0 ] || fail "the game ended with status $status after Escape"
  echo "the game ended with status 0"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' flipwell 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIP: a flipwell package is installed already; this test would replace and remove it"
  exit 77
fi
for tool in Xvfb xdotool apt-get dpkg-shlibdeps readelf appstreamcli desktop-file-validate lintian man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

root="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
# apt's download user must be able to read the package from here.
chmod 755 "$work"
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then
    env DEBIAN_FRONTEND=noninteractive apt-get remove -y flipwell >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

build_dir="${1:-$work/build}"
deb="$(FLIPWELL_DEB_BUILD_DIR="$build_dir" "$root/packaging/build-deb.sh")"
echo "built $deb"
cp "$deb" "$work/"
deb="$work/$(basename "$deb")"

# The package's own metadata, as a software centre would read it.
[ "$(dpkg-deb -f "$deb" Package)" = flipwell ] || fail "package name"
# The version is the one the program was built with, as its About box says.
program_info="$build_dir/generated/platform/program_info.h"
[ -f "$program_info" ] || fail "the build has no $program_info"
version="$(sed -n 's/^inline constexpr const char\* kProgramVersion = "\(.*\)";$/\1/p' "$program_info")"
[ -n "$version" ] || fail "no kProgramVersion in $program_info"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  fail "package version $(dpkg-deb -f "$deb" Version), the program's $version"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "package section"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks Qt Widgets: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Depends | grep -q libopenal1 || fail "Depends lacks OpenAL: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Recommends | grep -q qt6-wayland || fail "Recommends lacks Qt's Wayland plug-in: $(dpkg-deb -f "$deb" Recommends)"
mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
appstreamcli validate-tree --no-net "$work/tree/usr" || fail "AppStream metadata"
desktop-file-validate "$work/tree$desktop_file" || fail "desktop entry"
# The manual page formats without a warning and has the sections a player
# looks for.
man_page="$work/tree/usr/share/man/man6/flipwell.6.gz"
[ -f "$man_page" ] || fail "the package has no flipwell(6)"
manual="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man_page" 2>"$work/man-warnings")" ||
  fail "man cannot show flipwell(6)"
[ ! -s "$work/man-warnings" ] || fail "flipwell(6) formats with warnings: $(cat "$work/man-warnings")"
for section in NAME SYNOPSIS DESCRIPTION "HOW TO PLAY" FILES PLUG-IN ENVIRONMENT; do
  printf '%s\n' "$manual" | grep -q "^$section" || fail "flipwell(6) has no $section section"
done
printf '%s\n' "$manual" | grep -q 'QT_LOGGING_RULES' || fail "flipwell(6) does not tell how to turn the diagnostics on"
# Debian's own checks of a package: no error may be left. Warnings are shown.
lintian --fail-on error --display-level ">=warning" "$deb" || fail "lintian reports errors"

env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb"
installed=1

[ -x /usr/games/flipwell ] || fail "no launcher at /usr/games/flipwell"
[ -x /usr/libexec/flipwell/flipwell ] || fail "no program at /usr/libexec/flipwell/flipwell"
[ -f /usr/share/metainfo/$app_id.metainfo.xml ] || fail "no AppStream metadata"
for size in 16 22 24 32 48 64 128 256 512; do
  icon=/usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$icon" ] || fail "no icon $icon"
done
# A build-tree library path in the installed program would break it once the
# build folder is gone.
if readelf -d /usr/libexec/flipwell/flipwell | grep -Eq 'RPATH|RUNPATH'; then
  fail "the installed program carries a library search path: $(readelf -d /usr/libexec/flipwell/flipwell | grep -E 'RPATH|RUNPATH')"
fi
grep -qx "Icon=$app_id" "$desktop_file" || fail "the desktop entry's icon is not $app_id"
# A software centre and the desktop's menu tell that the game speaks Japanese.
grep -q '<lang>ja</lang>' /usr/share/metainfo/$app_id.metainfo.xml || fail "the AppStream metadata names no language"
grep -q '^Comment=.*Japanese' "$desktop_file" || fail "the desktop entry's comment does not say the texts are Japanese"
# The plug-in guide the manual page points to, and its example, which builds
# where it lies.
[ -f /usr/share/doc/flipwell/plugin.md ] || fail "no plug-in guide at /usr/share/doc/flipwell/plugin.md"
printf '%s\n' "$manual" | grep -q '/usr/share/doc/flipwell/plugin.md' || fail "flipwell(6) does not point to the plug-in guide"
cc -shared -fPIC -o "$work/Marquee.dll" /usr/share/doc/flipwell/examples/marquee_example.c ||
  fail "the installed example plug-in does not build"
# The manual page is where man looks for it.
page="$(man -w 6 flipwell)" || fail "man finds no flipwell(6)"
[ "$page" = /usr/share/man/man6/flipwell.6.gz ] || fail "flipwell(6) is at $page"

mkdir -p "$work/home" "$work/elsewhere"
"$root/tests/e2e/with_xvfb.sh" 1280x1024 "$0" --under-xvfb "$work/home" "$work/elsewhere"

env DEBIAN_FRONTEND=noninteractive apt-get remove -y flipwell
installed=0
[ ! -e /usr/games/flipwell ] || fail "the launcher is still there after removal"
[ ! -e /usr/libexec/flipwell ] || fail "the program's folder is still there after removal"
echo "PASS"
