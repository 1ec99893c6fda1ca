import { describe, expect, it } from "vitest";
import { initialModel } from "../../groove";
import { testAnalysis } from "../../groove/testing/analysis";
import { deriveGroove } from "../../groove/derive";
import { applyMoves, applyRemovals } from "./midiEdits";

const analysis = testAnalysis([
  { time: 0.5, voices: ["low", "high"] },
  { time: 1.002, voices: ["mid"] },
]);
const model = initialModel();
const hits = deriveGroove(analysis, model.edits).muted.onsets;

describe("MIDI Out edits", () => {
  it("moves pin the new lane and keep the offset from the original step", () => {
    const edits = applyMoves(model.edits, analysis, [{ hit: hits[1], timeSec: 1.012, lane: "low" }]);
    expect(edits.overrides).toEqual({ 1: "low" });
    expect(edits.timeOverrides[1]).toBeCloseTo(12);
  });

  it("a hit back at its press position keeps its edits", () => {
    expect(applyMoves(model.edits, analysis, [{ hit: hits[1], timeSec: hits[1].time }])).toBe(model.edits);
  });

  it("removals delete lanes, or whole hits", () => {
    const next = applyRemovals(model, [
      { hit: hits[0], lanes: ["high"] },
      { hit: hits[1], lanes: "all" },
    ]);
    expect(next.edits.removedVoices).toEqual({ 0: ["high"] });
    expect(next.edits.removedNotes).toEqual({ 1: true });
  });
});
