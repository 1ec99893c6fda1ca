import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import { renderHits, rockBeat, seededRandom, type SynthHit } from "../analysis/testSignals";
import type { Lane } from "../analysis/types";
import { chooseLoop, findLoop, findRepeatingLoop, scoreLoopCandidates, windowCorrelation, windowMatch } from "./loop";
import type { LoopCandidate } from "./types";

// One bar = 1 s = 128 frames at a hop of 1/128 s, so frame counts are exact.
const HOP = 1 / 128;
const BAR = 1;

/** A smoothed flux that repeats every bar. */
function periodicFlux(bars: number, seed = 5): Float64Array {
  const rnd = seededRandom(seed);
  const pattern = Array.from({ length: 128 }, () => rnd());
  return Float64Array.from({ length: bars * 128 }, (_, i) => pattern[i % 128]);
}

function scramble(sm: Float64Array, from: number, to: number, seed = 9): void {
  const rnd = seededRandom(seed);
  for (let i = from; i < to; i++) sm[i] = rnd();
}

describe("correlation windows", () => {
  it("is 1 for a repeat, 0 for a flat window, and tolerates ±3 frames of drift", () => {
    const sm = periodicFlux(3);
    expect(windowCorrelation(sm, 0, 128, 128)).toBeCloseTo(1, 12);
    expect(windowCorrelation(new Float64Array(300).fill(0.3), 0, 100, 100)).toBe(0);
    const drifted = Float64Array.from({ length: 384 }, (_, i) => (i < 128 ? sm[i] : sm[Math.max(0, i - 2)]));
    expect(windowMatch(drifted, 0, 128, 120)).toBeCloseTo(1, 12);
  });
  it("is −1 when no shift fits inside the flux", () => {
    expect(windowMatch(periodicFlux(2), 0, 200, 100)).toBe(-1);
  });
});

describe("loop candidates", () => {
  it("6-bar take: no 8-bar loop fits; a 4-bar loop half a bar in compares its first 1.5 bars with the 1.5 bars after it", () => {
    const sm = periodicFlux(6);
    const score = () => scoreLoopCandidates(sm, HOP, 6, [0.5], BAR, [8, 4]);
    expect(score()).toEqual([{ startSec: 0.5, endSec: 4.5, bars: 4, score: expect.closeTo(1, 9) }]);
    scramble(sm, 64 + 192, 576); // inside the loop, past its first 1.5 bars
    expect(score()[0].score).toBeCloseTo(1, 9);
    scramble(sm, 576 + 10, 576 + 100); // inside the 1.5 bars after the loop
    expect(score()[0].score).toBeLessThan(0.8);
  });

  it("2-bar take: a 2-bar loop compares bar with bar and half with half; a 1-bar loop compares the two bars", () => {
    const sm = periodicFlux(2);
    const two = scoreLoopCandidates(sm, HOP, 2, [0], BAR, [2]);
    expect(two).toHaveLength(1);
    expect(two[0].score).toBe(Math.max(windowMatch(sm, 0, 128, 128), windowMatch(sm, 0, 128, 128)));
    expect(two[0].score).toBeCloseTo(1, 9);
    const one = scoreLoopCandidates(sm, HOP, 2, [0], BAR, [1]);
    expect(one).toEqual([{ startSec: 0, endSec: 1, bars: 1, score: windowMatch(sm, 0, 128, 128) }]);
  });

  it("1-bar take: nothing for a 1-bar request", () => {
    expect(scoreLoopCandidates(periodicFlux(1), HOP, 1, [0], BAR, [1])).toEqual([]);
  });

  it("lets a loop run past the end by at most 8 % of a bar", () => {
    const sm = periodicFlux(4);
    expect(scoreLoopCandidates(sm, HOP, 4, [0.07], BAR, [4])).toHaveLength(1);
    expect(scoreLoopCandidates(sm, HOP, 4, [0.09], BAR, [4])).toHaveLength(0);
  });

  it("skips bar counts shorter than 4 frames or bars shorter than 2 frames", () => {
    expect(scoreLoopCandidates(periodicFlux(4), HOP, 4, [0], 1.5 * HOP, [2])).toEqual([]);
  });
});

describe("choosing a loop", () => {
  const c = (bars: number, score: number, startSec = 0): LoopCandidate => ({ startSec, endSec: startSec + bars, bars, score });
  it.each([
    ["prefers 8 bars within 0.07 of the best", [c(8, 0.9), c(4, 0.95), c(2, 0.96)], c(8, 0.9)],
    ["takes 4 bars when 8 bars trails by more", [c(8, 0.8), c(4, 0.95), c(2, 0.96)], c(4, 0.95)],
    ["earliest start wins a tie", [c(4, 0.9, 1), c(4, 0.9, 3)], c(4, 0.9, 1)],
    ["a preferred count must still beat 0.35", [c(8, 0.33), c(4, 0.38)], c(4, 0.38)],
    ["nothing at or below 0.35", [c(8, 0.35), c(4, 0.2)], undefined],
    ["nothing without candidates", [], undefined],
  ])("%s", (_name, candidates, want) => {
    expect(chooseLoop(candidates, [8, 4, 2])).toEqual(want);
  });
});

describe("findLoop", () => {
  it("finds a 4-bar loop in a 6-bar take of a steady beat", () => {
    const clip = makeClip(44100, [renderHits(rockBeat(120, 6), 12)]);
    const loop = findLoop(clip, 120);
    expect(loop?.bars).toBe(4);
    expect(loop!.score).toBeGreaterThan(0.9);
    expect(loop!.endSec - loop!.startSec).toBeCloseTo(8, 9);
  });
  it("finds nothing in silence", () => {
    expect(findLoop(makeClip(44100, [new Float32Array(44100 * 10)]), 120)).toBeUndefined();
  });
});

type BarHits = readonly (readonly [beat: number, lane: Lane, gain: number])[];

/** A take of `seconds` of a groove whose bar `k` plays `bar(k)`, starting `offsetSec` into it. */
function grooveTake(bpm: number, seconds: number, offsetSec: number, bar: (k: number) => BarHits) {
  const beatSec = 60 / bpm;
  const hits: SynthHit[] = [];
  for (let k = 0; k * 4 * beatSec < seconds + offsetSec; k++) {
    for (const [b, lane, gain] of bar(k)) {
      const timeSec = (4 * k + b) * beatSec - offsetSec;
      if (timeSec >= 0) hits.push({ timeSec, lane, gain });
    }
  }
  hits.sort((a, b) => a.timeSec - b.timeSec);
  return makeClip(44100, [renderHits(hits, seconds)]);
}

const eighthHats: BarHits = Array.from({ length: 8 }, (_, i) => [i / 2, "high", 0.35] as const);
/** Distance from t to the nearest of offset-shifted multiples of `period`. */
const offGrid = (t: number, period: number, offsetSec: number) => {
  const x = (((t + offsetSec) % period) + period) % period;
  return Math.min(x, period - x);
};

describe("findLoop's start", () => {
  it("starts on the kick on one, not on the louder backbeat snares", () => {
    const bpm = 100;
    const barSec = 2.4;
    const bar: BarHits = [...eighthHats, [0, "low", 0.45], [1, "mid", 1], [3, "mid", 1]];
    const clip = grooveTake(bpm, 30, 1.1, () => bar);
    const loop = findLoop(clip, bpm)!;
    expect(loop.score).toBeGreaterThan(0.9);
    expect(offGrid(loop.startSec, barSec, 1.1)).toBeLessThan(0.03);
    // The repeat search alone starts on a snare, a beat off the bar line.
    expect(offGrid(findRepeatingLoop(clip, bpm)!.startSec, barSec, 1.1)).toBeGreaterThan(0.5);
  });

  it("a fill in every fourth bar: the 4-bar loop ends with the fill", () => {
    const bpm = 110;
    const phraseSec = (4 * 4 * 60) / bpm;
    const groove: BarHits = [...eighthHats, [0, "low", 0.9], [2, "low", 0.9], [1, "mid", 0.8], [3, "mid", 0.8]];
    const fill: BarHits = [
      ...groove.filter(([b]) => b < 2),
      [2, "low", 0.9],
      ...Array.from({ length: 8 }, (_, i) => [2 + i / 4, "mid", 0.6 + 0.04 * i] as const),
    ];
    const offset = 5;
    const clip = grooveTake(bpm, 40, offset, (k) => (k % 4 === 3 ? fill : groove));
    const four = findLoop(clip, bpm, {}, [4])!;
    expect(four.bars).toBe(4);
    expect(offGrid(four.startSec, phraseSec, offset)).toBeLessThan(0.03);
    const preferred = findLoop(clip, bpm)!;
    expect(preferred.bars % 4).toBe(0);
    expect(offGrid(preferred.startSec, phraseSec, offset)).toBeLessThan(0.03);
  });

  it("keeps the repeat search's choice where the take shows no downbeat", () => {
    const bar: BarHits = [...eighthHats, ...[0, 1, 2, 3].map((b) => [b, "low", 0.8] as const)];
    const clip = grooveTake(120, 20, 0.7, () => bar);
    const loop = findLoop(clip, 120);
    expect(loop).toBeDefined();
    expect(loop).toEqual(findRepeatingLoop(clip, 120));
  });
});
