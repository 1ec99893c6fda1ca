import { describe, expect, test } from "vitest";
import { encodeWavFile } from "../../cli/wavFile.ts";
import { makeClip } from "../../page/src/audio/clip.ts";
import { stretchLocally } from "../../page/src/audio/stretchLocal.ts";
import { renderKit } from "../../tools/synth/index.ts";
import {
  alignOnsets,
  detectOnsets,
  dominantFrequency,
  fitTwo,
  isolatedHits,
  loopPeriod,
  loopShift,
  peak,
  readFloatWav,
  rms,
  rotated,
} from "./audioAnalysis.ts";

const rate = 44100;
const kit = renderKit("session", rate, 7);

interface Hit {
  time: number;
  voice: "kick" | "snare" | "hat";
  gain: number;
}

/** A two-second loop of one-shots with uneven accents, so that only the whole loop repeats. */
const loopHits: Hit[] = [
  { time: 0.0, voice: "kick", gain: 0.9 },
  { time: 0.0, voice: "hat", gain: 0.5 },
  { time: 0.25, voice: "hat", gain: 0.2 },
  { time: 0.5, voice: "snare", gain: 0.8 },
  { time: 0.625, voice: "hat", gain: 0.3 },
  { time: 0.75, voice: "hat", gain: 0.15 },
  { time: 0.873, voice: "kick", gain: 0.6 },
  { time: 1.0, voice: "hat", gain: 0.4 },
  { time: 1.246, voice: "snare", gain: 0.12 },
  { time: 1.5, voice: "snare", gain: 0.85 },
  { time: 1.62, voice: "hat", gain: 0.25 },
  { time: 1.755, voice: "kick", gain: 0.45 },
];
const loopSec = 2;

/** The hits, each `period` seconds again, placed `delay` seconds late, into `seconds` of audio. */
function render(hits: Hit[], delay: number, seconds: number, period?: number): Float32Array {
  const out = new Float32Array(Math.round(seconds * rate));
  for (let offset = period ? -period : 0; offset < seconds; offset += period ?? Infinity) {
    for (const { time, voice, gain } of hits) {
      const start = Math.round((time + delay) * rate) + Math.round(offset * rate);
      const sample = kit[voice];
      for (let i = Math.max(0, -start); i < sample.length && start + i < out.length; i++) out[start + i] += gain * sample[i];
    }
  }
  return out;
}

const sine = (hz: number, seconds: number, amplitude = 0.3, phase = 0) =>
  Float32Array.from({ length: Math.round(seconds * rate) }, (_, i) => amplitude * Math.sin((2 * Math.PI * hz * i) / rate + phase));

describe("reading the JACK tool's recordings", () => {
  test("a 32-bit float WAV comes back sample for sample; a 16-bit one is refused", () => {
    const left = Float32Array.from([0, 0.5, -0.25, 1e-7, -1]);
    const right = Float32Array.from([1, -0.5, 0.125, 0, 0.75]);
    const read = readFloatWav(encodeWavFile(makeClip(rate, [left, right]), "float32"));
    expect(read.sampleRate).toBe(rate);
    expect(read.channels).toEqual([left, right]);
    expect(() => readFloatWav(encodeWavFile(makeClip(rate, [left]), "pcm16"))).toThrow(/32-bit float/);
  });
});

describe("drum onsets lined up with hit times", () => {
  const times = loopHits.map((h) => h.time);
  const separate = isolatedHits(times, 0.005);

  test("one-shots delayed by a known latency: the latency is found and every separate hit has an onset within 0.5 ms", () => {
    const delay = 1650 / rate; // 37.4 ms
    const audio = render(loopHits, delay, 2.6);
    const onsets = detectOnsets(audio, rate);
    const found = alignOnsets(onsets, times, { duration: audio.length / rate });
    expect(found.latency).toBeCloseTo(delay, 3);
    found.errors.forEach((error, i) => {
      if (separate[i]) expect(error, `hit at ${times[i]} s`).toBeLessThanOrEqual(0.0005);
    });
    // Hits at one time make one onset; nothing is detected between the hits.
    expect(onsets.length).toBe(separate.filter(Boolean).length + 1);
  });

  test("a recording of a looping playback from an arbitrary point: the phase is found modulo the loop", () => {
    const phase = 0.731;
    const audio = render(loopHits, phase, 4.9, loopSec);
    const found = alignOnsets(detectOnsets(audio, rate), times, { period: loopSec, duration: 4.9 });
    expect(found.latency).toBeCloseTo(phase, 3);
    found.errors.forEach((error, i) => {
      if (separate[i]) expect(error, `hit at ${times[i]} s`).toBeLessThanOrEqual(0.0005);
    });
  });

  test("a hit played 4 ms late shows as a 4 ms error on that hit alone", () => {
    const late = loopHits.map((h) => (h.time === 1.0 ? { ...h, time: 1.004 } : h));
    const found = alignOnsets(detectOnsets(render(late, 0.05, 2.6), rate), times, { duration: 2.6 });
    const index = times.indexOf(1.0);
    expect(found.errors[index]).toBeCloseTo(0.004, 3);
    expect(Math.max(...found.errors.filter((_, i) => i !== index && separate[i]))).toBeLessThanOrEqual(0.0005);
  });

  test("silence has no onsets and leaves every hit unmatched", () => {
    const found = alignOnsets(detectOnsets(new Float32Array(rate), rate), times, { duration: 1 });
    expect(found.matched).toBe(0);
    expect(found.errors.every((e) => e === Infinity)).toBe(true);
  });

  test.each([
    { hits: [0, 0.004, 0.5], gap: 0.005, period: undefined, separate: [false, false, true] },
    { hits: [0, 0.25, 0.5], gap: 0.005, period: undefined, separate: [true, true, true] },
    { hits: [0.001, 1.0, 1.998], gap: 0.005, period: 2, separate: [false, true, false] },
  ])("separate hits of $hits (period $period)", ({ hits, gap, period, separate: expected }) => {
    expect(isolatedHits(hits, gap, period)).toEqual(expected);
  });
});

describe("the period of a looping recording", () => {
  test("a loop with uneven accents: its period, not a beat's, within 1 ms", () => {
    const audio = render(loopHits, 0.3, 6.5, loopSec);
    expect(loopPeriod(audio, rate, 1.2, 3.1)).toBeCloseTo(loopSec, 3);
  });

  test("the same loop 0.8 times as long (hits moved, one-shots unchanged) measures 0.8 times the period", () => {
    const faster = loopHits.map((h) => ({ ...h, time: h.time * 0.8 }));
    const audio = render(faster, 0.1, 6.5, loopSec * 0.8);
    expect(loopPeriod(audio, rate, 1.0, 2.5) / loopSec).toBeCloseTo(0.8, 3);
  });
});

describe("the pitch of a sustained tone", () => {
  test.each([220, 440, 1000])("a %d Hz sine under clicks reads within 0.05 %%", (hz) => {
    const tone = sine(hz, 2);
    const clicks = render(loopHits, 0, 2);
    const mixed = tone.map((x, i) => x + 0.5 * clicks[i]);
    expect(Math.abs(dominantFrequency(mixed, rate) / hz - 1)).toBeLessThan(0.0005);
  });

  test("a 440 Hz sine stretched to 0.8 times its length keeps 440 Hz within 0.1 %", () => {
    const stretched = stretchLocally(makeClip(rate, [sine(440, 3)]), 1.25);
    expect(stretched.length / rate).toBeCloseTo(2.4, 2);
    const middle = stretched.channels[0].subarray(Math.round(0.2 * rate), Math.round(2.2 * rate));
    expect(Math.abs(dominantFrequency(middle, rate) / 440 - 1)).toBeLessThan(0.001);
  });
});

describe("levels and mixes", () => {
  test("RMS and peak over windows", () => {
    const audio = new Float32Array(rate);
    audio.set(sine(100, 0.5, 0.5), rate / 2);
    expect(rms(audio, rate, 0, 0.5)).toBe(0);
    expect(rms(audio, rate, 0.5, 1)).toBeCloseTo(0.5 / Math.SQRT2, 3);
    expect(peak(audio)).toBeCloseTo(0.5, 3);
  });

  test("a recording of loop + groove from its own start is found to hold both, aligned, at their weights; a loop alone holds no groove", () => {
    const period = Math.round(loopSec * rate);
    const tone = sine(330, 5, 0.1);
    const loop = render(loopHits.filter((h) => h.voice !== "hat"), 0, 5, loopSec).map((x, i) => x + tone[i]);
    const groove = render(loopHits.filter((h) => h.voice === "hat"), 0.01, 5, loopSec);
    // Three recordings of the same looping playback, each from another point of the loop.
    const start = (shift: number, signal: Float32Array) => signal.subarray(shift, shift + 2 * period);
    const loopTake = start(12_345, loop);
    const grooveTake = start(70_001, groove);
    const shift = 33_333;
    const grooveThere = start(shift, groove);
    const both = start(shift, loop).map((x, i) => 0.7 * x + 0.7 * grooveThere[i]);

    const loopAligned = rotated(loopTake, loopShift(both, loopTake, period), period, both.length);
    const grooveAligned = rotated(grooveTake, loopShift(both, grooveTake, period), period, both.length);
    const fit = fitTwo(both, loopAligned, grooveAligned);
    expect(fit.a).toBeCloseTo(0.7, 3);
    expect(fit.b).toBeCloseTo(0.7, 3);
    expect(fit.residual).toBeLessThan(1e-3);

    const loopOnly = start(shift, loop);
    const alone = fitTwo(loopOnly, loopAligned, grooveAligned);
    expect(alone.a).toBeCloseTo(1, 3);
    expect(Math.abs(alone.b)).toBeLessThan(1e-3);
  });
});
