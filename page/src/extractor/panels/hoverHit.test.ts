import { describe, expect, it } from "vitest";
import { addNoteAt, initialModel, moveNote, removeNote } from "../../groove";
import { deriveGroove } from "../../groove/derive";
import { testAnalysis } from "../../groove/testing/analysis";
import { hoverIdentity, hoverIndex } from "./hoverHit";

const analysis = testAnalysis([
  { time: 0.5, voices: ["low"] },
  { time: 1.0, voices: ["mid"] },
  { time: 1.5, voices: ["high"] },
]);
const model = addNoteAt(initialModel(), analysis, 1.75, "mid");
const hitsOf = (edits = model.edits) => deriveGroove(analysis, edits).muted.onsets;
const hits = hitsOf();

describe("the hover hit follows its hit through edits", () => {
  it.each([
    ["an earlier hit removed", 2, removeNote(model.edits, hits[0]), 1],
    ["the hit moved past its neighbour (re-sorted)", 1, moveNote(model.edits, analysis, hits[1], 1.6), 2],
    ["an added note after a removal", 3, removeNote(model.edits, hits[1]), 2],
    ["the hit itself removed", 1, removeNote(model.edits, hits[1]), null],
  ])("%s", (_, hovered, edits, expected) => {
    const identity = hoverIdentity(hits, hovered);
    expect(hoverIndex(hitsOf(edits), identity)).toBe(expected);
  });

  it("no hover stays none", () => {
    expect(hoverIdentity(hits, null)).toBeNull();
    expect(hoverIndex(hits, null)).toBeNull();
  });
});
