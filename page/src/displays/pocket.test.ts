import { describe, expect, it } from "vitest";
import { deviationColour } from "./colour";
import { pocketDotAt, pocketDots, pocketDotY, pocketHoverText, pocketScaleMs, pocketStepLines, pocketStepX } from "./pocket";
import { testDerived } from "./testGroove";

describe("The Pocket", () => {
  it.each([
    [[], 17.25],
    [[3, -9], 17.25],
    [[10, -20], 23],
  ])("scale of deviations %j is %s ms", (devs, want) => {
    expect(pocketScaleMs(devs.map((devMs) => ({ devMs })))).toBeCloseTo(want);
  });

  it("dots: step position, early above the centre, late below", () => {
    expect(pocketStepX(8, 15)).toBe(8.5 / 16 * 720);
    expect(pocketDotY(0, 20)).toBe(55);
    expect(pocketDotY(-20, 20)).toBe(14);
    expect(pocketDotY(10, 20)).toBe(75.5);
    const { derived } = testDerived([
      { time: 0.5 + 0.01, voices: ["low"], velocity: 127 },
      { time: 1, voices: ["mid"], velocity: 64 },
    ]);
    const dots = pocketDots(derived.muted, 17.25, 1);
    expect(dots[0]).toMatchObject({ radius: 5.5, opacity: 0.85, fill: deviationColour(derived.muted.onsets[0].devMs) });
    expect(dots[1]).toMatchObject({ radius: 6, opacity: 1 });
    expect(pocketDotAt(dots, dots[0].x + 7, dots[0].y)).toBe(0);
    expect(pocketDotAt(dots, dots[0].x + 8, dots[0].y)).toBeNull();
  });

  it("step lines mark bar starts", () => {
    const lines = pocketStepLines({ steps: 32, gridDiv: 4 });
    expect(lines).toHaveLength(33);
    expect(lines.filter((l) => l.bar).map((l) => l.x)).toEqual([0, 16, 32].map((s) => pocketStepX(s, 32)));
  });

  it("hover text", () => {
    expect(pocketHoverText({ gridIndex: 8, devMs: 10, devTicks: 19 })).toBe("step 8 · +10.0ms (+19 ticks)");
    expect(pocketHoverText({ gridIndex: 0, devMs: -4.25, devTicks: -8 })).toBe("step 0 · -4.2ms (-8 ticks)");
  });
});
