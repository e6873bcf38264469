#!/usr/bin/env bash
# Runs one test program on an X display of its own. Tests run side by side, and a window that
# loses the focus to another test's window lets go of every held key and button, which would
# cut a scripted drag short. Without Xvfb the program runs on whatever display it was given.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then exec "$@"; fi
dir=$(mktemp -d)
mkfifo "$dir/display"
# Xvfb picks a free display and writes its number to the pipe once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
server=$!
number=""
read -r number < "$dir/display"
if [ -z "$number" ]; then
  echo "run-with-display: Xvfb did not start" >&2
  rm -rf "$dir"
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$dir"
exit $status
