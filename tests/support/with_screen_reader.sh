#!/usr/bin/env bash
# with_screen_reader.sh PROGRAM [ARGS...]: runs a test program as a screen reader's user runs the
# windows: GTK's accessibility bridge on, in a session bus and accessibility bus of the run's own,
# with a reader (screen_reader.py) listening to every event and walking every window the whole
# time. A critical fails the run, also one printed by a program the tests start, and so does a
# reader that read nothing of the program.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${VOSTREL_READER_SESSION:-}" ]; then
  # Without DISPLAY the accessibility bus is named on this session's bus only, never on the shared
  # X screen, where other tests' programs would find it; the test programs take their display from
  # VOSTREL_DISPLAY_FILE or start their own. The bus's socket goes to a runtime folder of the
  # run's own, so that runs side by side each have theirs.
  runtime=$(mktemp -d)
  env -u DISPLAY -u NO_AT_BRIDGE -u GTK_A11Y XDG_RUNTIME_DIR="$runtime" VOSTREL_READER_SESSION=1 \
    dbus-run-session -- "$0" "$@"
  rc=$?
  rm -rf "$runtime"
  exit "$rc"
fi
# Starts the accessibility bus (D-Bus activation) and waits for it.
address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) ||
  { echo "with_screen_reader: the accessibility bus did not start"; exit 1; }
export AT_SPI_BUS_ADDRESS=${address//[[:space:]]/}
reading=$(mktemp)
log=$(mktemp)
trap 'rm -f "$reading" "$log"' EXIT
exec {reader}< <(exec /usr/bin/python3 "$here/screen_reader.py")
reader_pid=$!
read -r -u "$reader" ready || { echo "with_screen_reader: the reader did not start"; exit 1; }
"$@" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
kill -TERM "$reader_pid"
cat <&"$reader" >"$reading"
cat "$reading"
if grep -q -- '-CRITICAL \*\*' "$log"; then
  echo "with_screen_reader: criticals under the screen reader"
  rc=1
fi
if ! grep -q '^read [1-9][0-9]* objects' "$reading"; then
  echo "with_screen_reader: the reader read nothing: the accessibility bridge is off"
  rc=1
fi
exit "$rc"
