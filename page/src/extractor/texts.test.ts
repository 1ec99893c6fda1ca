import { describe, expect, it } from "vitest";
import { defaultEditState } from "../groove/editState";
import {
  downloadUrlData,
  exportButtonText,
  exportMapTooltip,
  gainTooltip,
  pinNote,
  pinnedCount,
  sourceBadge,
} from "./texts";

describe("view texts", () => {
  it("badges a capture only by the exact, case-sensitive prefix", () => {
    const cases: [string, string][] = [
      ["DAW capture 3 · auto-loop 4 bars", "DAW Capture"],
      ["DAW capture", "DAW Capture"],
      ["daw capture 3.wav", "Loop"],
      ["DAW Capture 3", "Loop"],
      [" DAW capture", "Loop"],
      ["", "Loop"],
    ];
    for (const [name, badge] of cases) expect(sourceBadge(name), name).toBe(badge);
  });

  it("writes tooltips, notes and the export button as shown", () => {
    expect(gainTooltip("kick", 1)).toBe("kick balance ×1.00 — higher hears more kicks");
    expect(gainTooltip("hat", 1.355)).toBe("hat balance ×1.35 — higher hears more hats");
    expect(pinNote(0)).toBe("wrong voice? click the hit in Transients to pin it");
    expect(pinNote(3)).toBe("wrong voice? click the hit in Transients to pin it · 3 pinned");
    expect(["gm", "agr", "wav-both"].map(exportButtonText)).toEqual(["⠿ ↓ Export .mid", "⠿ ↓ Export .agr", "⠿ ↓ Export .wav"]);
    expect(exportMapTooltip("bfd")).toBe("channel 10 · BFD3 keymap · kick hit 24 / snare hit 26 / hat closed tip 30 (not GM!)");
    expect(exportMapTooltip("wav-loop")).toBe("render audio: the loop, the MIDI groove through the current kit, or both together");
    expect(downloadUrlData("audio/midi", "a-groove.mid", "TVRo")).toBe("audio/midi:a-groove.mid:data:audio/midi;base64,TVRo");
  });

  it("counts only pins that still name a hit", () => {
    const edits = { ...defaultEditState(), overrides: { 0: "low", 4: "mid", 9: "high" } as const };
    expect([pinnedCount(edits, 10), pinnedCount(edits, 5), pinnedCount(defaultEditState(), 5)]).toEqual([3, 2, 0]);
  });
});
