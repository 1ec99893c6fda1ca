// The onset function and its peak picking. Band magnitudes are compressed
// logarithmically against each band's loudest value in the clip, so a ghost note 30 dB
// under the backbeat still rises clearly where nothing else sounds in its bands; the
// threshold follows the local mean of the function, so busy passages need more.

import { BAND_COUNT, type BandSpectrogram } from "./bandMagnitudes";

/** Compression strength: log(1 + COMPRESSION · magnitude / the band's loudest). */
const COMPRESSION = 1000;

/** The spectrogram's magnitudes compressed, frame-major like `spectrogram.mag`. */
export function compressedBands(spectrogram: BandSpectrogram): Float32Array {
  const { mag } = spectrogram;
  // Each band against its own loudest value, so a band only hats reach counts like the kick's.
  const loudest = new Float64Array(BAND_COUNT);
  for (let i = 0; i < mag.length; i++) {
    const b = i % BAND_COUNT;
    if (mag[i] > loudest[b]) loudest[b] = mag[i];
  }
  const scale = new Float64Array(BAND_COUNT);
  for (let b = 0; b < BAND_COUNT; b++) scale[b] = loudest[b] > 0 ? COMPRESSION / loudest[b] : 0;
  const log = new Float32Array(mag.length);
  for (let i = 0; i < mag.length; i++) log[i] = Math.log1p(scale[i % BAND_COUNT] * mag[i]);
  return log;
}

/** Onset function of the compressed bands: all of them, or `fromBand` up to (not including) `toBand`. */
export function onsetFunction(log: Float32Array, fromBand = 0, toBand = BAND_COUNT): Float64Array {
  const frames = log.length / BAND_COUNT;
  const odf = new Float64Array(frames);
  // The first frame rises from the silence before the clip.
  for (let b = fromBand; b < toBand; b++) odf[0] += log[b];
  for (let f = 1; f < frames; f++) {
    let sum = 0;
    const row = f * BAND_COUNT;
    const prev = row - BAND_COUNT;
    for (let b = fromBand; b < toBand; b++) {
      // Rise against the previous frame's neighbouring bands too (vibrato of ringing hats is no onset).
      let ref = log[prev + b];
      if (b > 0 && log[prev + b - 1] > ref) ref = log[prev + b - 1];
      if (b + 1 < BAND_COUNT && log[prev + b + 1] > ref) ref = log[prev + b + 1];
      const d = log[row + b] - ref;
      if (d > 0) sum += d;
    }
    odf[f] = sum;
  }
  return odf;
}

export interface PeakSettings {
  /** Fixed part of the threshold, in onset-function units. */
  delta: number;
  /** Weight of the local mean. */
  meanWeight: number;
  /** Frames before and after for the local mean. */
  meanBefore: number;
  meanAfter: number;
  /** A peak must be the maximum over this many frames either side. */
  maxSpan: number;
  /** Minimum frames between accepted peaks. */
  minGap: number;
}

/** Frames where the onset function peaks above its local adaptive threshold. */
export function pickPeaks(odf: Float64Array, s: PeakSettings): number[] {
  const n = odf.length;
  const prefix = new Float64Array(n + 1);
  for (let i = 0; i < n; i++) prefix[i + 1] = prefix[i] + odf[i];
  const peaks: number[] = [];
  let last = -Infinity;
  for (let f = 0; f < n; f++) {
    const v = odf[f];
    let isMax = true;
    for (let k = Math.max(0, f - s.maxSpan); k <= Math.min(n - 1, f + s.maxSpan) && isMax; k++) {
      if (odf[k] > v || (k < f && odf[k] === v)) isMax = false;
    }
    if (!isMax) continue;
    const lo = Math.max(0, f - s.meanBefore);
    const hi = Math.min(n, f + s.meanAfter + 1);
    const mean = (prefix[hi] - prefix[lo]) / (hi - lo);
    if (v < s.delta + s.meanWeight * mean) continue;
    if (f - last < s.minGap) continue;
    peaks.push(f);
    last = f;
  }
  return peaks;
}

/** Peaks of `extra` that lie more than `gap` frames from every peak of `main`, merged in order. */
export function mergePeaks(main: readonly number[], extra: readonly number[], gap: number): number[] {
  const out = main.slice();
  let i = 0;
  for (const f of extra) {
    while (i < main.length && main[i] < f - gap) i++;
    if (i < main.length && Math.abs(main[i] - f) <= gap) continue;
    if (i > 0 && Math.abs(main[i - 1] - f) <= gap) continue;
    out.push(f);
  }
  return out.sort((a, b) => a - b);
}
