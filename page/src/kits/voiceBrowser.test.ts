import { describe, expect, it } from "vitest";
import { browserCountLine, browserList, noMatchText, searchPlaceholder } from "./voiceBrowser.ts";
import { entry } from "./testing.ts";

describe("voice browser list", () => {
  const catalogue = [
    entry("b", "kick", "Kick 02 Deep", false, "Pocket Funk Vol. 2"),
    entry("a", "kick", "Kick 01 Felt", false, "Backbeat Essentials"),
    entry("b", "kick", "Kick 01 Felt", true, "Pocket Funk Vol. 2"),
    entry("a", "kick", "Kick 03 Tight", true, "Backbeat Essentials"),
    entry("a", "snare", "Snare 01 Crack", true, "Backbeat Essentials"),
  ];
  const labels = (voice: "kick" | "snare" | "hat", search: string) =>
    browserList(catalogue, voice, search).rows.map((row) => `${row.label} / ${row.pack}`);

  it.each([
    ["empty search: the voice's entries, free first, then pack, then label", "", [
      "Kick 03 Tight / Backbeat Essentials",
      "Kick 01 Felt / Pocket Funk Vol. 2",
      "Kick 01 Felt / Backbeat Essentials",
      "Kick 02 Deep / Pocket Funk Vol. 2",
    ]],
    ["search in label and pack, trimmed and case-blind", "  FUNK ", ["Kick 01 Felt / Pocket Funk Vol. 2", "Kick 02 Deep / Pocket Funk Vol. 2"]],
    ["search across the joining space", "felt pocket", ["Kick 01 Felt / Pocket Funk Vol. 2"]],
    ["no match", "cowbell", []],
  ])("%s", (_name, search, expected) => {
    expect(labels("kick", search)).toEqual(expected);
  });

  it("lists 300 of 301 matches and says so in the count line", () => {
    const many = Array.from({ length: 301 }, (_, i) => entry("p", "kick", `Kick ${String(i).padStart(3, "0")}`, false, "Pack"));
    const { rows, total } = browserList(many, "kick", "kick");
    expect(rows).toHaveLength(300);
    expect(rows[0].label).toBe("Kick 000");
    expect(total).toBe(301);
    expect(browserCountLine(total, "kick")).toBe("301 kicks · showing first 300, search to narrow");
  });

  it.each([
    [300, "snare", "300 snares"],
    [0, "hat", "0 hats"],
  ] as const)("count line for %s %ss", (total, voice, text) => {
    expect(browserCountLine(total, voice)).toBe(text);
  });

  it("writes the no-match text and the search placeholder", () => {
    expect(noMatchText("cowbell")).toBe('nothing matches "cowbell"');
    expect(searchPlaceholder("hat")).toBe("search hats — artist, pack or drum…");
  });
});
