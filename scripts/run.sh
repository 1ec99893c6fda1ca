#!/usr/bin/env bash
# Sets up, builds and launches the Tindle standalone application. When Tindle quits, what was
# started with it stops too (see scripts/launch.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/build.sh"
exec "$root/scripts/launch.sh" "$@"
