#!/usr/bin/env bash
# Builds the command line into build/cli/tindle.mjs: cli/main.ts and the page modules it uses in
# one ES module for plain node (the audio decoders stay in node_modules). Skipped when the
# output is newer than every input. Safe to run several times at once: the file is replaced whole.
# Usage: scripts/build-cli.sh [--force]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/cli/tindle.mjs"

if [ "${1:-}" != "--force" ] && [ -f "$out" ]; then
  newer=$(find "$root/cli" "$root/page/src" "$root/package-lock.json" "$root/tsconfig.json" \
            -newer "$out" -type f -not -name '*.test.ts' -not -name '*.test.tsx' -print -quit 2>/dev/null || true)
  if [ -z "$newer" ]; then
    echo "build-cli: up to date"
    exit 0
  fi
fi
staging="$(mktemp -d "$root/build/cli-staging.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
(cd "$root" && TINDLE_CLI_OUT="$staging" npx vite build --config cli/vite.config.ts)
mkdir -p "$(dirname "$out")"
mv -f "$staging/tindle.mjs" "$out"
echo "build-cli: $out ($(wc -c < "$out") bytes)"
