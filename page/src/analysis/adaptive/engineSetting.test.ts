// The engine choice in the edit state: documents without it read as classic, a switch
// re-detects, and analyses made for one engine never stand in for the other.
import { describe, expect, it } from "vitest";
import { makeClip } from "../../audio/clip";
import type { DetectOptions } from "../types";
import { defaultEditState, editStateDocument, editStateToJson } from "../../groove/editState";
import { createGrooveDeriver } from "../../groove/derive";
import { parseRestoreRecord } from "../../groove/parseEdits";
import { setEngine } from "../../groove/settings";
import { testAnalysis } from "../../groove/testing/analysis";
import type { GrooveEditState } from "../../groove/types";
import { analysisRequest, createPreparedAnalysis } from "../../extractor/preparedAnalysis";

const classic = defaultEditState();
const adaptive = setEngine(classic, "adaptive");

describe("engine in the edit state", () => {
  it("is written only when adaptive, right after layered", () => {
    expect(editStateDocument(classic)).not.toHaveProperty("engine");
    expect(Object.keys(editStateDocument(adaptive)).slice(3, 5)).toEqual(["layered", "engine"]);
    expect(editStateDocument(adaptive).engine).toBe("adaptive");
  });

  it.each<[string, GrooveEditState, GrooveEditState | undefined]>([
    ["an adaptive document restores adaptive", adaptive, classic],
    ["a document without it reads as classic", classic, adaptive],
  ])("%s", (_, written, current) => {
    const doc = { ...JSON.parse(editStateToJson(written)), id: 1 };
    const restored = parseRestoreRecord(doc, current!)!.settings;
    expect(restored.engine ?? "classic").toBe(written.engine ?? "classic");
    expect(editStateToJson(restored)).toBe(editStateToJson({ ...written, mapId: restored.mapId }));
  });

  it("a switch re-detects: note edits and mutes go; the same engine changes nothing", () => {
    const edited: GrooveEditState = { ...classic, velOverrides: { 3: 90 }, muteSteps: { 2: true } };
    const switched = setEngine(edited, "adaptive");
    expect(switched).toMatchObject({ engine: "adaptive", velOverrides: {}, muteSteps: {} });
    expect(setEngine(switched, "adaptive")).toBe(switched);
    expect(setEngine(switched, "classic")).not.toHaveProperty("engine");
  });
});

describe("engine in the analysis", () => {
  const clip = makeClip(44100, [new Float32Array(44100)]);

  it("the groove model asks for the engine chosen and analyses again when it changes", () => {
    const asked: DetectOptions[] = [];
    const derive = createGrooveDeriver((_, bpm, __, options) => {
      asked.push(options);
      return testAnalysis([], { bpm });
    });
    derive(clip, classic);
    derive(clip, classic);
    derive(clip, adaptive);
    expect(asked.map((o) => o.engine)).toEqual([undefined, "adaptive"]);
  });

  it("an analysis prepared for one engine is not handed to the other", () => {
    const kept = testAnalysis([{ time: 0.5, voices: ["low"] }], { bpm: 120 });
    const prepared = createPreparedAnalysis((_, bpm) => testAnalysis([], { bpm }));
    prepared.keep(analysisRequest(clip, classic), kept);
    const derive = createGrooveDeriver(prepared.analyze);
    expect(derive(clip, classic)?.analysis).toBe(kept);
    expect(derive(clip, adaptive)?.analysis).not.toBe(kept);
    expect(analysisRequest(clip, adaptive).options.engine).toBe("adaptive");
    expect(analysisRequest(clip, classic).options).not.toHaveProperty("engine");
  });
});
