#!/usr/bin/env bash
# start FILE: starts one Xvfb on a free display and writes its number to FILE.
# stop FILE: stops the Xvfb that start recorded.
# -noreset: by default the server resets whenever its last client leaves, and a test process
# that connects during that reset cannot open the display.
set -u
action=$1 file=$2
case "$action" in
  start)
    rm -f "$file" "$file.pid"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 3>"$file" &
    echo $! >"$file.pid"
    for _ in $(seq 1 100); do
      [ -s "$file" ] && exit 0
      sleep 0.1
    done
    echo "Xvfb did not start" >&2
    exit 1
    ;;
  stop)
    [ -f "$file.pid" ] && kill "$(cat "$file.pid")" 2>/dev/null
    rm -f "$file" "$file.pid"
    exit 0
    ;;
esac
exit 2
