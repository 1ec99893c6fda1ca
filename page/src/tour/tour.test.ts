import { describe, expect, it } from "vitest";
import { TOUR_STEPS, stepCounter, targetSelector } from "./steps.ts";
import { cardPlacement, highlightRect, type Rect } from "./placement.ts";
import { dimmingColour } from "./dimming.ts";

describe("tour steps", () => {
  it("walks the screen in seven steps, each pointing at its part", () => {
    expect(TOUR_STEPS.map((s) => [s.title, s.target])).toEqual([
      ["Steal the pocket", null],
      ["Get audio in", "capture"],
      ["Fix the detection", "transients"],
      ["Reshape the feel", "pocket"],
      ["Edit the MIDI", "midiout"],
      ["Trust your ears", "audition"],
      ["Take it home", "export"],
    ]);
    expect(TOUR_STEPS.map(targetSelector)).toEqual([
      null,
      '[data-tour="capture"]',
      '[data-tour="transients"]',
      '[data-tour="pocket"]',
      '[data-tour="midiout"]',
      '[data-tour="audition"]',
      '[data-tour="export"]',
    ]);
  });

  it("ends on two sentences, each with its full stop", () => {
    expect(TOUR_STEPS[6].body).toBe(
      "Pick your sampler's drum map, then drag the gold strip at the bottom straight onto your DAW timeline. The OSTREL LIBRARY tab holds the full catalog.",
    );
    expect(TOUR_STEPS[0].body).toBe(
      "Tindle listens to a drum loop and hands you its groove as MIDI — every hit's timing and velocity, unquantized. The feel stays; the sounds become yours.",
    );
    expect(TOUR_STEPS[2].body).toContain("(kick → snare → hat)");
  });

  it("counts from one", () => {
    expect([stepCounter(0), stepCounter(6)]).toEqual(["1 / 7", "7 / 7"]);
  });
});

describe("highlight and card placement", () => {
  const window = { width: 1200, height: 800 };
  const capture: Rect = { left: 300, top: 20, width: 180, height: 30 };

  it("grows the target by 6 px on every side", () => {
    expect(highlightRect(capture)).toEqual({ left: 294, top: 14, width: 192, height: 42 });
  });

  it.each<[string, Rect, { width: number; height: number }, ReturnType<typeof cardPlacement>]>([
    ["below a target near the top", { left: 294, top: 14, width: 192, height: 42 }, window, { left: 294, width: 416, top: 68, bottom: null }],
    // 600 + 42 + 260 = 902 is not above 800: the card's bottom edge goes 12 px over the highlight.
    ["above a target near the bottom", { left: 100, top: 600, width: 200, height: 42 }, window, { left: 100, width: 416, top: null, bottom: 212 }],
    // Exactly at the edge: bottom + 260 must be strictly above the window's bottom.
    ["above when the room below is exactly 260 px", { left: 100, top: 498, width: 200, height: 42 }, window, { left: 100, width: 416, top: null, bottom: 314 }],
    ["below with a pixel to spare", { left: 100, top: 497, width: 200, height: 42 }, window, { left: 100, width: 416, top: 551, bottom: null }],
    ["left edge kept 8 px in", { left: -6, top: 14, width: 100, height: 42 }, window, { left: 8, width: 416, top: 68, bottom: null }],
    ["right edge kept 8 px in", { left: 1000, top: 14, width: 100, height: 42 }, window, { left: 776, width: 416, top: 68, bottom: null }],
    ["narrow window: card 16 px narrower than the window", { left: 200, top: 14, width: 100, height: 42 }, { width: 300, height: 800 }, { left: 8, width: 284, top: 68, bottom: null }],
  ])("%s", (_what, highlight, viewport, expected) => {
    expect(cardPlacement(highlight, viewport)).toEqual(expected);
  });

  it("without a highlight centres the card 64 px above the window's bottom", () => {
    expect(cardPlacement(null, window)).toEqual({ left: 392, width: 416, top: null, bottom: 64 });
    expect(cardPlacement(null, { width: 400, height: 600 })).toEqual({ left: 8, width: 384, top: null, bottom: 64 });
  });
});

describe("dimming colour", () => {
  it.each([
    ["rgb(13, 10, 7)", "rgba(13, 10, 7, 0.72)"],
    ["rgba(236, 238, 241, 1)", "rgba(236, 238, 241, 0.72)"],
    ["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0.72)"],
    ["rgb(10 14 26 / 0.5)", "rgba(10, 14, 26, 0.72)"],
    ["", "rgba(0, 0, 0, 0.65)"],
    ["transparent", "rgba(0, 0, 0, 0.65)"],
    ["color(srgb 0.1 0.2 0.3)", "rgba(0, 0, 0, 0.65)"],
    ["#0d0a07", "rgba(0, 0, 0, 0.65)"],
  ])("%s → %s", (computed, expected) => {
    expect(dimmingColour(computed)).toBe(expected);
  });
});
