#!/usr/bin/env bash
# Runs a command inside an X server of its own: with_xvfb.sh WIDTHxHEIGHT
# COMMAND... The server picks a free display number itself (-displayfd), so
# tests started side by side never land on one display, as two `xvfb-run -a`
# started in the same moment can. -noreset: a server whose last client goes
# (a program that was killed) stays up instead of refusing the next one.
set -uo pipefail
if [ "$#" -lt 2 ]; then
  echo "usage: $0 WIDTHxHEIGHT COMMAND..." >&2
  exit 2
fi
screen="$1"
shift
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The number is written, with a line break, once the server takes clients.
for _ in $(seq 1 200); do
  if [ "$(wc -l <"$work/display")" -ge 1 ]; then break; fi
  if ! kill -0 "$server" 2>/dev/null; then break; fi
  sleep 0.05
done
display="$(head -n 1 "$work/display")"
if [ -z "$display" ]; then
  echo "$0: Xvfb did not start" >&2
  cat "$work/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
"$@"
