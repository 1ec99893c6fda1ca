import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import { analyzeGroove } from "../grid";
import { analysisJob } from "./analysisJob";

/** Three seconds of clicks and decaying tones, different in the two channels. */
function stereoClip() {
  const rate = 44100;
  const left = new Float32Array(rate * 3);
  const right = new Float32Array(rate * 3);
  for (let i = 0; i < left.length; i++) {
    const t = (i % 11025) / rate;
    left[i] = Math.exp(-t / 0.02) * Math.sin(i * 0.05);
    right[i] = (i % 22050 < 4000 ? 0.7 : 0.1) * Math.exp(-t / 0.05) * Math.sin(i * 0.9 + (i % 13));
  }
  return makeClip(rate, [left, right]);
}

describe("the analysis worker's job", () => {
  it("gives exactly the analysis of the clip it stands for", () => {
    const clip = stereoClip();
    const request = { clip, bpm: 120, gridDiv: 4 as const, options: { sensitivity: 0.6 } };
    const { job, transfer } = analysisJob(request);
    expect(job.clip.channels).toHaveLength(1);
    expect(transfer).toEqual([job.clip.channels[0].buffer]);
    const direct = analyzeGroove(clip, 120, 4, { sensitivity: 0.6 });
    expect(direct.onsets.length).toBeGreaterThan(0);
    expect(analyzeGroove(job.clip, job.bpm, job.gridDiv, job.options)).toEqual(direct);
  });
});
