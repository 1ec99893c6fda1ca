import { expect, it } from "vitest";
import { TEMPO_RANGE_NOTE, readTempoInput } from "./tempoInput";

it("applies tempi of 40-220, clears on empty, 0 and non-numbers, and holds back the rest", () => {
  const cases: [string, number | null | "held"][] = [
    ["96", 96],
    ["40", 40],
    ["220", 220],
    ["97.5", 97.5],
    ["", null],
    ["  ", null],
    ["0", null],
    ["abc", null],
    ["-5", null],
    ["39", "held"],
    ["221", "held"],
    ["9", "held"],
  ];
  for (const [text, expected] of cases) {
    const result = readTempoInput(text);
    expect(result, text).toEqual(expected === "held" ? { apply: false, note: TEMPO_RANGE_NOTE } : { apply: true, bpm: expected });
  }
});
