import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import { defaultEditState } from "../groove/editState";
import { createGrooveDeriver } from "../groove/derive";
import { testAnalysis } from "../groove/testing/analysis";
import type { GrooveEditState } from "../groove/types";
import { analysisRequest, createPreparedAnalysis } from "./preparedAnalysis";

const clip = makeClip(44100, [new Float32Array(44100)]);
const edits: GrooveEditState = { ...defaultEditState(), bpmOverride: 96 };
const kept = testAnalysis([{ time: 0.5, voices: ["low"] }], { bpm: 96 });

function setup() {
  const asked: number[] = [];
  const prepared = createPreparedAnalysis((_, bpm) => {
    asked.push(bpm);
    return testAnalysis([], { bpm });
  });
  prepared.keep(analysisRequest(clip, edits), kept);
  return { derive: createGrooveDeriver(prepared.analyze), asked };
}

describe("an analysis prepared ahead", () => {
  it("answers the groove model's analysis of the same clip and edits without analysing again", () => {
    const { derive, asked } = setup();
    expect(derive(clip, edits)?.analysis).toBe(kept);
    expect(asked).toEqual([]);
  });

  it.each<[string, Partial<GrooveEditState>]>([
    ["another tempo", { bpmOverride: 97 }],
    ["no tempo (analysed at 120)", { bpmOverride: null }],
    ["another grid", { gridDiv: 8 }],
    ["another sensitivity", { sensitivity: 0.6 }],
    ["another voice gain", { gains: { ...edits.gains, snare: 1.5 } }],
    ["layered off", { layered: false }],
  ])("is not used for %s", (_, change) => {
    const { derive, asked } = setup();
    expect(derive(clip, { ...edits, ...change })?.analysis).not.toBe(kept);
    expect(asked).toHaveLength(1);
  });

  it("is not used for another clip with the same samples", () => {
    const { derive } = setup();
    expect(derive(makeClip(44100, [new Float32Array(44100)]), edits)?.analysis).not.toBe(kept);
  });
});
