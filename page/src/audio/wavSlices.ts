// The Base64 WAV of a clip, built a slice at a time so a long clip never holds the page up:
// the generator yields between slices and returns the same text as clipToWavBase64.

import { bytesToBase64 } from "./base64.ts";
import type { AudioClip } from "./clip.ts";
import { WAV_HEADER_BYTES, wavWithHeader, writeWavFrames } from "./wav.ts";

/** About 4 MB of 16-bit stereo per slice: some tens of milliseconds of work. */
export const WAV_SLICE_FRAMES = 1 << 20;

export function* wavBase64Slices(clip: AudioClip, sliceFrames = WAV_SLICE_FRAMES): Generator<void, string, void> {
  const bytes = wavWithHeader(clip);
  const pieces: string[] = [];
  let encoded = 0;
  for (let from = 0; ; from += sliceFrames) {
    const to = Math.min(clip.length, from + sliceFrames);
    writeWavFrames(bytes, clip, from, to);
    const last = to === clip.length;
    // Base64 turns each 3 bytes into 4 characters, so pieces cut at multiples of 3 join exactly.
    const written = WAV_HEADER_BYTES + to * clip.channels.length * 2;
    const end = last ? bytes.length : encoded + Math.floor((written - encoded) / 3) * 3;
    if (end > encoded) {
      pieces.push(bytesToBase64(bytes.subarray(encoded, end)));
      encoded = end;
    }
    if (last) {
      // Joining copies the whole text: a long clip does it in a task of its own. (Left as a
      // rope, the copy would land in the bridge's JSON serialisation, already the longest step.)
      if (from > 0) yield;
      return pieces.join("");
    }
    yield;
  }
}
