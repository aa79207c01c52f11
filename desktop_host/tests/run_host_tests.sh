#!/usr/bin/env bash
# Cross-builds the Windows host with mingw-w64 and runs its tests under wine
# on a virtual X display, in a scratch wine prefix that is removed again.
#   desktop_host/tests/run_host_tests.sh [build-dir]   (default build/desktop_host)
# Exits non-zero when the build or any test fails.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
host_dir="$(dirname "$here")"
repo_dir="$(dirname "$host_dir")"

find_wine_tool() {
  command -v "$1" 2>/dev/null || { [ -x "/usr/lib/wine/$1" ] && echo "/usr/lib/wine/$1"; } || true
}

if [ "${VANTELIA_HOST_TESTS_UNDER_DISPLAY:-}" = "1" ]; then
  # Second stage, inside xvfb-run: prepare the prefix and run the driver.
  build_dir="$1"
  wine="$(find_wine_tool wine64)"
  wineserver="$(find_wine_tool wineserver)"
  trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
  "$wine" wineboot --init >/dev/null 2>&1
  # Without a window manager, hiding and destroying windows stall otherwise.
  # The desktop process (which keeps the notification area) read the old
  # value at start-up, so the prefix is restarted to pick the new one up.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  status=0
  timeout 300 "$wine" "$build_dir/host_tests.exe" || status=$?
  "$wineserver" -k >/dev/null 2>&1 || true
  exit "$status"
fi

build_dir="${1:-$repo_dir/build/desktop_host}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

wine="$(find_wine_tool wine64)"
if [ -z "$wine" ] || ! command -v xvfb-run >/dev/null || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "run_host_tests: needs g++-mingw-w64-x86-64, wine64 and xvfb (scripts/setup)" >&2
  exit 2
fi

started=$(date +%s)
cmake -S "$host_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$host_dir/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build_dir"
built=$(date +%s)

prefix="$(mktemp -d "${TMPDIR:-/tmp}/vantelia-wine.XXXXXX")"
cleanup() { rm -rf "$prefix"; }
trap cleanup EXIT

status=0
env WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64 \
  WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n,b" \
  VANTELIA_HOST_TESTS_UNDER_DISPLAY=1 \
  xvfb-run -a -s "-screen 0 2560x1600x24" "$here/run_host_tests.sh" "$build_dir" || status=$?

finished=$(date +%s)
echo "host: build $((built - started)) s, wine tests $((finished - built)) s"
exit "$status"
