#!/usr/bin/env bash
# Installs the built plug-ins for the current user: the VST3 bundle into ~/.vst3 and the LV2
# bundle into ~/.lv2, where Linux hosts (Ardour, Reaper, Bitwig, Carla, jalv ...) look for them.
# Run scripts/build.sh first. Idempotent: each bundle is replaced whole, so a second run leaves
# exactly one up-to-date copy and no files of an older build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
built="$root/build/native/Tindle_artefacts/Release"

install_bundle() { # bundle target-folder
  local bundle=$1 folder=$2 name staging
  if [ ! -d "$bundle" ]; then
    echo "install-plugins: $bundle is missing; run scripts/build.sh first" >&2
    exit 1
  fi
  name="$(basename "$bundle")"
  mkdir -p "$folder"
  # Copy beside the old bundle, then swap, so a host scanning meanwhile never sees half a bundle.
  staging="$(mktemp -d "$folder/.$name.XXXXXX")"
  cp -R "$bundle/." "$staging/"
  rm -rf "$folder/$name"
  mv "$staging" "$folder/$name"
  echo "installed $folder/$name"
}

install_bundle "$built/VST3/Tindle.vst3" "$HOME/.vst3"
install_bundle "$built/LV2/Tindle.lv2" "$HOME/.lv2"
