import { describe, expect, it } from "vitest";
import { colourRamp } from "./colour";
import { testDerived } from "./testGroove";
import { VELOCITY_GUIDES, velocityBarAt, velocityBars } from "./velocity";

describe("Velocity", () => {
  it("guides at 32, 64 and 96; bars coloured loud red-orange, soft blue", () => {
    expect(VELOCITY_GUIDES.map((y) => y.toFixed(2))).toEqual(["66.85", "47.70", "28.55"]);
    const { derived } = testDerived([
      { time: 0.5, voices: ["low"], velocity: 127 },
      { time: 1, voices: ["high"], velocity: 1 },
    ]);
    const bars = velocityBars(derived.muted.onsets, 2, 0);
    expect(bars[0]).toMatchObject({ x: 88, left: 86.5, width: 3, top: 10, height: 76, fill: colourRamp(0), opacity: 1 });
    expect(bars[1]).toMatchObject({ x: 176, fill: colourRamp(1 - 1 / 127), opacity: 0.8 });
    expect(velocityBarAt(bars, 90)).toBe(0);
    expect(velocityBarAt(bars, 92)).toBeNull();
  });
});
