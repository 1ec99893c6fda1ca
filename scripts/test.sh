#!/usr/bin/env bash
# Sets up, builds and runs every suite: native (with fuzzers), the TypeScript type check,
# page unit, browser, end-to-end, plug-in hosts.
# Ends with one line "N passed, N failed" summed over all suites; exits non-zero on any failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
results="$root/build/test-results"
rm -rf "$results"; mkdir -p "$results"

if ! "$root/scripts/build.sh"; then
  echo "build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

# Each suite leaves "<passed> <failed>" in $results/<suite>.counts; a suite that
# leaves nothing (crashed runner) counts as one failure.
run_vitest() { # name config
  local name=$1 config=$2
  (cd "$root" && npx vitest run --config "$config" --reporter=default --reporter=json \
      --outputFile.json="$results/$name.json")
  node -e '
    const fs = require("fs");
    try {
      const r = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
      const failedSuites = r.testResults.filter(f => f.status === "failed" && f.assertionResults.length === 0).length;
      fs.writeFileSync(process.argv[2], `${r.numPassedTests} ${r.numFailedTests + failedSuites} ${r.numPendingTests + r.numTodoTests}\n`);
      // What failed, a line each, for the end of the log (a CI log may keep only its end).
      const firstLine = (m) => (m ?? "").replace(/\x1b\[[0-9;]*m/g, "").split("\n").find((l) => l.trim()) ?? "";
      const lines = r.testResults.flatMap((f) => {
        const file = f.name.replace(/^.*?\/(?=(page|tests|tools|service|cli)\/)/, "");
        const tests = f.assertionResults.filter((a) => a.status === "failed").map((a) => `${file} > ${a.fullName}: ${firstLine(a.failureMessages?.[0])}`);
        return tests.length || f.status !== "failed" ? tests : [`${file}: ${firstLine(f.message)}`];
      });
      fs.writeFileSync(process.argv[3], lines.map((l) => l.slice(0, 400) + "\n").join(""));
    } catch { }' "$results/$name.json" "$results/$name.counts" "$results/$name.failures"
}

suites=(native typecheck page browser e2e hosts)
failed_native="$root/build/native/Testing/Temporary/LastTestsFailed.log"
rm -f "$failed_native"
"$root/scripts/test-native.sh" "$results/native.counts"
if (cd "$root" && npx tsc --noEmit -p .); then echo "1 0"; else echo "0 1"; fi > "$results/typecheck.counts"
run_vitest page vitest.config.ts
run_vitest browser vitest.browser.config.ts
"$root/scripts/with-services.sh" bash -c "$(declare -f run_vitest); root='$root' results='$results' run_vitest e2e vitest.e2e.config.ts"
# The VST3 and LV2 plug-ins in real hosts (jalv, Ardour 7), with services of their own.
"$root/scripts/with-services.sh" bash -c "$(declare -f run_vitest); root='$root' results='$results' run_vitest hosts vitest.hosts.config.ts"

[ -s "$failed_native" ] && sed 's/^[0-9]*://' "$failed_native" > "$results/native.failures"
if cat "$results"/*.failures 2>/dev/null | grep -q .; then
  echo "failed tests:"
  for s in "${suites[@]}"; do
    [ -f "$results/$s.failures" ] && sed "s/^/  $s: /" "$results/$s.failures"
  done
fi

passed=0; failed=0; skipped=0
for s in "${suites[@]}"; do
  p=0; f=1; k=0
  [ -f "$results/$s.counts" ] && read -r p f k < "$results/$s.counts"
  k=${k:-0}
  echo "suite $s: $p passed, $f failed, $k skipped"
  passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + k))
done
if [ "$skipped" -gt 0 ]; then
  echo "$passed passed, $failed failed, $skipped skipped"
else
  echo "$passed passed, $failed failed"
fi
[ "$failed" -eq 0 ]
