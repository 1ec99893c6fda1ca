import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import { renderHits, rockBeat, seededRandom, type SynthHit } from "../analysis/testSignals";
import { estimateTempo } from "./tempo";
import { estimateRefinedTempo, refineTempo } from "./tempoRefine";

/** A rock beat of `seconds`, each hit up to ±jitterMs off the grid. */
function take(bpm: number, seconds: number, jitterMs = 0) {
  const rnd = seededRandom(3);
  const bars = Math.ceil((seconds * bpm) / 240);
  const hits: SynthHit[] = rockBeat(bpm, bars).map((h) => ({ ...h, timeSec: Math.max(0, h.timeSec + ((rnd() * 2 - 1) * jitterMs) / 1000) }));
  return makeClip(44100, [renderHits(hits, seconds)]);
}

const relErr = (bpm: number, truth: number) => Math.abs(bpm - truth) / truth;

describe("refineTempo", () => {
  it.each([
    [83.7, 0],
    [124, 0],
    [151.3, 0],
    [124, 6],
    [171.1, 6],
  ])("%d BPM (±%d ms played): within 0.05 %, where the estimate's whole-frame lag is not", (bpm, jitterMs) => {
    const clip = take(bpm, 30, jitterMs);
    const estimate = estimateTempo(clip)!;
    const refined = refineTempo(clip, estimate);
    expect(relErr(refined, bpm)).toBeLessThan(0.0005);
    expect(Number(refined.toFixed(2))).toBe(refined);
    expect(estimateRefinedTempo(clip)).toBe(refined);
  });

  it("an estimate 3 % off is pulled to the tempo, but not across an octave", () => {
    const clip = take(124, 25);
    expect(relErr(refineTempo(clip, 124 * 1.03), 124)).toBeLessThan(0.0005);
    expect(relErr(refineTempo(clip, 124 * 0.97), 124)).toBeLessThan(0.0005);
    expect(relErr(refineTempo(clip, 62), 62)).toBeLessThan(0.0005);
  });

  it("gives the estimate back for a take with too few hits or no estimate to refine", () => {
    const three = makeClip(44100, [renderHits(rockBeat(120, 1).slice(0, 3), 4)]);
    expect(refineTempo(three, 118.3)).toBe(118.3);
    expect(refineTempo(makeClip(44100, [new Float32Array(44100 * 4)]), 120)).toBe(120);
    expect(refineTempo(take(124, 10), 0)).toBe(0);
    expect(estimateRefinedTempo(makeClip(44100, [new Float32Array(44100 * 4)]))).toBeUndefined();
  });
});
