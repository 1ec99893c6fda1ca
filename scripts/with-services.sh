#!/usr/bin/env bash
# Runs a command with the services the real application needs: an Xvfb display, JACK's dummy
# backend at 44.1 kHz / 512 frames (it paces blocks like a sound card would) and the catalogue
# service. All are private to this run and stopped afterwards.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
run_dir="$(mktemp -d /tmp/tindle-services.XXXXXX)"

# Xvfb picks a free display itself and writes its number once it accepts connections. It never
# resets: by default an X server resets when its last client leaves and refuses connections
# meanwhile, so a window manager started just as a test's app quits could fail to open it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$run_dir/display" >"$run_dir/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$run_dir/display" ] && break; sleep 0.1; done
display_number="$(tr -dc 0-9 < "$run_dir/display")"
export DISPLAY=":$display_number"

# Real-time scheduling, as on a musician's machine: the JACK cycle (and every client's process
# thread, which libjack raises too) preempts ordinary work, so audio stays continuous while the
# cores are busy. Without the right to real-time scheduling the server runs without it.
# Synchronous mode: a cycle ends only once every client has run it. In JACK 2's default mode a
# client still running at the deadline misses that cycle while the others go on, so a recording
# slips whole blocks against what Tindle played; here a late cycle only comes late.
export JACK_DEFAULT_SERVER="tindle-$$"
export JACK_NO_AUDIO_RESERVATION=1
realtime=(-R -P 70)
chrt -f 1 true 2>/dev/null || realtime=(--no-realtime)
jackd "${realtime[@]}" -S -n "$JACK_DEFAULT_SERVER" -d dummy -r 44100 -p 512 -C 2 -P 2 >"$run_dir/jackd.log" 2>&1 &
jack_pid=$!
service_started=0
cleanup() {
  [ "$service_started" = 1 ] && "$root/scripts/service.sh" stop >/dev/null 2>&1
  kill "$jack_pid" "$xvfb_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$run_dir"
}
trap cleanup EXIT

# A catalogue service of this run's own, on a free port unless a base is given: a service the
# user runs on the built-in address (scripts/run.sh) is neither used nor disturbed. The
# end-to-end build of the application takes this base from the environment; the shipped one
# never reads it.
if [ -z "${TINDLE_SERVICE_BASE:-}" ]; then
  TINDLE_SERVICE_BASE="http://127.0.0.1:$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); })')/"
fi
export TINDLE_SERVICE_BASE
if ! "$root/scripts/service.sh" status >/dev/null 2>&1; then
  # Marked before it starts, so a run stopped while the service comes up still stops it.
  service_started=1
  "$root/scripts/service.sh" start >"$run_dir/service.log" 2>&1 || { echo "catalogue service did not start:"; cat "$run_dir/service.log"; }
fi


for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display_number" ] && jack_lsp >/dev/null 2>&1 && break
  sleep 0.1
done
if ! jack_lsp >/dev/null 2>&1; then
  echo "with-services: the JACK server did not start; its log:"; cat "$run_dir/jackd.log"
fi
export TINDLE_SERVICES_LOG="$run_dir"
"$@"
status=$?
# A failed run keeps the services' logs (JACK, Xvfb, the catalogue service) for a look afterwards.
if [ "$status" -ne 0 ]; then
  kept="$root/build/test-results/services-$$"
  mkdir -p "$kept" && cp "$run_dir"/*.log "$kept"/ 2>/dev/null
  echo "with-services: the services' logs are in $kept"
fi
exit "$status"
