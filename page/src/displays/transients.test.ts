import { describe, expect, it } from "vitest";
import { colourRamp } from "./colour";
import { testDerived } from "./testGroove";
import { hitMarkAt, hitMarks, startMarkAt, startMarkShape, transientsGridLines, transientsHoverText, waveformBars } from "./transients";

const noEdits = { overrides: {} };

describe("Transients", () => {
  // 120 BPM sixteenths: stepSec 0.125 s; one bar is 2 s.
  const grid = { gridPhase: 0, stepSec: 0.125, steps: 16, gridDiv: 4 };

  it("grid lines carry bar, beat and step kinds and stop at the clip's end", () => {
    const lines = transientsGridLines(grid, 1);
    expect(lines.map((l) => l.x)).toEqual([0, 90, 180, 270, 360, 450, 540, 630, 720]);
    expect(lines.map((l) => l.kind)).toEqual(["bar", "step", "step", "step", "beat", "step", "step", "step", "beat"]);
  });

  it("skips lines left of 0 when the grid phase lies before the clip", () => {
    const lines = transientsGridLines({ ...grid, gridPhase: -0.06 }, 2);
    expect(lines[0].x).toBeCloseTo(((0.125 - 0.06) / 2) * 720);
    expect(lines[0].kind).toBe("step");
    expect(lines.every((l) => l.x >= 0 && l.x <= 720)).toBe(true);
  });

  it("draws nothing for a clip without length", () => {
    expect(transientsGridLines(grid, 0)).toEqual([]);
  });

  it("waveform bars: height from the peak with a 1-unit floor, colour from the tone", () => {
    const bars = waveformBars([1, 0, 0.5, 0.25], [0, 0.5, 1, NaN]);
    expect(bars[0]).toEqual({ x: 0, y: 2, width: 179.8, height: 108, fill: colourRamp(0) });
    expect(bars[1]).toMatchObject({ x: 180, height: 1, y: 55.5, fill: "rgb(164,171,59)" });
    expect(bars[2]).toMatchObject({ x: 360, height: 54, y: 29 });
    expect(bars[3].fill).toBe("rgb(59,160,224)");
  });

  const { derived, edits } = testDerived(
    [
      { time: 0.5, voices: ["low", "high"], velocity: 127 },
      { time: 1.0032, voices: ["mid"], velocity: 64 },
    ],
    { duration: 2 },
    { overrides: { 1: "mid" } },
  );
  const hits = derived.muted.onsets;

  it("hit stems and dots: height from velocity, hover enlarges, pinned hits ringed", () => {
    const marks = hitMarks(hits, 2, edits, 1);
    expect(marks[0]).toMatchObject({ x: 180, stemBottom: 112, stemTop: 12, stemWidth: 1.4, dotRadius: 2.6, pinned: false });
    expect(marks[0].area).toEqual({ x: 175, y: 2, width: 10, height: 110 });
    expect(marks[1]).toMatchObject({ stemWidth: 2.5, dotRadius: 4, pinned: true });
    expect(marks[1].stemTop).toBeCloseTo(112 - (18 + (64 / 127) * 82));
  });

  it("hit test uses the hit areas", () => {
    const marks = hitMarks(hits, 2, noEdits, null);
    expect(hitMarkAt(marks, 184, 100)).toBe(0);
    expect(hitMarkAt(marks, 186, 100)).toBeNull();
    expect(hitMarkAt(marks, 180, 1)).toBeNull();
    expect(hitMarkAt(marks, 361, 50)).toBe(1);
  });

  it("hover text names the lanes, the pin, the velocity and the signed deviation", () => {
    expect(transientsHoverText({ ...hits[0], voices: ["low", "high"], velocity: 100, devMs: 3.2 }, false)).toBe("KICK+HAT · vel 100 · +3.2ms");
    expect(transientsHoverText({ ...hits[1], devMs: -0.46 }, true)).toBe("SNARE (pinned) · vel 64 · -0.5ms");
    expect(transientsHoverText({ ...hits[1], devMs: -0.04 }, false)).toBe("SNARE · vel 64 · +0.0ms");
  });

  it.each([
    ["snaps to a grid line less than 8 units away", 365, 1],
    ["keeps the x with no line near", 405, (405 / 720) * 2],
    ["near the left edge means the top", 7.9, 0],
    ["a line at 0 snaps to the top", 5, 0],
    ["a release beyond the right edge is the clip's end", 900, 2],
    ["a release beyond the left edge is the top", -50, 0],
  ])("start mark: %s", (_, x, want) => {
    const lines = transientsGridLines({ ...grid, steps: 16 }, 2);
    expect(startMarkAt(x, lines, 2)).toBeCloseTo(want);
  });

  it("start mark shape only after 0", () => {
    expect(startMarkShape(0, 2)).toBeNull();
    expect(startMarkShape(0.5, 2)).toEqual({ x: 180, tab: "180,0 187,0 180,6" });
  });
});
