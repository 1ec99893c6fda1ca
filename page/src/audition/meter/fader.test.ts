import { describe, expect, it } from "vitest";
import { faderFraction, faderLevel, faderLevelAt, mixReadout, UNITY_FRACTION, withLevel } from "./fader";

describe("fader", () => {
  it.each([
    [0, 0],
    [0.5, 0.75],
    [2 / 3, 1],
    [1, 1.5],
    [-0.2, 0],
    [1.4, 1.5],
    [NaN, 0],
  ])("a fraction %s of the slot gives gain %s", (fraction, level) => {
    expect(faderLevel(fraction)).toBeCloseTo(level, 12);
  });

  it.each([
    // pointer x, slot left, slot width → gain
    [100, 100, 300, 0],
    [150, 100, 300, 0.25],
    [300, 100, 300, 1],
    [400, 100, 300, 1.5],
    [40, 100, 300, 0],
    [900, 100, 300, 1.5],
    [120, 100, 0, 0],
  ])("pointer at %s on a slot from %s, %s wide → %s", (x, left, width, level) => {
    expect(faderLevelAt(x, left, width)).toBeCloseTo(level, 12);
  });

  it("puts unity at two thirds of the slot, and a gain back where it came from", () => {
    expect(UNITY_FRACTION).toBeCloseTo(2 / 3, 12);
    expect(faderFraction(1)).toBeCloseTo(UNITY_FRACTION, 12);
    for (const level of [0, 0.3, 1, 1.5]) expect(faderLevel(faderFraction(level))).toBeCloseTo(level, 12);
    expect(faderFraction(3)).toBe(1);
  });

  it("changes one strip and keeps the others", () => {
    expect(withLevel({ loop: 1, midi: 0.5, master: 1.2 }, "midi", 1.4)).toEqual({ loop: 1, midi: 1.4, master: 1.2 });
  });
});

describe("mixReadout", () => {
  it.each([
    [1.5, "+3.5 dB"],
    [1, "0.0 dB"],
    [0.99999, "0.0 dB"],
    [1.2, "+1.6 dB"],
    [1.006, "+0.1 dB"],
    [0.75, "-2.5 dB"],
    [0.5, "-6.0 dB"],
    [0.0011, "-59.2 dB"],
    [0.001, "−∞ dB"],
    [0, "−∞ dB"],
    [NaN, "−∞ dB"],
  ])("gain %s reads %s", (level, text) => {
    expect(mixReadout(level)).toBe(text);
  });
});
