import { describe, expect, it } from "vitest";
import { findDrumMap } from "../drummaps";
import { midiLayout, noteRects, rowCentre, type MidiLayout } from "../displays/midiOut";
import { testDerived } from "../displays/testGroove";
import type { Groove } from "../groove/types";
import { runGesture, type PointerRecord } from "./pointer";
import { liveSelection, MIDI_OUT_IDLE, midiOutStep, removeSelection, type MidiOutContext, type MidiOutState } from "./midiOutGesture";

// 2 s clip, span 0-2 s (720 units, 360 units a second). Rows: 0 high, 1 mid, 2 low.
const { derived } = testDerived(
  [
    { time: 0.5, voices: ["low", "high"] }, // x 180
    { time: 1, voices: ["mid"] }, // x 360
  ],
  { duration: 2 },
  { addedNotes: [{ id: 7, timeSec: 1.5, band: "low", velocity: 100 }] }, // x 540
);
const groove: Groove = derived.muted;
const gm = midiLayout(groove, findDrumMap("gm")!, 2);
const single = midiLayout(groove, findDrumMap("agr")!, 2);
const hits = groove.onsets;

/** The machine sees the selection that its own "select" operations produced, as the panel does. */
function drive(records: PointerRecord[], layout: MidiLayout = gm, initial: string[] = []) {
  let selection = new Set(initial);
  let state: MidiOutState = MIDI_OUT_IDLE;
  const ops = [];
  for (const record of records) {
    const ctx: MidiOutContext = { hits, layout, notes: noteRects(groove, layout, selection), selection };
    const step = midiOutStep(state, record, ctx);
    state = step.state;
    for (const op of step.ops) if (op.op === "select") selection = new Set(op.keys);
    ops.push(...step.ops);
  }
  return { ops, selection: [...selection].sort(), state };
}

const row = (r: number, layout: MidiLayout = gm) => rowCentre(r, layout);
const at = (kind: PointerRecord["kind"], x: number, y: number, mods: { shift?: boolean; meta?: boolean } = {}): PointerRecord => ({ kind, x, y, ...mods });

describe("MIDI Out selection", () => {
  it.each<[string, PointerRecord[], string[], string[]]>([
    ["a click selects the note alone", [at("down", 181, row(2)), at("up", 181, row(2))], ["1:mid"], ["0:low"]],
    ["a click on a selected note keeps the selection", [at("down", 181, row(2)), at("up", 181, row(2))], ["0:low", "1:mid"], ["0:low", "1:mid"]],
    ["shift-click adds", [at("down", 181, row(0), { shift: true }), at("up", 181, row(0))], ["1:mid"], ["0:high", "1:mid"]],
    ["cmd-click removes a selected note", [at("down", 361, row(1), { meta: true }), at("up", 361, row(1))], ["0:low", "1:mid"], ["0:low"]],
    ["a press on empty space without movement empties the selection", [at("down", 300, row(0)), at("up", 300, row(0))], ["0:low", "1:mid"], []],
    ["a shift-press on empty space without movement keeps it", [at("down", 300, row(0), { shift: true }), at("up", 300, row(0))], ["1:mid"], ["1:mid"]],
    ["a 2-unit jitter on empty space is still a click", [at("down", 300, 40), at("move", 302, 42), at("up", 302, 42)], ["1:mid"], []],
    ["a lasso selects notes by x (widened by 3) and row centre", [at("down", 100, 2), at("move", 177, 60), at("up", 177, 60)], ["a7:low"], ["0:high"]],
    ["an additive lasso keeps the selection at the press", [at("down", 500, 2, { shift: true }), at("move", 600, 82), at("up", 600, 82)], ["1:mid"], ["1:mid", "a7:low"]],
  ])("%s", (_, records, initial, want) => {
    expect(drive(records, gm, initial).selection).toEqual(want);
  });

  it("the lasso rectangle is drawn while it moves and cleared on release", () => {
    const { ops } = drive([at("down", 100, 2), at("move", 102, 3), at("move", 200, 80), at("up", 200, 80)]);
    expect(ops).toEqual([
      { op: "lasso", rect: { x: 100, y: 2, width: 100, height: 78 } },
      { op: "select", keys: ["0:low", "0:high"] },
      { op: "lasso", rect: null },
    ]);
  });
});

describe("MIDI Out drags", () => {
  const moves = (records: PointerRecord[], layout = gm, initial: string[] = []) =>
    drive(records, layout, initial).ops.flatMap((op) => (op.op === "moveNotes" ? [op.moves] : []));

  it("movement below 2 units across and 4 down does not move", () => {
    expect(moves([at("down", 361, row(1)), at("move", 362.9, row(1) + 3.9), at("up", 362.9, row(1))])).toEqual([]);
  });

  it("moves every hit with a selected lane by the same time; a row change gives the new lane", () => {
    const got = moves([at("down", 361, row(1)), at("move", 397, row(1)), at("move", 397, row(2)), at("up", 397, row(2))], gm, ["0:high", "1:mid"]);
    expect(got).toHaveLength(2);
    // 36 units = 0.1 s; hit 0's band is low (row 2), which cannot go lower.
    expect(got[0]).toEqual([
      { hit: hits[0], timeSec: expect.closeTo(0.6, 9) },
      { hit: hits[1], timeSec: expect.closeTo(1.1, 9) },
    ]);
    expect(got[1]).toEqual([
      { hit: hits[0], timeSec: expect.closeTo(0.6, 9) },
      { hit: hits[1], timeSec: expect.closeTo(1.1, 9), lane: "low" },
    ]);
  });

  it("the moved notes stay selected in their new lane", () => {
    const { selection } = drive([at("down", 361, row(1)), at("move", 361, row(0)), at("up", 361, row(0))], gm, ["1:mid"]);
    expect(selection).toEqual(["1:high"]);
  });

  it("times are held to the panel's time span", () => {
    const got = moves([at("down", 541, row(2)), at("move", 1200, row(2))]);
    expect(got).toEqual([[{ hit: hits[2], timeSec: 2 }]]);
  });

  it("a press on a note that ends unselected moves nothing", () => {
    expect(moves([at("down", 361, row(1), { shift: true }), at("move", 400, row(1))], gm, ["1:mid"])).toEqual([]);
  });

  it("in single-row mode a drag never changes a lane", () => {
    const got = moves([at("down", 181, 40), at("move", 217, 80), at("up", 217, 80)], single);
    expect(got).toEqual([[{ hit: hits[0], timeSec: expect.closeTo(0.6, 9) }]]);
  });
});

describe("MIDI Out double-click and Delete", () => {
  it.each<[string, PointerRecord, MidiLayout, unknown[]]>([
    ["double-click on empty space adds in the row's lane", at("dblclick", 90, row(1)), gm, [{ op: "addNote", timeSec: 0.25, lane: "mid" }]],
    ["single-row mode adds a snare", at("dblclick", 90, 10), single, [{ op: "addNote", timeSec: 0.25, lane: "mid" }]],
    ["double-click on a note removes its lane", at("dblclick", 181, row(0)), gm, [{ op: "removeNotes", removals: [{ hit: hits[0], lanes: ["high"] }] }]],
    ["single-row mode removes the hit", at("dblclick", 181, 40), single, [{ op: "removeNotes", removals: [{ hit: hits[0], lanes: "all" }] }]],
  ])("%s", (_, record, layout, want) => {
    expect(drive([record], layout).ops).toEqual(want);
  });

  it("a removed note leaves the selection", () => {
    expect(drive([at("dblclick", 181, row(0))], gm, ["0:high", "1:mid"]).selection).toEqual(["1:mid"]);
  });

  it("Delete removes the selected lanes per hit, whole hits in single-row mode", () => {
    const selection = new Set(["0:low", "0:high", "a7:low"]);
    expect(removeSelection(noteRects(groove, gm, selection), hits, selection)).toEqual([
      { hit: hits[0], lanes: ["low", "high"] },
      { hit: hits[2], lanes: ["low"] },
    ]);
    const one = new Set(["1:all"]);
    expect(removeSelection(noteRects(groove, single, one), hits, one)).toEqual([{ hit: hits[1], lanes: "all" }]);
  });

  it("keys that match no shown note are dropped from the selection", () => {
    const notes = noteRects(groove, gm, new Set());
    const same = new Set(["0:low"]);
    expect(liveSelection(same, notes)).toBe(same);
    expect([...liveSelection(new Set(["0:low", "0:mid", "9:high"]), notes)]).toEqual(["0:low"]);
  });
});
