#!/usr/bin/env bash
# Runs a command on a virtual X server of its own. Xvfb picks a free display
# number itself (-displayfd), so several runs at once cannot take the same one,
# which xvfb-run -a does not guarantee. Without -noreset the server resets when
# its last client goes, and a test that connects just then finds no display.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -noreset 4>"$fifo" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fifo"' EXIT
if ! read -r -t 20 number < "$fifo"; then
  echo "run-under-xvfb: the X server did not start" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
