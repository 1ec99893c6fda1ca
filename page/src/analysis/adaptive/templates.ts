// Lane templates adapted to the loop's own kit. Every hit's rise in band magnitude is
// a column of a non-negative matrix, factorised into three spectral templates (kick,
// snare, hat) times per-hit activations. The templates start from generic drum
// shapes and are refined on the loop, held near their seeds so lanes keep their meaning.

import { BAND_COUNT } from "./bandMagnitudes";

export const LANE_COUNT = 3;
const ITERATIONS = 40;
/** Share of the seed mixed back into each template after every update. */
const SEED_PULL = 0.2;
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
  const B = BAND_COUNT;
  const K = LANE_COUNT;
  const v = new Float64Array(n * B);
  rises.forEach((r, j) => v.set(r, j * B));
  const w = new Float64Array(K * B);
  const seed = new Float64Array(K * B);
  seeds.forEach((s, k) => seed.set(s, k * B));
  w.set(seed);
  const h = new Float64Array(K * n);
  for (let j = 0; j < n; j++) {
    let total = 0;
    for (let b = 0; b < B; b++) total += v[j * B + b];
    for (let k = 0; k < K; k++) h[k * n + j] = total / K + TINY;
  }
  const ratio = new Float64Array(B);
  const numW = new Float64Array(K * B);
  for (let it = 0; it < ITERATIONS; it++) {
    const updateTemplates = it >= ITERATIONS / 4 && n >= 4;
    numW.fill(0);
    for (let j = 0; j < n; j++) {
      for (let b = 0; b < B; b++) {
        let model = TINY;
        for (let k = 0; k < K; k++) model += w[k * B + b] * h[k * n + j];
        ratio[b] = v[j * B + b] / model;
      }
      // Templates sum to 1, so the activation update's denominator is 1.
      for (let k = 0; k < K; k++) {
        const hk = h[k * n + j];
        let s = 0;
        for (let b = 0; b < B; b++) {
          s += w[k * B + b] * ratio[b];
          if (updateTemplates) numW[k * B + b] += hk * ratio[b];
        }
        h[k * n + j] = hk * s;
      }
    }
    if (!updateTemplates) continue;
    for (let k = 0; k < K; k++) {
      let hSum = TINY;
      for (let j = 0; j < n; j++) hSum += h[k * n + j];
      let sum = 0;
      for (let b = 0; b < B; b++) sum += w[k * B + b] = (w[k * B + b] * numW[k * B + b]) / hSum;
      for (let b = 0; b < B; b++) w[k * B + b] = (1 - SEED_PULL) * (w[k * B + b] / (sum + TINY)) + SEED_PULL * seed[k * B + b];
    }
  }
  const templates = seeds.map((_, k) => w.slice(k * B, (k + 1) * B));
  const activations = seeds.map((_, k) => h.slice(k * n, (k + 1) * n));
  return { templates, activations };
}
