import { describe, expect, it } from "vitest";
import { findDrumMap, type DrumMap } from "../drummaps";
import { colourRamp } from "./colour";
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
import { testDerived } from "./testGroove";

const map = (id: string): DrumMap => findDrumMap(id)!;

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
      { time: 1, voices: ["mid"], velocity: 64 },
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
