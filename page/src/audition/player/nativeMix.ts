// The one stereo loop the native side plays: every audition buffer at its strip's level and the
// master level, limited as a whole. Pure.

import { makeClip, type AudioClip } from "../../audio/clip";
import { RENDER_PEAK_LIMIT, limitPeak } from "../renderGroove";
import type { MixLevels } from "../../writers/audioExport";
import type { AuditionStrip } from "./mode";

export interface StripBuffer {
  readonly clip: AudioClip;
  readonly strip: AuditionStrip;
}

/**
 * A stereo clip of the first buffer's length and rate. Output channel ch takes channel
 * min(ch, channels − 1) of each buffer, so mono feeds both sides. Null without buffers.
 */
export function mixNativeLoop(buffers: readonly StripBuffer[], levels: MixLevels): AudioClip | null {
  if (buffers.length === 0) return null;
  const { length, sampleRate } = buffers[0].clip;
  const output = [new Float32Array(length), new Float32Array(length)];
  for (const { clip, strip } of buffers) {
    if (clip.channels.length === 0) continue;
    const gain = (strip === "loop" ? levels.loop : levels.midi) * levels.master;
    const count = Math.min(length, clip.length);
    output.forEach((out, ch) => {
      const source = clip.channels[Math.min(ch, clip.channels.length - 1)];
      for (let i = 0; i < count; i++) out[i] += source[i] * gain;
    });
  }
  limitPeak(output, RENDER_PEAK_LIMIT);
  return makeClip(sampleRate, output);
}
