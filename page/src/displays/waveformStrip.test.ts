import { describe, expect, it } from "vitest";
import { AMBER, DIMMED, colourRamp } from "./colour";
import { reducePeaks, reduceTone, stripSeekFraction, waveformStripBars } from "./waveformStrip";

describe("waveform strip reduction", () => {
  it("keeps the largest peak and the mean tone of each stretch", () => {
    // 7 values into 3 bars: e = 7/3, stretches [0,2) [2,4) [4,7).
    const values = [0.1, 0.9, 0.2, 0.3, 0.5, 0.4, 0.6];
    expect(reducePeaks(values, 3)).toEqual([0.9, 0.3, 0.6]);
    const means = reduceTone(values, 3);
    expect(means.map((m) => Math.round(m * 1e9) / 1e9)).toEqual([0.5, 0.25, 0.5]);
  });

  it("uses lists no longer than the bar count as they are", () => {
    const short = [0.2, 0.4];
    expect(reducePeaks(short, 5)).toBe(short);
    expect(reduceTone(short, 2)).toBe(short);
  });
});

describe("waveform strip bars", () => {
  it("places bar i at 3i, 2 wide, centred, at least 1 high", () => {
    const bars = waveformStripBars({ peaks: [1, 0.5, 0], bars: 3, height: 28 });
    expect(bars.map(({ x, y, width, height }) => ({ x, y, width, height }))).toEqual([
      { x: 0, y: 0, width: 2, height: 28 },
      { x: 3, y: 7, width: 2, height: 14 },
      { x: 6, y: 13.5, width: 2, height: 1 },
    ]);
  });

  it.each([
    { tone: undefined, progress: undefined, fills: [AMBER, AMBER, AMBER, AMBER], opacities: [1, 1, 1, 1] },
    { tone: undefined, progress: 0.5, fills: [AMBER, AMBER, AMBER, DIMMED], opacities: [1, 1, 1, 1] },
    {
      tone: [0, 0.34, 1, 0.64],
      progress: 0.5,
      fills: [colourRamp(0), colourRamp(0.34), colourRamp(1), colourRamp(0.64)],
      opacities: [1, 1, 1, 0.4],
    },
  ])("tone $tone, progress $progress: colours and dimming beyond the progress", ({ tone, progress, fills, opacities }) => {
    // Width 12: progress 0.5 is x 6, so only the bar at x 9 lies beyond it.
    const bars = waveformStripBars({ peaks: [1, 1, 1, 1], tone, bars: 4, progress });
    expect(bars.map((b) => b.fill)).toEqual(fills);
    expect(bars.map((b) => b.opacity)).toEqual(opacities);
  });

  it.each([
    { offsetPx: 50, widthPx: 200, fraction: 0.25 },
    { offsetPx: -5, widthPx: 200, fraction: 0 },
    { offsetPx: 250, widthPx: 200, fraction: 1 },
  ])("a click $offsetPx px into $widthPx px seeks to $fraction", ({ offsetPx, widthPx, fraction }) => {
    expect(stripSeekFraction(offsetPx, widthPx)).toBe(fraction);
  });
});
