import { describe, expect, it } from "vitest";
import { makeClip, type AudioClip } from "../audio/clip";
import type { LoopCandidate } from "../grid/types";
import {
  fallbackCut,
  loopChoiceEnabled,
  loopChoiceTooltip,
  loopInfoText,
  recutRequest,
  takeRequest,
  type CaptureTake,
  type LoopTools,
} from "./captureTake";
import { LOOP_CHOICES } from "./loadRequests";

const silence = (seconds: number): AudioClip => makeClip(1000, [new Float32Array(Math.round(seconds * 1000))]);
const take = (seconds: number, bpm: number, suggestion?: LoopCandidate): CaptureTake => ({ id: 3, buffer: silence(seconds), bpm, suggestion });

/** Loop tools that find only the loops they are given and record each cut. */
function tools(found: Partial<Record<number, LoopCandidate>> = {}) {
  const cuts: [number, number][] = [];
  const loopTools: LoopTools = {
    estimateTempo: () => undefined,
    findLoop: (_clip, _bpm, barCounts) => (barCounts?.length === 1 ? found[barCounts[0]] : found[0]),
    cutLoop: (clip, start, end) => {
      cuts.push([start, end]);
      return clip;
    },
  };
  return { loopTools, cuts };
}

describe("the loop-length bar", () => {
  it("enables a bar count only when it fits the take (4.5 s at 120 BPM: 2 bars and the full take)", () => {
    const short = take(4.5, 120);
    expect(LOOP_CHOICES.map((choice) => loopChoiceEnabled(short, choice))).toEqual([true, false, false, true]);
    // A take of no tempo is measured at 120.
    expect(loopChoiceEnabled(take(4.5, 0), 2)).toBe(true);
    expect(loopChoiceEnabled(take(3.94, 120), 2)).toBe(false);
    expect(loopChoiceEnabled(take(3.96, 120), 2)).toBe(true);
  });

  it("describes the first suggestion unless the whole take is chosen", () => {
    const found = take(20.04, 100, { startSec: 1.235, endSec: 10.835, bars: 4, score: 0.926 });
    expect(loopInfoText(found, 4)).toBe("cut @ 1.24s · seam crossfaded · 93% match");
    expect(loopInfoText(found, 2)).toBe("cut @ 1.24s · seam crossfaded · 93% match");
    expect(loopInfoText(found, "full")).toBe("untrimmed · 20.0s");
    expect(loopInfoText(take(7.25, 100), "full")).toBe("untrimmed · 7.3s");
  });

  it("has its tooltips", () => {
    expect(LOOP_CHOICES.map(loopChoiceTooltip)).toEqual([
      "re-cut a clean 2-bar loop from this take",
      "re-cut a clean 4-bar loop from this take",
      "re-cut a clean 8-bar loop from this take",
      "use the whole take, untrimmed",
    ]);
  });
});

describe("re-cuts", () => {
  const first: LoopCandidate = { startSec: 1.0, endSec: 5.0, bars: 2, score: 0.8 };

  it("fall back to bars from the first suggestion's start when no loop of that length is found (1.0 s to 9.0 s)", () => {
    const { loopTools, cuts } = tools();
    const request = recutRequest(take(12, 120, first), 4, loopTools);
    expect(cuts).toEqual([[1.0, 9.0]]);
    expect(request).toMatchObject({ id: 3.04, name: "DAW capture 3 · 4 bars", bpm: 120 });
    // Ending past the take by less than 0.05 s: the cut stops at the take's end.
    expect(fallbackCut(take(8.96, 120, first), 4)).toEqual({ startSec: 1.0, endSec: 8.96, bars: 4, score: 0 });
    expect(fallbackCut(take(8.9, 120, first), 4)).toBeUndefined();
    expect(fallbackCut(take(8.0, 120), 4)).toEqual({ startSec: 0, endSec: 8.0, bars: 4, score: 0 });
  });

  it("use the loop found for exactly that length, the whole take for \"Full take\", and nothing when none fits", () => {
    const { loopTools, cuts } = tools({ 2: { startSec: 2.5, endSec: 6.5, bars: 2, score: 0.9 } });
    const t = take(7, 120, first);
    expect(recutRequest(t, 2, loopTools)).toMatchObject({ id: 3.02, name: "DAW capture 3 · 2 bars" });
    expect(cuts).toEqual([[2.5, 6.5]]);
    expect(recutRequest(t, "full", loopTools)).toEqual({ id: 3.1, name: "DAW capture 3 (full take)", data: t.buffer, bpm: 120 });
    expect(recutRequest(t, 8, loopTools)).toBeNull();
  });

  it("name the first load of a take by its auto-loop, or plainly when none was found", () => {
    const { loopTools, cuts } = tools();
    expect(takeRequest(take(12, 96, { startSec: 0.5, endSec: 10.5, bars: 4, score: 0.9 }), loopTools)).toMatchObject({
      id: 3,
      name: "DAW capture 3 · auto-loop 4 bars",
      bpm: 96,
    });
    expect(cuts).toEqual([[0.5, 10.5]]);
    const plain = take(12, 96);
    expect(takeRequest(plain, loopTools)).toEqual({ id: 3, name: "DAW capture 3", data: plain.buffer, bpm: 96 });
  });
});
