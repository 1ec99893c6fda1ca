#!/usr/bin/env bash
# Launches the built Tindle standalone application with the local catalogue service, and stops
# what it started when Tindle quits: the service (unless one already answered at the base) and
# anything left in Tindle's process group (WebKit's helper processes). scripts/run.sh builds
# first and then runs this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="$root/build/native/Tindle_artefacts/Release/Standalone/Tindle"

# The local catalogue service stands in for the maker's service at the built-in base address.
# One that already answers there (started by hand, or by another checkout) is used and left be.
service_started=0
if ! "$root/scripts/service.sh" check >/dev/null 2>&1; then
  "$root/scripts/service.sh" start
  service_started=1
fi

tindle_pid=""
finish() {
  if [ -n "$tindle_pid" ]; then
    # SIGINT quits Tindle as its close button does (it saves its settings); what is left of its
    # group after that, or after ten seconds, is killed.
    kill -INT "$tindle_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$tindle_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$tindle_pid" 2>/dev/null || true
  fi
  if [ "$service_started" = 1 ]; then "$root/scripts/service.sh" stop || true; fi
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Its own process group, so that everything it starts can be stopped with it.
setsid "$app" "$@" &
tindle_pid=$!
status=0
wait "$tindle_pid" || status=$?
# WebKit's helpers may outlive Tindle; the group's id stays reserved while any of them lives.
kill -KILL -- "-$tindle_pid" 2>/dev/null || true
tindle_pid=""
exit "$status"
