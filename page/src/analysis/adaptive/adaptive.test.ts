import { describe, expect, it } from "vitest";
import { makeClip } from "../../audio/clip";
import { renderHits, rockBeat, type SynthHit } from "../testSignals";
import { analyzeGroove } from "../../grid/analyze";
import { detectOnsets } from "../detect";
import type { DetectOptions, Lane } from "../types";
import { detectOnsetsAdaptive } from "./detect";
import { mergePeaks, pickPeaks } from "./onsetFunction";

const RATE = 44100;
const clipOf = (hits: SynthHit[], lengthSec: number, seed = 3) => makeClip(RATE, [renderHits(hits, lengthSec, RATE, seed)]);
const nearest = (times: number[], t: number) => times.reduce((a, b) => (Math.abs(b - t) < Math.abs(a - t) ? b : a), Infinity);

/** Backbeat snares on 2 and 4 with hats on every beat, plus extra hits; times off the 256-sample grid. */
function groove(extra: SynthHit[], bars = 2, bpm = 100): SynthHit[] {
  const beat = 60 / bpm;
  const hits: SynthHit[] = [...extra];
  for (let b = 0; b < 4 * bars; b++) {
    const t = 0.0517 + b * beat;
    hits.push({ timeSec: t, lane: "high", gain: 0.6 });
    if (b % 2 === 0) hits.push({ timeSec: t, lane: "low", gain: 1 });
    else hits.push({ timeSec: t, lane: "mid", gain: 0.9 });
  }
  return hits.sort((a, b) => a.timeSec - b.timeSec);
}

describe("adaptive engine", () => {
  it("finds a ghost snare 30 dB under the backbeat, in the snare lane, soft", () => {
    const ghostGain = 0.9 * 10 ** (-30 / 20);
    const ghosts = [0.0517 + 1.75 * 0.6, 0.0517 + 5.5 * 0.6];
    const clip = clipOf(groove(ghosts.map((timeSec) => ({ timeSec, lane: "mid", gain: ghostGain }))), 5.2);
    const { onsets } = detectOnsetsAdaptive(clip);
    const backbeat = onsets.find((o) => Math.abs(o.time - (0.0517 + 0.6)) < 0.002);
    expect(backbeat?.voices).toContain("mid");
    for (const t of ghosts) {
      const ghost = onsets.find((o) => Math.abs(o.time - t) < 0.002);
      expect(ghost?.voices).toEqual(["mid"]);
      expect(ghost!.vels.mid!).toBeLessThan(backbeat!.vels.mid! / 3);
    }
  });

  it("gives one onset with both lanes to a kick and a hat struck on the same sample", () => {
    const hits = rockBeat(120, 2).map((h) => ({ ...h, timeSec: h.timeSec + 0.0123 }));
    const { onsets } = detectOnsetsAdaptive(clipOf(hits, 4.3));
    const together = hits.filter((h) => h.lane === "low").map((h) => h.timeSec);
    expect(together).toHaveLength(6);
    for (const t of together) {
      const near = onsets.filter((o) => Math.abs(o.time - t) < 0.03);
      expect(near).toHaveLength(1);
      expect(near[0].voices).toEqual(["low", "high"]);
      expect(Math.abs(near[0].time - t)).toBeLessThan(0.001);
      expect(near[0].vels.low).toBeGreaterThan(0);
      expect(near[0].vels.high).toBeGreaterThan(0);
    }
  });

  it.each([44100, 48000, 96000])("times every hit at its attack sample, off the frame grid, at %i Hz", (rate) => {
    const hits = rockBeat(120, 2).map((h) => ({ ...h, timeSec: h.timeSec + 0.0071 }));
    const { onsets } = detectOnsetsAdaptive(makeClip(rate, [renderHits(hits, 4.3, rate, 3)]));
    const found = onsets.map((o) => o.time);
    for (const t of new Set(hits.map((h) => h.timeSec))) expect(Math.abs(nearest(found, t) - t)).toBeLessThan(0.001);
    // Lanes of the loud hits are those struck.
    for (const h of hits.filter((x) => x.gain >= 0.8)) {
      const o = onsets.find((x) => Math.abs(x.time - h.timeSec) < 0.002);
      expect(o?.voices).toContain(h.lane);
    }
  });

  it.each<[string, DetectOptions, (voices: Lane[]) => boolean]>([
    ["single mode gives one lane per hit", { layered: false }, (v) => v.length === 1],
    ["a hat gain of 0 leaves no hats", { gains: { hat: 0 } }, (v) => !v.includes("high")],
    ["layered lanes keep the order low, mid, high", {}, (v) => v.join() === (["low", "mid", "high"] as Lane[]).filter((l) => v.includes(l)).join()],
  ])("%s", (_, options, holds) => {
    const { onsets } = detectOnsetsAdaptive(clipOf(rockBeat(110, 2), 4.6), options);
    expect(onsets.length).toBeGreaterThan(0);
    for (const o of onsets) {
      expect(holds(o.voices)).toBe(true);
      expect(Object.keys(o.vels).sort()).toEqual([...o.voices].sort());
      for (const v of [o.velocity, ...Object.values(o.vels)]) expect(Number.isInteger(v) && v >= 1 && v <= 127).toBe(true);
    }
  });

  it("single mode keeps the same hits, each with its primary lane", () => {
    const clip = clipOf(rockBeat(110, 2), 4.6);
    const layered = detectOnsetsAdaptive(clip).onsets;
    const single = detectOnsetsAdaptive(clip, { layered: false }).onsets;
    expect(single.map((o) => o.time)).toEqual(layered.map((o) => o.time));
    single.forEach((o, i) => {
      expect(o.voices).toEqual([o.band]);
      expect(layered[i].voices).toContain(o.band);
    });
  });

  it("finds nothing in silence or in a clip too short for a frame", () => {
    for (const n of [0, 300, RATE]) {
      const r = detectOnsetsAdaptive(makeClip(RATE, [new Float32Array(n)]));
      expect(r.onsets).toEqual([]);
      expect(r.flux.every((v) => v === 0)).toBe(true);
    }
  });

  it("hears a steady tone start with the clip, and its cut-off at the end as no hit", () => {
    const tone = Float32Array.from({ length: 3 * RATE }, (_, i) => 0.5 * Math.sin((2 * Math.PI * 440 * i) / RATE));
    const { onsets } = detectOnsetsAdaptive(makeClip(RATE, [tone]));
    expect(onsets.map((o) => o.time < 0.01)).toEqual([true]);
  });

  it("is chosen by the engine option and absent means classic", () => {
    const clip = clipOf(rockBeat(120, 1), 2.2);
    expect(analyzeGroove(clip, 120, 4).onsets.map((o) => o.time)).toEqual(detectOnsets(clip).onsets.map((o) => o.time));
    expect(analyzeGroove(clip, 120, 4, { engine: "adaptive" }).onsets.map((o) => o.time)).toEqual(detectOnsetsAdaptive(clip).onsets.map((o) => o.time));
  });
});

describe("peak picking", () => {
  const settings = { delta: 1, meanWeight: 1, meanBefore: 3, meanAfter: 3, maxSpan: 2, minGap: 3 };
  it.each([
    ["a lone peak above the local mean", [0, 0, 5, 0, 0, 0, 0], [2]],
    ["a plateau counts once, at its start", [0, 4, 4, 0, 0, 0, 0], [1]],
    ["a small bump next to a big peak is not a peak", [0, 9, 0, 2, 0, 0, 0], [1]],
    ["nothing above the threshold", [0.5, 0.2, 0.9, 0.1, 0.3, 0, 0], []],
  ])("%s", (_, odf, peaks) => {
    expect(pickPeaks(Float64Array.from(odf), settings)).toEqual(peaks);
  });

  it("merges extra peaks that lie away from the main ones", () => {
    expect(mergePeaks([10, 40], [2, 12, 25, 43, 60], 3)).toEqual([2, 10, 25, 40, 60]);
  });
});
