#!/usr/bin/env bash
# Runs the end-to-end suite again and again, each time with fresh services, and counts the
# runs that failed. With --busy, stress-ng keeps every core busy throughout.
#   scripts/soak-e2e.sh [RUNS] [--busy] [TEST FILE...]   (expects a built tree: scripts/build.sh)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-10}"; shift || true
busy=""
if [ "${1:-}" = "--busy" ]; then busy="--busy"; shift; fi
files=("$@")
log_dir="$root/build/soak"
mkdir -p "$log_dir"
stress_pid=""
if [ "$busy" = "--busy" ]; then
  stress-ng --cpu "$(nproc)" --timeout 6h >/dev/null 2>&1 &
  stress_pid=$!
fi
trap '[ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null' EXIT

failed=0
for i in $(seq "$runs"); do
  log="$log_dir/run-$i${busy:+-busy}.log"
  started=$(date +%s)
  if (cd "$root" && scripts/with-services.sh npx vitest run --config vitest.e2e.config.ts "${files[@]}") >"$log" 2>&1; then
    result="passed"
  else
    result="FAILED (see $log)"; failed=$((failed + 1))
    # What the failed run recorded and drew, kept before the next run overwrites it.
    cp -r "$root/build/test-results" "$log_dir/run-$i${busy:+-busy}-results" 2>/dev/null
  fi
  echo "run $i${busy:+ (busy)}: $(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^\s*Tests ' | tr -s ' ') in $(( $(date +%s) - started )) s — $result"
done
echo "$((runs - failed)) runs passed, $failed runs failed"
[ "$failed" -eq 0 ]
