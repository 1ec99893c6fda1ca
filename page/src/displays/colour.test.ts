import { describe, expect, it } from "vitest";
import type { Groove } from "../groove/types";
import { AMBER, colourRamp, deviationColour, LANE_COLOURS, statTileColour } from "./colour";

describe("colourRamp", () => {
  it.each([
    [0.5, "rgb(164,171,59)"],
    [-1, "rgb(224,83,59)"],
    [0, "rgb(224,83,59)"],
    [0.34, "rgb(224,164,59)"],
    [0.64, "rgb(111,178,59)"],
    [1, "rgb(59,160,224)"],
    [2, "rgb(59,160,224)"],
    [NaN, "rgb(59,160,224)"],
    [Infinity, "rgb(59,160,224)"],
    [-Infinity, "rgb(224,83,59)"],
  ])("colourRamp(%s) = %s", (x, want) => {
    expect(colourRamp(x)).toBe(want);
  });
});

describe("deviationColour", () => {
  it.each([
    [15, colourRamp(0.51)],
    [0, colourRamp(0.34)],
    [-30, colourRamp(0)],
    [-90, colourRamp(0)],
    [45, colourRamp(0.68)],
  ])("%s ms", (d, want) => {
    expect(deviationColour(d)).toBe(want);
  });
});

describe("fixed colours", () => {
  it("lane colours sit on the ramp at 0.05, 0.42 and 0.95", () => {
    expect(LANE_COLOURS).toEqual({ low: colourRamp(0.05), mid: colourRamp(0.42), high: colourRamp(0.95) });
  });

  const groove = { swingPct: 58.5, meanDevMs: -6, tightnessMs: 30 } as Groove;
  it.each([
    ["BPM", AMBER],
    ["Hits", AMBER],
    ["Bars", AMBER],
    ["Swing", colourRamp(0.5)],
    ["Push", deviationColour(-6)],
    ["Drag", deviationColour(-6)],
    ["Tightness", colourRamp(1)],
  ])("stat tile %s", (caption, want) => {
    expect(statTileColour(caption, groove)).toBe(want);
  });
  it("straight timing is red-orange", () => {
    expect(statTileColour("Swing", { ...groove, swingPct: 45 })).toBe(colourRamp(0));
  });
});
