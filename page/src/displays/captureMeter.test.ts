import { describe, expect, it } from "vitest";
import { meterBars, meterDotX, METER_AMBER, METER_RED } from "./captureMeter";

describe("the capture meter", () => {
  it("keeps 5-unit slots up to 120 peaks, colours the newest two red and centres every bar", () => {
    const bars = meterBars([0, 0.5, 1, 0.2]);
    expect(bars.map((b) => [b.x, b.width, b.height, b.fill])).toEqual([
      [0, 4.4, 1.5, METER_AMBER],
      [5, 4.4, 15, METER_AMBER],
      [10, 4.4, 30, METER_RED],
      [15, 4.4, 6, METER_RED],
    ]);
    expect(bars.map((b) => b.opacity)).toEqual([0.4, 0.65, 0.95, 0.95]);
    for (const b of bars) expect(b.y + b.height / 2).toBe(18);
    expect(meterDotX(4)).toBe(23);
  });

  it("squeezes a longer take into the box and keeps the dot inside it", () => {
    const bars = meterBars(new Array(600).fill(0.1));
    expect(bars[599].x).toBe(599);
    expect(bars[599].width).toBe(1);
    expect(meterDotX(600)).toBe(596);
    expect(meterDotX(0)).toBe(3);
  });
});
