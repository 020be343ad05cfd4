#!/bin/sh
# Runs a program of the Windows build under Wine, in the Wine prefix that
# tests/windows/wine_env.sh keeps inside the build folder:
#   wine_run.sh BUILD_DIR PROGRAM.exe [ARGUMENTS...]
# The build sets it as the emulator of its programs, so ctest runs them
# through it; Wine returns the program's exit status.
[ $# -ge 2 ] || { echo "usage: wine_run.sh BUILD_DIR PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }
WINE_BUILD_DIR=$(cd "$1" && pwd) || exit 2
shift
export WINE_BUILD_DIR
WINE_ENV="$(dirname "$0")/wine_env.sh"
# shellcheck disable=SC1090
. "$WINE_ENV" || { echo "wine_run.sh: cannot set up Wine ($WINE_ENV)" >&2; exit 1; }
# These programs need no screen: without an X server Wine opens no desktop
# window on the developer's own.
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
