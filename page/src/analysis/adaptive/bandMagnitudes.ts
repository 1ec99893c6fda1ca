// Log-spaced band magnitudes of the clip on a 10 ms grid. The signal is first brought to
// about 22 kHz by averaging runs of samples (two at 44.1 and 48 kHz; what folds down from
// above 11 kHz still lands in the top bands, which is all the hat lane needs), so one
// 512-point transform covers 23 ms.

import { makeFftPlan, powerSpectrum } from "../fft";

export const FFT_SIZE = 512;
/** Hop on the reduced signal: 220 samples (≈ 10 ms), 440 of a 44.1 kHz clip. */
export const REDUCED_HOP = 220;
export const BAND_COUNT = 24;
const LOWEST_HZ = 40;

export interface BandSpectrogram {
  frames: number;
  /** Clip samples per frame step. */
  hop: number;
  /** Clip samples per frame window (centred on the frame's sample). */
  window: number;
  /** frames × BAND_COUNT magnitudes, frame-major. */
  mag: Float32Array;
  /** Centre frequency of each band, Hz. */
  centreHz: Float64Array;
}

/** First FFT bin of each band, plus one past the last band's end, at the reduced rate. */
function bandEdges(reducedRate: number): { edges: Int32Array; centreHz: Float64Array } {
  const binHz = reducedRate / FFT_SIZE;
  const top = reducedRate / 2;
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
  const factor = Math.max(1, Math.round(sampleRate / 22050));
  const reduced = new Float32Array(Math.floor(x.length / factor));
  for (let i = 0; i < reduced.length; i++) {
    let sum = 0;
    for (let k = 0; k < factor; k++) sum += x[i * factor + k];
    reduced[i] = sum / factor;
  }
  const frames = Math.max(1, Math.ceil(reduced.length / REDUCED_HOP));
  const { edges, centreHz } = bandEdges(sampleRate / factor);
  const plan = makeFftPlan(FFT_SIZE);
  const hann = new Float32Array(FFT_SIZE);
  for (let k = 0; k < FFT_SIZE; k++) hann[k] = 0.5 - 0.5 * Math.cos((2 * Math.PI * k) / FFT_SIZE);
  const frame = new Float32Array(FFT_SIZE);
  const power = new Float32Array(FFT_SIZE / 2);
  const mag = new Float32Array(frames * BAND_COUNT);
  // Frame f is centred on clip sample f·hop: it starts reduced a window earlier.
  for (let f = 0; f < frames; f++) {
    const from = f * REDUCED_HOP - FFT_SIZE / 2;
    if (from >= 0 && from + FFT_SIZE <= reduced.length) {
      for (let k = 0; k < FFT_SIZE; k++) frame[k] = reduced[from + k] * hann[k];
    } else {
      for (let k = 0; k < FFT_SIZE; k++) {
        const i = from + k;
        frame[k] = i >= 0 && i < reduced.length ? reduced[i] * hann[k] : 0;
      }
    }
    powerSpectrum(plan, frame, power);
    for (let b = 0; b < BAND_COUNT; b++) {
      let sum = 0;
      for (let k = edges[b]; k < edges[b + 1]; k++) sum += power[k];
      mag[f * BAND_COUNT + b] = Math.sqrt(sum);
    }
  }
  return { frames, hop: factor * REDUCED_HOP, window: factor * FFT_SIZE, mag, centreHz };
}
