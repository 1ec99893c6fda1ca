// A take in which nothing arrived: every sample below −80 dBFS.

import type { AudioClip } from "../audio/clip";

const SILENCE_LEVEL = 1e-4;

export function isSilent(clip: AudioClip): boolean {
  for (const channel of clip.channels) {
    for (let i = 0; i < channel.length; i++) if (Math.abs(channel[i]) > SILENCE_LEVEL) return false;
  }
  return true;
}
