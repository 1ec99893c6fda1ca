import { describe, expect, it } from "vitest";
import { goldenFixture } from "../goldenFixture";
import { analyzeGroove } from "../../grid/analyze";
import { detectOnsetsAdaptive } from "./detect";

// Pinned output of the adaptive engine on the fixed fixture, so that optimisations cannot
// change results unnoticed: [attack sample, voices, lane velocities, velocity]. The faint
// "mid" hits 350 ms after each kick are the fixture's kicks ending abruptly (a click).
const GOLDEN_HITS = [
  [32, "low+high", "127/59", 117],
  [11027, "high", "49", 55],
  [15435, "mid", "25", 1],
  [22050, "mid+high", "121/120", 110],
  [33076, "high", "49", 40],
  [38588, "mid+high", "50/50", 41],
  [44102, "low+high", "127/66", 120],
  [55126, "low+high", "115/50", 102],
  [59488, "mid", "19", 50],
  [66150, "mid+high", "125/123", 123],
  [77176, "high", "47", 46],
  [88201, "low+high", "127/62", 119],
  [99226, "high", "51", 60],
  [103635, "mid", "19", 1],
  [110250, "mid+high", "123/125", 119],
  [121275, "high", "49", 43],
  [126788, "mid+high", "56/55", 48],
  [132301, "low+high", "127/61", 115],
  [143325, "low+high", "116/51", 102],
  [147680, "mid", "18", 63],
  [154351, "mid+high", "127/127", 127],
  [165375, "high", "50", 41],
];
const GOLDEN_FLUX_FRAMES = 401;
const GOLDEN_FLUX_CHECKSUM = 2297.744331795748; // Σ flux[i] · (i + 1)
const GOLDEN_SPECTRAL_SUM = 4363.291366808297; // Σ over hits of the four bands, tilt and amp
const GOLDEN_SCORE_SUM = 27.89731027070345; // Σ over hits of the three lane scores

describe("adaptive golden analysis", () => {
  const clip = goldenFixture();
  const result = detectOnsetsAdaptive(clip);

  it("finds the same hits with the same lanes and velocities", () => {
    const summary = result.onsets.map((o) => [Math.round(o.time * 44100), o.voices.join("+"), o.voices.map((l) => o.vels[l]).join("/"), o.velocity]);
    expect(summary).toEqual(GOLDEN_HITS);
  });

  it("gives the same flux, spectra and scores", () => {
    expect(result.flux).toHaveLength(GOLDEN_FLUX_FRAMES);
    expect(result.fluxHopSec).toBeCloseTo(440 / 44100, 12);
    const checksum = result.flux.reduce((s, v, i) => s + v * (i + 1), 0);
    expect(checksum / GOLDEN_FLUX_CHECKSUM).toBeCloseTo(1, 9);
    const spectral = result.onsets.reduce((s, o) => s + o.bands.sub + o.bands.body + o.bands.crack + o.bands.air + o.tilt + o.amp, 0);
    expect(spectral / GOLDEN_SPECTRAL_SUM).toBeCloseTo(1, 6);
    const scores = result.onsets.reduce((s, o) => s + o.scores.kick + o.scores.snare + o.scores.hat, 0);
    expect(scores / GOLDEN_SCORE_SUM).toBeCloseTo(1, 6);
    for (const o of result.onsets) {
      expect(o.origin).toBe("wide");
      expect(o.voices).toContain(o.band);
    }
  });

  it("is deterministic, leaves the clip untouched, and analyzeGroove carries it", () => {
    const before = Array.from(clip.channels[0].subarray(0, 1000));
    expect(detectOnsetsAdaptive(clip)).toEqual(result);
    expect(Array.from(clip.channels[0].subarray(0, 1000))).toEqual(before);
    const g = analyzeGroove(clip, 120, 4, { engine: "adaptive" });
    expect(g.onsets.map((o) => o.time)).toEqual(result.onsets.map((o) => o.time));
    expect(g.flux).toEqual(result.flux);
  });
});
