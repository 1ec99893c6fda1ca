import { describe, expect, it } from "vitest";
import { auditionRate } from "./rate";
import {
  committedTempo,
  dragTempo,
  filterTempoText,
  hostTempo,
  hostTooltip,
  isHostSynced,
  showsHost,
  stepTempo,
  tempoFieldText,
} from "./tempoControl";

describe("tempo control", () => {
  it("shows pending text, else the audition tempo, else the loop tempo, to 0.1 BPM", () => {
    expect(tempoFieldText("12", 130, 100)).toBe("12");
    expect(tempoFieldText(null, 123.456, 100)).toBe("123.5");
    expect(tempoFieldText(null, null, 97.25)).toBe("97.3");
    expect(tempoFieldText(null, null, 100)).toBe("100");
  });

  it.each([
    { dx: 40, bpm: 110 },
    { dx: -40, bpm: 90 },
    { dx: 1, bpm: 100.3 },
    { dx: 500, bpm: 200 },
    { dx: -500, bpm: 50 },
  ])("dragging the label $dx px from 100 BPM (loop 100) sets $bpm", ({ dx, bpm }) => {
    expect(dragTempo(100, dx, 100)).toBe(bpm);
  });

  it.each([
    { from: 100, direction: 1, shift: false, bpm: 101 },
    { from: 100, direction: -1, shift: true, bpm: 95 },
    { from: 198, direction: 1, shift: true, bpm: 200 },
    { from: 52.34, direction: -1, shift: false, bpm: 51.3 },
    { from: 51, direction: -1, shift: true, bpm: 50 },
  ] as const)("arrow $direction (shift $shift) from $from sets $bpm", ({ from, direction, shift, bpm }) => {
    expect(stepTempo(from, direction, shift, 100)).toBe(bpm);
  });

  it("keeps only digits and '.' while typing, and sets a number above 0 on leaving, clamped", () => {
    expect(filterTempoText("1a2-0.5 b")).toBe("120.5");
    expect(committedTempo("120.55", 100)).toBe(120.6);
    expect(committedTempo("400", 100)).toBe(200);
    expect(committedTempo("", 100)).toBeNull();
    expect(committedTempo("0", 100)).toBeNull();
    expect(committedTempo(".", 100)).toBeNull();
  });

  it("takes the host tempo unclamped: host 240 over a 100 BPM loop shows 240 and plays at rate 2", () => {
    const bpm = hostTempo(240);
    expect(bpm).toBe(240);
    expect(tempoFieldText(null, bpm, 100)).toBe("240");
    expect(auditionRate(bpm, 100)).toBe(2);
    expect(hostTooltip(127.96)).toBe("sync the audition to the host transport (128 BPM)");
  });

  it("shows Host only for a tempo above 0 and lights it within 0.05 BPM", () => {
    expect([null, 0, 120].map(showsHost)).toEqual([false, false, true]);
    expect(isHostSynced(120.04, 120)).toBe(true);
    expect(isHostSynced(120.2, 120)).toBe(false);
    expect(isHostSynced(null, 120)).toBe(false);
    expect(isHostSynced(120, 0)).toBe(false);
  });
});
