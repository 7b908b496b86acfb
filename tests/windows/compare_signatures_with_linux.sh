#!/usr/bin/env bash
# The Windows build's request signatures (BCrypt) against the Linux build's (Crypto++): the same
# table of keys and messages, the same 128 hexadecimal digits on every line.
#   compare_signatures_with_linux.sh LINUX_TABLE WINDOWS_TABLE_EXE SOURCE_DIR
set -euo pipefail
linux="$("$1")"
windows="$("$3/cmake/wine-run.sh" "$2" | tr -d '\r')"
if [ -z "$linux" ] || grep -qvE '^[0-9A-F]{128}$' <<< "$linux"; then
  echo "the Linux build's table is not one of signatures:" >&2; echo "$linux" >&2; exit 1
fi
if [ "$linux" != "$windows" ]; then
  echo "the signatures differ" >&2
  diff <(echo "$linux") <(echo "$windows") >&2 || true
  exit 1
fi
echo "the Windows and Linux builds sign alike ($(wc -l <<< "$linux") messages)"
