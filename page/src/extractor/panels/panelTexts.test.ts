import { describe, expect, it } from "vitest";
import { findDrumMap } from "../../drummaps";
import { dnaHint, midiOutHint } from "./panelTexts";

describe("panel hints", () => {
  it("MIDI Out leads with the map's hint", () => {
    expect(midiOutHint(findDrumMap("gm")!.hint)).toBe(
      "GM channel 10 · kick 36 / snare 38 / closed hat 42 · unquantized · click selects (shift adds, drag empty = lasso) · drag moves selection · delete key removes · double-click empty adds",
    );
  });

  it.each([
    [3, "velocity heat folded into one bar of 12 steps · click a step to mute it"],
    [8, "velocity heat folded into one bar of 32 steps · click a step to mute it"],
  ])("Groove DNA with gridDiv %s", (gridDiv, want) => {
    expect(dnaHint(gridDiv)).toBe(want);
  });
});
