// The benchmarks' test loop: eight bars at 120 BPM, stereo, deterministic.

import { makeClip, type AudioClip } from "../page/src/audio/clip.ts";

export const RATE = 44100;
export const BPM = 120;
export const LOOP_BARS = 8;

/** Deterministic noise in −1…1. */
function noise(seed: number): () => number {
  let s = seed >>> 0;
  return () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32) * 2 - 1;
}

/**
 * Eight bars at 120 BPM, stereo: hats on every 32nd note with accents, kicks and snares with
 * ghost notes, each hit a few milliseconds off the grid. About 256 hits.
 */
export function benchLoop(): AudioClip {
  const length = Math.round(LOOP_BARS * (240 / BPM) * RATE);
  const left = new Float32Array(length);
  const right = new Float32Array(length);
  const rnd = noise(7);
  const thirtySecond = 60 / BPM / 8;
  const add = (atSec: number, seconds: number, gainL: number, gainR: number, sample: (t: number) => number) => {
    const start = Math.round(atSec * RATE);
    for (let i = 0; i < seconds * RATE && start + i < length; i++) {
      const v = sample(i / RATE);
      left[start + i] += gainL * v;
      right[start + i] += gainR * v;
    }
  };
  for (let n = 0; n < LOOP_BARS * 32; n++) {
    const at = Math.max(0, n * thirtySecond + rnd() * 0.006);
    const inBar = n % 64;
    const hatGain = n % 4 === 0 ? 0.45 : n % 2 === 0 ? 0.3 : 0.16;
    let previous = 0;
    add(at, 0.06, 0.8 * hatGain, hatGain, (t) => {
      const x = rnd();
      const y = x - previous; // a first difference: bright
      previous = x;
      return y * Math.exp(-t / 0.018);
    });
    if (inBar === 0 || inBar === 32 || inBar === 44) {
      add(at, 0.4, 0.9, 0.9, (t) => Math.sin(2 * Math.PI * (50 * t + 2.7 * (1 - Math.exp(-t / 0.03)))) * Math.exp(-t / 0.15));
    }
    if (inBar === 16 || inBar === 48 || inBar === 30 || inBar === 58) {
      const gain = inBar % 16 === 0 ? 0.7 : 0.2;
      add(at, 0.25, gain, gain, (t) => (0.6 * rnd() * Math.exp(-t / 0.09) + 0.5 * Math.sin(2 * Math.PI * 190 * t) * Math.exp(-t / 0.06)));
    }
  }
  let peak = 0;
  for (const c of [left, right]) for (const v of c) peak = Math.max(peak, Math.abs(v));
  for (const c of [left, right]) for (let i = 0; i < length; i++) c[i] *= 0.9 / peak;
  return makeClip(RATE, [left, right]);
}
