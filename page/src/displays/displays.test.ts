import { describe, expect, it } from "vitest";
import { findDrumMap, type DrumMap } from "../drummaps";
import { colourRamp, deviationColour } from "./colour";
import { dnaCells, dnaStepAt } from "./grooveDna";
import {
  laneRow,
  midiBeatLines,
  midiLayout,
  midiRows,
  midiTimeSpan,
  midiX,
  noteAt,
  noteRects,
  notesInLasso,
  noteTooltip,
  rowCentre,
  rowUnderPointer,
  spanRect,
  timeAtPointer,
} from "./midiOut";
import { pocketDotAt, pocketDots, pocketDotY, pocketHoverText, pocketScaleMs, pocketStepLines, pocketStepX } from "./pocket";
import { testDerived } from "./testGroove";
import {
  hitMarkAt,
  hitMarks,
  startMarkAt,
  startMarkShape,
  transientsGridLines,
  transientsHoverText,
  waveformBars,
} from "./transients";
import { VELOCITY_GUIDES, velocityBarAt, velocityBars } from "./velocity";

const map = (id: string): DrumMap => findDrumMap(id)!;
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
      { time: 1.0032, voices: ["mid"], velocity: 0 + 64 },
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
  ])("start mark: %s", (_, x, want) => {
    const lines = transientsGridLines({ ...grid, steps: 16 }, 2);
    expect(startMarkAt(x, lines, 2)).toBeCloseTo(want);
  });

  it("start mark shape only after 0", () => {
    expect(startMarkShape(0, 2)).toBeNull();
    expect(startMarkShape(0.5, 2)).toEqual({ x: 180, tab: "180,0 187,0 180,6" });
  });
});

describe("MIDI Out", () => {
  it.each(["template", "agr"])("map %s draws one row of height 74", (id) => {
    const { derived } = testDerived([{ time: 0.5, voices: ["low", "high"] }]);
    const layout = midiLayout(derived.muted, map(id), 2);
    expect(layout.rows).toHaveLength(1);
    expect(layout.rows[0].key).toBe("all");
    expect(layout.rowHeight).toBe(74);
    const notes = noteRects(derived.muted, layout, new Set());
    expect(notes.map((n) => n.key)).toEqual(["0:all"]);
    expect(laneRow("high", layout)).toBe(0);
  });

  it("three rows high, mid, low, labelled with the map's names and notes", () => {
    expect(midiRows(map("gm"))).toEqual([
      { key: "high", label: "HAT 42" },
      { key: "mid", label: "SNARE 38" },
      { key: "low", label: "KICK 36" },
    ]);
    expect(midiRows(map("template"))).toEqual([{ key: "all", label: "STICK 37" }]);
  });

  it("time span: a grid phase before 0 moves its start; an early first hit does too", () => {
    const base = { stepSec: 0.125, steps: 16 };
    expect(midiTimeSpan({ ...base, gridPhase: -0.05, onsets: [] }, 2)).toEqual({ start: -0.05, length: 2 });
    const early = midiTimeSpan({ ...base, gridPhase: 0.01, onsets: [{ time: 0.004 }] as never }, 2);
    expect(early.start).toBe(0.004);
    expect(early.length).toBeCloseTo(2.006);
    expect(midiTimeSpan({ ...base, steps: 0, gridPhase: 0, onsets: [] }, 1.5)).toEqual({ start: 0, length: 1.5 });
  });

  it("axis, time at the pointer, rows under the pointer and row centres", () => {
    const span = { start: -0.05, length: 2 };
    expect(midiX(0.95, span)).toBeCloseTo(360);
    expect(timeAtPointer(360, span)).toBeCloseTo(0.95);
    expect(timeAtPointer(-20, span)).toBe(-0.05);
    expect(timeAtPointer(900, span)).toBeCloseTo(1.95);
    const three = { rows: midiRows(map("gm")), rowHeight: 74 / 3 };
    expect([0, 5, 29.6, 30, 60, 84].map((y) => rowUnderPointer(y, three))).toEqual([0, 0, 0, 1, 2, 2]);
    expect(rowCentre(1, three)).toBeCloseTo(7 + 74 / 3 + (74 / 3 - 4) / 2);
    expect(rowCentre(0, { rowHeight: 74 })).toBe(42);
  });

  const { derived } = testDerived(
    [
      { time: 0.5, voices: ["low", "high"], velocity: 100, vels: { low: 127, high: 40 } },
      { time: 1, voices: ["mid"], velocity: 0 + 64 },
    ],
    { duration: 2 },
    { addedNotes: [{ id: 3, timeSec: 1.5, band: "high", velocity: 100 }] },
  );
  const layout = midiLayout(derived.muted, map("gm"), 2);

  it("notes: one per hit and lane, opacity from the lane's velocity, selected and added", () => {
    const notes = noteRects(derived.muted, layout, new Set(["0:high"]));
    expect(notes.map((n) => [n.key, n.row])).toEqual([["0:low", 2], ["0:high", 0], ["1:mid", 1], ["a3:high", 0]]);
    expect(notes[0]).toMatchObject({ x: 180, y: 7 + 2 * (74 / 3), width: ((0.125 * 0.45) / 2) * 720, velocity: 127, opacity: 1, selected: false });
    expect(notes[1]).toMatchObject({ velocity: 40, opacity: 1, selected: true });
    expect(notes[2].opacity).toBeCloseTo(0.35 + (0.65 * 64) / 127);
    expect(notes[3]).toMatchObject({ added: true, fill: colourRamp(0.95) });
    expect(noteTooltip(notes[3])).toBe("added · vel 100 · click selects · delete key removes");
    expect(noteTooltip(notes[2])).toBe("vel 64 · click selects · delete key removes");
  });

  it("note width never drops below 3 units", () => {
    const long = midiLayout(derived.muted, map("gm"), 2);
    const notes = noteRects(derived.muted, { ...long, span: { start: 0, length: 100 } }, new Set());
    expect(notes[0].width).toBe(3);
  });

  it("hit test and lasso use the drawn positions", () => {
    const notes = noteRects(derived.muted, layout, new Set());
    expect(noteAt(notes, 181, rowCentre(2, layout))?.key).toBe("0:low");
    expect(noteAt(notes, 181, rowCentre(1, layout))).toBeNull();
    // x range widened by 3: a lasso ending at 177 still takes the notes at 180.
    expect(notesInLasso(notes, spanRect(100, 0, 177, 84), layout)).toEqual(["0:low", "0:high"]);
    expect(notesInLasso(notes, spanRect(176.9, 0, 100, 84), layout)).toEqual([]);
    // y range must hold the row centre.
    expect(notesInLasso(notes, spanRect(0, rowCentre(0, layout) - 1, 720, rowCentre(1, layout)), layout)).toEqual(["0:high", "1:mid", "a3:high"]);
  });

  it("beat lines every gridDiv steps, bar lines every bar", () => {
    const lines = midiBeatLines({ gridPhase: 0, stepSec: 0.125, steps: 16, gridDiv: 4 }, { start: 0, length: 2 });
    expect(lines).toEqual([0, 90, 180, 270, 360].map((x, i) => ({ x: x * 2, bar: i % 4 === 0 })));
  });
});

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
      { time: 1, voices: ["mid"], velocity: 0 + 64 },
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

describe("Groove DNA", () => {
  it("triplets: 12 cells, beat numbers 1-4 under cells 0, 3, 6 and 9", () => {
    const { derived } = testDerived([{ time: 0, voices: ["low"] }], { gridDiv: 3 });
    const cells = dnaCells(derived.dna, 3, {});
    expect(cells).toHaveLength(12);
    expect(cells.filter((c) => c.beat !== undefined).map((c) => [c.step, c.beat])).toEqual([[0, 1], [3, 2], [6, 3], [9, 4]]);
    expect(cells[1]).toMatchObject({ x: 352 / 12 + 1, y: 14, width: 352 / 12 - 2, height: 70 });
  });

  it("sounding, muted and empty steps; counts above sounding steps with several hits", () => {
    const dna = { slots: [127, 64, 0, 100], counts: [2, 1, 0, 3] };
    const cells = dnaCells(dna, 1, { 3: true });
    expect(cells.map((c) => c.state)).toEqual(["hits", "hits", "empty", "muted"]);
    expect(cells[0]).toMatchObject({ fill: colourRamp(0), opacity: 1, count: 2 });
    expect(cells[1].opacity).toBeCloseTo(0.25 + (0.75 * 64) / 127);
    expect(cells[1].count).toBeUndefined();
    expect(cells[3]).toMatchObject({ opacity: 0.9, count: undefined });
    expect([10, 100, 200, 300, 300].map((x, i) => dnaStepAt(cells, x, i === 4 ? 90 : 50))).toEqual([0, 1, null, 3, null]);
  });
});
