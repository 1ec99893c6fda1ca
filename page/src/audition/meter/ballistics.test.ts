import { describe, expect, it } from "vitest";
import {
  atRest,
  drawnNeedle,
  lampOpacity,
  NEEDLE_AT_REST,
  peakLit,
  stepEnvelope,
  stepNeedle,
  stepStrip,
  type NeedleState,
  type StripBallistics,
} from "./ballistics";
import { ZERO_VU_POSITION } from "./scale";

const FRAME = 1 / 60;

/** The needle's path when it is pulled from rest towards a fixed target. */
function stepResponse(target: number, dt: number, seconds: number): { t: number; needle: number }[] {
  let state: NeedleState = { needle: 0, velocity: 0 };
  const path: { t: number; needle: number }[] = [];
  for (let i = 1; i * dt <= seconds + 1e-9; i++) {
    state = stepNeedle(state, target, dt);
    path.push({ t: i * dt, needle: state.needle });
  }
  return path;
}

describe("stepNeedle", () => {
  it("overshoots a step by a few percent, then settles within 2 % by 0.3 s at 60 frames a second", () => {
    const path = stepResponse(0.5, FRAME, 2);
    const peak = path.reduce((a, b) => (b.needle > a.needle ? b : a));
    expect(peak.needle / 0.5 - 1).toBeGreaterThan(0.01);
    expect(peak.needle / 0.5 - 1).toBeLessThan(0.1);
    expect(peak.t).toBeGreaterThan(0.1);
    expect(peak.t).toBeLessThan(0.3);
    for (const { t, needle } of path) if (t >= 0.3) expect(Math.abs(needle - 0.5)).toBeLessThan(0.01);
    expect(path[path.length - 1].needle).toBeCloseTo(0.5, 6);
  });

  it("falls back to rest with the same spring", () => {
    let state: NeedleState = { needle: 1, velocity: 0 };
    let lowest = 1;
    for (let i = 0; i < 120; i++) {
      state = stepNeedle(state, 0, FRAME);
      lowest = Math.min(lowest, state.needle);
    }
    expect(lowest).toBeLessThan(-0.01); // swings past the stop, as a needle does
    expect(Math.abs(state.needle)).toBeLessThan(1e-4);
  });

  it("steps a long frame as 0.05 s, so a stalled page cannot blow the spring up", () => {
    const from: NeedleState = { needle: 0.2, velocity: 1 };
    expect(stepNeedle(from, 0.8, 2)).toEqual(stepNeedle(from, 0.8, 0.05));
    expect(stepNeedle(from, 0.8, -1)).toEqual(from);
    const slow = stepResponse(1, 0.05, 3);
    expect(slow[slow.length - 1].needle).toBeCloseTo(1, 3);
  });

  it("follows the written integration: velocity first, then position", () => {
    // ω² = 441, 2ζω = 27.3
    const next = stepNeedle({ needle: 0.1, velocity: 2 }, 0.6, 0.01);
    const velocity = 2 + (441 * 0.5 - 27.3 * 2) * 0.01;
    expect(next.velocity).toBeCloseTo(velocity, 12);
    expect(next.needle).toBeCloseTo(0.1 + velocity * 0.01, 12);
  });
});

describe("stepEnvelope", () => {
  it("takes a louder target at once", () => {
    expect(stepEnvelope(0.2, 0.7, FRAME)).toBe(0.7);
  });

  it.each([
    [0.35, Math.exp(-1)],
    [0.7, Math.exp(-2)],
    [1.05, Math.exp(-3)],
  ])("decays to e^(−t/0.35) of its peak after %s s of silence", (seconds, left) => {
    let envelope = 1;
    const frames = Math.round(seconds / FRAME);
    for (let i = 0; i < frames; i++) envelope = stepEnvelope(envelope, 0, FRAME);
    expect(envelope).toBeCloseTo(left, 6);
  });

  it("never decays below the target", () => {
    expect(stepEnvelope(0.9, 0.5, 0.05)).toBeCloseTo(0.9 * Math.exp(-0.05 / 0.35), 12);
    expect(stepEnvelope(0.52, 0.5, 0.05)).toBe(0.5);
  });
});

describe("drawn needle and lamp", () => {
  it.each([
    [-0.5, -0.02, 0.741],
    [0, 0, 0.75],
    [0.5, 0.5, 0.975],
    [1, 1, 1.2],
    [1.3, 1.06, 1.227],
  ])("needle %s is drawn at %s with the face lamp at %s", (needle, drawn, opacity) => {
    expect(drawnNeedle(needle)).toBeCloseTo(drawn, 9);
    expect(lampOpacity(needle)).toBeCloseTo(opacity, 9);
  });
});

describe("peak lamp", () => {
  const over: StripBallistics = { needle: ZERO_VU_POSITION + 0.01, velocity: 0, envelope: ZERO_VU_POSITION + 0.01, sinceOverSec: 0 };

  it("stays lit for 140 ms after the last frame above 0 VU, then goes out", () => {
    // The needle has just dropped below 0 VU and hangs there, still: frames every 1/60 s.
    const hanging = ZERO_VU_POSITION - 0.05;
    let state: StripBallistics = { needle: hanging, velocity: 0, envelope: hanging, sinceOverSec: 0 };
    const lit: [number, boolean][] = [];
    for (let frame = 1; frame <= 10; frame++) {
      state = stepStrip(state, hanging, FRAME);
      lit.push([Math.round(frame * FRAME * 1000), peakLit(state)]);
    }
    expect(lit.filter(([, on]) => on).map(([ms]) => ms)).toEqual([17, 33, 50, 67, 83, 100, 117, 133]);
  });

  it("relights and restarts the hold whenever the needle is above 0 VU again", () => {
    const later = stepStrip({ ...over, sinceOverSec: 0.5 }, 1, 0.02);
    expect(later.sinceOverSec).toBe(0);
    expect(peakLit(later)).toBe(true);
  });

  it("is out on a needle that has never been above 0 VU", () => {
    expect(peakLit(stepStrip(NEEDLE_AT_REST, 0.5, FRAME))).toBe(false);
  });
});

describe("atRest", () => {
  it.each<[string, StripBallistics, boolean]>([
    ["the resting needle", NEEDLE_AT_REST, true],
    ["a needle still swinging", { ...NEEDLE_AT_REST, velocity: 0.2 }, false],
    ["a needle off zero", { ...NEEDLE_AT_REST, needle: 0.01 }, false],
    ["an envelope still decaying", { ...NEEDLE_AT_REST, envelope: 0.05 }, false],
    ["a peak lamp still held", { ...NEEDLE_AT_REST, sinceOverSec: 0.1 }, false],
  ])("%s → %s", (_name, state, rest) => {
    expect(atRest(state)).toBe(rest);
  });

  it("comes back to rest within three seconds of a full-scale burst", () => {
    let state = NEEDLE_AT_REST;
    for (let i = 0; i < 30; i++) state = stepStrip(state, 1, FRAME);
    expect(peakLit(state)).toBe(true);
    let frames = 0;
    while (!atRest(state) && frames < 600) {
      state = stepStrip(state, 0, FRAME);
      frames++;
    }
    expect(frames * FRAME).toBeGreaterThan(1.5);
    expect(frames * FRAME).toBeLessThan(3);
  });
});
