import { describe, expect, it } from "vitest";
import type { Onset } from "../analysis/types";
import { barPhaseScores, beatGrid, loopStartScores, type BeatFeatures } from "./downbeat";

const beat = (kick: number, snare: number, energy = 1, amp = 0.5): BeatFeatures => ({
  kick,
  snare,
  amp,
  energy,
  flux: Float64Array.from({ length: 8 }, (_, i) => (i === 0 ? energy : 0)),
});

/** `bars` bars of one four-beat pattern of [kick, snare]. */
const bars = (pattern: readonly (readonly [number, number])[], count: number) =>
  Array.from({ length: count * 4 }, (_, i) => beat(...pattern[i % 4]));

const argmax = (xs: readonly number[]) => xs.indexOf(Math.max(...xs));

describe("bar phase", () => {
  it.each([
    ["rock: kick on 1 and 3, snare on 2 and 4", [[0.8, 0], [0, 1], [0.8, 0], [0, 1]], 0],
    ["kick only on 1, backbeat snares louder", [[0.5, 0], [0, 1], [0, 0], [0, 1]], 0],
    ["halftime: kick on 1, snare on 3", [[0.9, 0], [0, 0], [0, 1], [0, 0]], 0],
    ["four on the floor, the first kick strongest", [[1, 0.2], [0.8, 1], [0.8, 0.2], [0.8, 1]], 0],
  ] as const)("%s", (_name, pattern, downbeat) => {
    const scores = barPhaseScores(bars(pattern, 4), 0);
    expect(argmax(scores)).toBe(downbeat);
    // Counting the grid from beat 3 moves the answer with it.
    expect(argmax(barPhaseScores(bars(pattern, 4).slice(2), 2))).toBe(downbeat);
  });

  it("gives every beat the same score when the beats are alike", () => {
    const scores = barPhaseScores(bars([[0.7, 0.1], [0.7, 0.1], [0.7, 0.1], [0.7, 0.1]], 4), 0);
    expect(Math.max(...scores) - Math.min(...scores)).toBeCloseTo(0, 12);
  });
});

describe("loop start", () => {
  it("a fill in every fourth bar: the phrase starts on the bar after it", () => {
    const rock: [number, number][] = [[0.8, 0], [0, 1], [0.8, 0], [0, 1]];
    const beats = bars(rock, 12).map((b, i) => (i % 16 >= 14 ? beat(0.2, 1, 4) : b));
    const scores = loopStartScores(beats, 0, 4);
    expect(argmax(scores)).toBe(0);
    // Kick on 1 and 3 alike: only the fill tells beat 1 from beat 3.
    expect(scores[0]).toBeGreaterThan(scores[2] + 0.3);
  });
});

describe("beat grid", () => {
  it("sits on the beats although kicks a sixteenth early pull the mean", () => {
    const beatSec = 0.5;
    const hits: Onset[] = [];
    const onset = (time: number, lane: "low" | "mid"): Onset =>
      ({ time, velocity: 100, voices: [lane] }) as Partial<Onset> as Onset;
    for (let b = 0; b < 32; b++) {
      hits.push(onset(0.13 + b * beatSec, b % 2 ? "mid" : "low"));
      if (b % 2 === 1) hits.push(onset(0.13 + (b + 0.75) * beatSec, "low"));
    }
    expect(beatGrid(hits, beatSec).phase).toBeCloseTo(0.13, 6);
  });
});
