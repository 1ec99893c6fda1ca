// Log-spaced band magnitudes of the clip on a 10 ms grid. The signal is halved in rate
// by summing sample pairs first (what folds down from above 11 kHz still lands in the top
// bands, which is all the hat lane needs), so one 512-point transform covers 23 ms.

import { makeFftPlan, powerSpectrum } from "../fft";

export const FFT_SIZE = 512;
/** Hop on the halved signal: 220 samples, 440 of the clip (≈ 10 ms at 44.1 kHz). */
export const HALF_HOP = 220;
export const BAND_COUNT = 24;
const LOWEST_HZ = 40;

export interface BandSpectrogram {
  frames: number;
  /** Clip samples per frame step. */
  hop: number;
  /** frames × BAND_COUNT magnitudes, frame-major. */
  mag: Float32Array;
  /** Centre frequency of each band, Hz. */
  centreHz: Float64Array;
}

/** First FFT bin of each band, plus one past the last band's end. */
function bandEdges(sampleRate: number): { edges: Int32Array; centreHz: Float64Array } {
  const binHz = sampleRate / 2 / FFT_SIZE;
  const top = sampleRate / 4;
  const edges = new Int32Array(BAND_COUNT + 1);
  const centreHz = new Float64Array(BAND_COUNT);
  let prev = 1;
  edges[0] = 1;
  for (let b = 1; b <= BAND_COUNT; b++) {
    const hz = LOWEST_HZ * Math.pow(top / LOWEST_HZ, b / BAND_COUNT);
    const bin = Math.max(prev + 1, Math.min(FFT_SIZE / 2, Math.round(hz / binHz)));
    edges[b] = bin;
    centreHz[b - 1] = ((prev + bin - 1) / 2) * binHz;
    prev = bin;
  }
  return { edges, centreHz };
}

export function bandSpectrogram(x: Float32Array, sampleRate: number): BandSpectrogram {
  const half = new Float32Array(x.length >> 1);
  for (let i = 0; i < half.length; i++) half[i] = 0.5 * (x[2 * i] + x[2 * i + 1]);
  const frames = Math.max(1, Math.ceil(half.length / HALF_HOP));
  const { edges, centreHz } = bandEdges(sampleRate);
  const plan = makeFftPlan(FFT_SIZE);
  const hann = new Float32Array(FFT_SIZE);
  for (let k = 0; k < FFT_SIZE; k++) hann[k] = 0.5 - 0.5 * Math.cos((2 * Math.PI * k) / FFT_SIZE);
  const frame = new Float32Array(FFT_SIZE);
  const power = new Float32Array(FFT_SIZE / 2);
  const mag = new Float32Array(frames * BAND_COUNT);
  // Frame f is centred on clip sample f·hop: it starts half a window earlier.
  for (let f = 0; f < frames; f++) {
    const from = f * HALF_HOP - FFT_SIZE / 2;
    if (from >= 0 && from + FFT_SIZE <= half.length) {
      for (let k = 0; k < FFT_SIZE; k++) frame[k] = half[from + k] * hann[k];
    } else {
      for (let k = 0; k < FFT_SIZE; k++) {
        const i = from + k;
        frame[k] = i >= 0 && i < half.length ? half[i] * hann[k] : 0;
      }
    }
    powerSpectrum(plan, frame, power);
    for (let b = 0; b < BAND_COUNT; b++) {
      let sum = 0;
      for (let k = edges[b]; k < edges[b + 1]; k++) sum += power[k];
      mag[f * BAND_COUNT + b] = Math.sqrt(sum);
    }
  }
  return { frames, hop: 2 * HALF_HOP, mag, centreHz };
}
