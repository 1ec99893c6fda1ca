import { describe, expect, it } from "vitest";
import { makeClip, type AudioClip } from "./clip.ts";
import { clipToWavBase64 } from "./wav.ts";
import { wavBase64Slices } from "./wavSlices.ts";

/** Noise past full scale on both sides, so clamping and rounding are exercised in every slice. */
function noiseClip(channelCount: number, length: number): AudioClip {
  let s = 12345 + length;
  const next = () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32) * 2.4 - 1.2;
  return makeClip(44100, Array.from({ length: channelCount }, () => Float32Array.from({ length }, next)));
}

/** Runs the generator to its end; returns its text and how often it yielded. */
function drain(job: Generator<void, string, void>): { text: string; yields: number } {
  let yields = 0;
  for (;;) {
    const at = job.next();
    if (at.done) return { text: at.value, yields };
    yields++;
  }
}

describe("wavBase64Slices", () => {
  it.each([
    // channels, frames, frames per slice
    [1, 0, 4],
    [1, 1, 4],
    [1, 7, 3],
    [1, 1001, 64],
    [2, 1, 1],
    [2, 5, 2],
    [2, 1000, 333],
    [2, 4097, 1024],
    [3, 50, 7],
    [2, 64, 64],
    [2, 65, 64],
  ])("%i channel(s), %i frames in slices of %i: the same text as clipToWavBase64", (channels, frames, slice) => {
    const clip = noiseClip(channels, frames);
    const { text, yields } = drain(wavBase64Slices(clip, slice));
    expect(text).toBe(clipToWavBase64(clip));
    // One task per slice and one for the join; a clip of one slice is done at once.
    const slices = Math.max(1, Math.ceil(frames / slice));
    expect(yields).toBe(slices > 1 ? slices : 0);
  });
});
