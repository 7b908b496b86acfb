#!/usr/bin/env bash
# Runs a Windows program under Wine without a display: the build directory's prefix, no debug
# output, no Mono or Gecko prompts, and no debugger: a program that crashes ends at once instead of
# waiting on Wine's debugger until ctest's time-out. Overrides in WINEDLLOVERRIDES (a test that
# disables a system DLL) come on top. The prefix is made by cmake/wine-prefix.sh.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix (cmake/wine-prefix.sh makes it)}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINESERVER=/usr/lib/wine/wineserver
exec /usr/lib/wine/wine64 "$@"
