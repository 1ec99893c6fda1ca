// Lane templates adapted to the loop's own kit. Every hit's rise in band magnitude is
// a column of a non-negative matrix, factorised into three spectral templates (kick,
// snare, hat) times per-hit activations. The templates start from generic drum
// shapes and are refined on the loop, held near their seeds so lanes keep their meaning.

import { BAND_COUNT } from "./spectrogram";

export const LANE_COUNT = 3;
const ITERATIONS = 40;
/** Share of the seed mixed back into each template after every update. */
const SEED_PULL = 0.25;
const TINY = 1e-12;

function bump(hz: number, centreHz: number, octaves: number): number {
  const d = Math.log2(hz / centreHz) / octaves;
  return Math.exp(-0.5 * d * d);
}

/** Generic kick, snare and hat magnitude shapes over the bands, each summing to 1. */
export function seedTemplates(centreHz: Float64Array): Float64Array[] {
  const shapes = [
    (hz: number) => bump(hz, 60, 1) + 1e-4,
    (hz: number) => 0.8 * bump(hz, 220, 0.8) + 0.6 * bump(hz, 2000, 1) + 1e-4,
    (hz: number) => 1 / (1 + Math.exp(-6 * Math.log2(hz / 6500))) + 1e-4,
  ];
  return shapes.map((shape) => {
    const w = new Float64Array(BAND_COUNT);
    let sum = 0;
    for (let b = 0; b < BAND_COUNT; b++) sum += w[b] = shape(centreHz[b]);
    for (let b = 0; b < BAND_COUNT; b++) w[b] /= sum;
    return w;
  });
}

export interface Factorisation {
  templates: Float64Array[];
  /** activations[k][n]: magnitude of lane k in hit n. */
  activations: Float64Array[];
}

/**
 * KL-divergence NMF of the hits' band rises (`rises[n]`, BAND_COUNT values each) with
 * templates seeded by `seeds`. Deterministic: fixed iteration count, fixed start.
 */
export function factorise(rises: readonly Float64Array[], seeds: readonly Float64Array[]): Factorisation {
  const n = rises.length;
  const templates = seeds.map((s) => Float64Array.from(s));
  const activations = seeds.map(() => new Float64Array(n));
  for (let j = 0; j < n; j++) {
    let total = 0;
    for (let b = 0; b < BAND_COUNT; b++) total += rises[j][b];
    for (let k = 0; k < LANE_COUNT; k++) activations[k][j] = total / LANE_COUNT + TINY;
  }
  const ratio = new Float64Array(BAND_COUNT);
  const numW = seeds.map(() => new Float64Array(BAND_COUNT));
  for (let it = 0; it < ITERATIONS; it++) {
    const updateTemplates = it >= ITERATIONS / 4 && n >= 4;
    for (const w of numW) w.fill(0);
    for (let j = 0; j < n; j++) {
      const v = rises[j];
      for (let b = 0; b < BAND_COUNT; b++) {
        let model = TINY;
        for (let k = 0; k < LANE_COUNT; k++) model += templates[k][b] * activations[k][j];
        ratio[b] = v[b] / model;
      }
      // Templates sum to 1, so the activation update's denominator is 1.
      for (let k = 0; k < LANE_COUNT; k++) {
        const w = templates[k];
        let s = 0;
        for (let b = 0; b < BAND_COUNT; b++) s += w[b] * ratio[b];
        if (updateTemplates) {
          const h = activations[k][j];
          const acc = numW[k];
          for (let b = 0; b < BAND_COUNT; b++) acc[b] += h * ratio[b];
        }
        activations[k][j] *= s;
      }
    }
    if (!updateTemplates) continue;
    for (let k = 0; k < LANE_COUNT; k++) {
      let hSum = TINY;
      for (let j = 0; j < n; j++) hSum += activations[k][j];
      const w = templates[k];
      let sum = 0;
      for (let b = 0; b < BAND_COUNT; b++) sum += w[b] = (w[b] * numW[k][b]) / hSum;
      for (let b = 0; b < BAND_COUNT; b++) w[b] = (1 - SEED_PULL) * (w[b] / (sum + TINY)) + SEED_PULL * seeds[k][b];
    }
  }
  return { templates, activations };
}
