#!/usr/bin/env bash
# The Wine prefix of the Windows tests: init makes it once (null graphics driver, no display
# needed), start keeps a wineserver and Wine's system services running for all tests, stop ends
# them. The server and the services are started with no descriptor of the caller: a daemon holding
# a test's output pipe would keep ctest waiting for that test until its time-out.
#   cmake/wine-prefix.sh init|start|stop PREFIX
set -euo pipefail
action="$1"
export WINEPREFIX="$(realpath -m "$2")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINESERVER=/usr/lib/wine/wineserver
wine=/usr/lib/wine/wine64

init() {
  [ -f "$WINEPREFIX/.kolvane-ready" ] && return 0
  mkdir -p "$WINEPREFIX"
  # wineboot reports the missing 32-bit half of Wine; the 64-bit prefix works without it.
  "$wine" wineboot -i > /dev/null 2>&1 || true
  "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
  "$WINESERVER" -w
  touch "$WINEPREFIX/.kolvane-ready"
}

case "$action" in
  init) init ;;
  start)
    init
    # A server already running for this prefix (the test script starts one before ctest's own
    # fixture does) is the one the tests share; starting a second one fails harmlessly.
    "$WINESERVER" -p < /dev/null > /dev/null 2>&1 || true
    "$wine" wineboot < /dev/null > /dev/null 2>&1 ;;
  stop) "$WINESERVER" -k 2> /dev/null || true ;;
  *) echo "usage: $0 init|start|stop PREFIX" >&2; exit 2 ;;
esac
