import { describe, expect, it } from "vitest";
import { makeClip } from "../page/src/audio/clip";
import { renderHits, rockBeat } from "../page/src/analysis/testSignals";
import { defaultExtractOptions, EXTRACT_OPTIONS, parseArgs, UsageError } from "./options";
import { detectOptionsOf, extractGroove } from "./pipeline";

const parse = (argv: string[]) => parseArgs(argv, EXTRACT_OPTIONS, defaultExtractOptions()).options;

describe("--engine", () => {
  it.each([
    [[], "classic"],
    [["--engine", "adaptive"], "adaptive"],
    [["--engine=classic"], "classic"],
  ])("%j chooses the %s engine", (argv, engine) => {
    expect(parse(argv).engine).toBe(engine);
  });

  it.each([["--engine", "fancy"], ["--engine"]])("refuses %j", (...argv) => {
    expect(() => parse(argv)).toThrow(UsageError);
  });

  it("leaves the detect settings of the classic engine as they were and names the adaptive one", () => {
    expect(detectOptionsOf(parse([]))).not.toHaveProperty("engine");
    expect(detectOptionsOf(parse(["--engine", "adaptive", "--single"]))).toMatchObject({ engine: "adaptive", layered: false });
  });

  it("runs the chosen engine: adaptive hits sit on their attack samples, classic ones on the frame grid", () => {
    const clip = makeClip(44100, [renderHits(rockBeat(120, 2).map((h) => ({ ...h, timeSec: h.timeSec + 0.0013 })), 4.2)]);
    const classic = extractGroove(clip, { ...parse([]), bpm: 120 }).analysis.onsets;
    const adaptive = extractGroove(clip, { ...parse(["--engine", "adaptive"]), bpm: 120 }).analysis.onsets;
    expect(classic.every((o) => Math.abs(((o.time * 44100) / 256) % 1) < 1e-6 || Math.abs(((o.time * 44100) / 256) % 1) > 1 - 1e-6)).toBe(true);
    for (const t of new Set(rockBeat(120, 2).map((h) => h.timeSec + 0.0013))) {
      expect(Math.min(...adaptive.map((o) => Math.abs(o.time - t)))).toBeLessThan(0.002);
    }
  });
});
