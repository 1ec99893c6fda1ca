// Measurements on recorded audio for the end-to-end tests: where drum hits start, how a
// recording lines up with the hit times it should carry, the period of a looping recording,
// the pitch of a sustained tone, and levels. Pure functions over sample arrays.
import { filter } from "../../tools/synth/index.ts";
import { readWav, type Pcm } from "./wavFiles.ts";
import { fft } from "../../tools/synth/measure.ts";

/** A 32-bit float WAV as the JACK tool records it (bit-exact copies of the JACK buffers). */
export function readFloatWav(bytes: Uint8Array): Pcm {
  const wav = readWav(bytes);
  if (wav.format !== 3 || wav.bits !== 32) throw new Error(`expected a 32-bit float WAV, got format ${wav.format} with ${wav.bits} bits`);
  return { sampleRate: wav.sampleRate, channels: wav.channels };
}

export interface OnsetOptions {
  /** High-pass corner: keeps the strike (stick, beater click, wires) and drops the ringing body. */
  highpassHz?: number;
  /** Energy window that must rise over the background. */
  windowSec?: number;
  /** Background: mean energy over this span just before the window. */
  backgroundSec?: number;
  /** Rise of window energy over the background that makes an onset. */
  ratio?: number;
  /** Absolute floor of the high-passed amplitude (RMS over the window) below which nothing counts. */
  floor?: number;
  /** No second onset within this time of the last one. */
  refractorySec?: number;
}

/**
 * Onset times in seconds of drum one-shots: the high-passed signal's short-window energy rising
 * well over the energy just before it, placed at the change point of that energy.
 */
export function detectOnsets(samples: Float32Array, sampleRate: number, options: OnsetOptions = {}): number[] {
  const { highpassHz = 1000, windowSec = 0.001, backgroundSec = 0.01, ratio = 4, floor = 0.0005, refractorySec = 0.004 } = options;
  const hp = filter(samples, "highpass", highpassHz, 0.7071, sampleRate, 2);
  const w = Math.max(1, Math.round(windowSec * sampleRate));
  const b = Math.max(w, Math.round(backgroundSec * sampleRate));
  const refractory = Math.round(refractorySec * sampleRate);
  // Prefix sums of the squared signal give any window's energy at once.
  const sums = new Float64Array(hp.length + 1);
  for (let i = 0; i < hp.length; i++) sums[i + 1] = sums[i] + hp[i] * hp[i];
  const mean = (from: number, to: number) => (to > from ? (sums[to] - sums[from]) / (to - from) : 0);

  const onsets: number[] = [];
  let last = -Infinity;
  const floorEnergy = floor * floor;
  for (let start = 1; start + w <= hp.length; start++) {
    if (start - last < refractory) continue;
    const energy = mean(start, start + w);
    if (energy < floorEnergy) continue;
    const background = mean(Math.max(0, start - b), start);
    if (energy < ratio * background + floorEnergy) continue;
    // Placed at the change point of the energy around it: the split of [start − b, start + 2w)
    // into a quieter and a louder part that explains the samples best (a variance change).
    const from = Math.max(0, start - b);
    const to = Math.min(hp.length, start + 2 * w);
    let first = start;
    let bestCost = Infinity;
    for (let split = from + 1; split < to; split++) {
      const cost = (split - from) * Math.log(mean(from, split) + 1e-12) + (to - split) * Math.log(mean(split, to) + 1e-12);
      if (cost < bestCost) [first, bestCost] = [split, cost];
    }
    // A rise can be seen from several windows; it is one onset.
    if (onsets.length === 0 || first - Math.round(onsets[onsets.length - 1] * sampleRate) >= refractory) onsets.push(first / sampleRate);
    last = start;
  }
  return onsets;
}

export interface Alignment {
  /** Time by which the recording lags the expected hits (with a period: the phase, 0 to the period). */
  latency: number;
  /** Per expected hit: the largest distance in seconds from one of its occurrences to the nearest onset. */
  errors: number[];
  /** How many onsets fell within the tolerance of an expected hit at the chosen latency. */
  matched: number;
}

export interface AlignOptions {
  /** The hits repeat with this period (a looping playback); the latency is then searched over one period. */
  period?: number;
  /** Latency search range without a period. */
  searchFrom?: number;
  searchTo?: number;
  /** Distance within which an onset counts as a hit's. */
  tolerance?: number;
  /** Length of the recording in seconds: hits whose occurrence falls outside it are not looked for. */
  duration: number;
}

/**
 * The constant latency that lines detected onsets up with the expected hit times best (most
 * onsets within the tolerance, then the smallest mean distance), refined to their mean
 * residual, and each expected hit's distance to its nearest onset at that latency.
 */
export function alignOnsets(onsets: readonly number[], hits: readonly number[], options: AlignOptions): Alignment {
  const { period, searchFrom = 0, searchTo = 0.2, tolerance = 0.003, duration } = options;
  if (onsets.length === 0 || hits.length === 0) return { latency: NaN, errors: hits.map(() => Infinity), matched: 0 };
  const wrap = (x: number) => (period ? ((x % period) + period) % period : x);
  /** Signed distance from an onset to the nearest expected hit at this latency. */
  const residual = (onset: number, latency: number) => {
    let best = Infinity;
    for (const h of hits) {
      let d = onset - latency - h;
      if (period) d = wrap(d + period / 2) - period / 2;
      if (Math.abs(d) < Math.abs(best)) best = d;
    }
    return best;
  };
  const score = (latency: number) => {
    let matched = 0;
    let total = 0;
    for (const o of onsets) {
      const d = Math.abs(residual(o, latency));
      if (d <= tolerance) {
        matched++;
        total += d;
      }
    }
    return { matched, mean: matched ? total / matched : Infinity };
  };

  let best = { latency: NaN, matched: -1, mean: Infinity };
  for (const o of onsets) {
    for (const h of hits) {
      const latency = wrap(o - h);
      if (!period && (latency < searchFrom || latency > searchTo)) continue;
      const s = score(latency);
      if (s.matched > best.matched || (s.matched === best.matched && s.mean < best.mean)) best = { latency, ...s };
    }
  }
  if (best.matched <= 0) return { latency: NaN, errors: hits.map(() => Infinity), matched: 0 };
  const matchedResiduals = onsets.map((o) => residual(o, best.latency)).filter((d) => Math.abs(d) <= tolerance);
  const latency = wrap(best.latency + matchedResiduals.reduce((a, d) => a + d, 0) / matchedResiduals.length);

  const nearest = (t: number) => onsets.reduce((m, o) => Math.min(m, Math.abs(o - t)), Infinity);
  const errors = hits.map((h) => {
    const occurrences: number[] = [];
    if (period) {
      for (let t = wrap(h + latency); t < duration; t += period) occurrences.push(t);
    } else if (h + latency < duration) occurrences.push(h + latency);
    // An occurrence in the last few milliseconds may be cut off by the end of the recording.
    const inside = occurrences.filter((t) => t < duration - 0.005);
    return inside.length ? Math.max(...inside.map(nearest)) : Infinity;
  });
  return { latency, errors, matched: score(latency).matched };
}

/** For each hit: true when no other hit (of the loop, with a period: also across its seam) lies within `gap` seconds. */
export function isolatedHits(hits: readonly number[], gap: number, period?: number): boolean[] {
  return hits.map((h, i) =>
    hits.every((other, j) => {
      if (i === j) return true;
      let d = Math.abs(other - h);
      if (period) d = Math.min(d % period, period - (d % period));
      return d > gap;
    }),
  );
}

/**
 * The period in seconds of a looping recording within [minSec, maxSec]: the lag of the highest
 * normalised autocorrelation of its high-passed energy envelope (1 ms steps), refined by a
 * parabola through the peak and its neighbours.
 */
export function loopPeriod(samples: Float32Array, sampleRate: number, minSec: number, maxSec: number): number {
  const hop = Math.round(sampleRate / 1000);
  const hp = filter(samples, "highpass", 1000, 0.7071, sampleRate, 2);
  const envelope = new Float64Array(Math.floor(hp.length / hop));
  for (let k = 0; k < envelope.length; k++) {
    let e = 0;
    for (let i = k * hop; i < (k + 1) * hop; i++) e += hp[i] * hp[i];
    envelope[k] = Math.sqrt(e / hop);
  }
  const mean = envelope.reduce((a, x) => a + x, 0) / envelope.length;
  for (let k = 0; k < envelope.length; k++) envelope[k] -= mean;
  const correlation = (lag: number) => {
    let ab = 0;
    let aa = 0;
    let bb = 0;
    for (let k = 0; k + lag < envelope.length; k++) {
      ab += envelope[k] * envelope[k + lag];
      aa += envelope[k] * envelope[k];
      bb += envelope[k + lag] * envelope[k + lag];
    }
    return aa > 0 && bb > 0 ? ab / Math.sqrt(aa * bb) : 0;
  };
  const from = Math.max(1, Math.floor((minSec * sampleRate) / hop));
  const to = Math.min(envelope.length - 2, Math.ceil((maxSec * sampleRate) / hop));
  if (to < from) throw new Error(`the recording (${(samples.length / sampleRate).toFixed(2)} s) is too short for periods up to ${maxSec} s`);
  let bestLag = from;
  let bestValue = -Infinity;
  for (let lag = from; lag <= to; lag++) {
    const c = correlation(lag);
    if (c > bestValue) [bestLag, bestValue] = [lag, c];
  }
  const [l, c, r] = [correlation(bestLag - 1), bestValue, correlation(bestLag + 1)];
  const denominator = l - 2 * c + r;
  const shift = denominator < 0 ? Math.max(-0.5, Math.min(0.5, (0.5 * (l - r)) / denominator)) : 0;
  return ((bestLag + shift) * hop) / sampleRate;
}


/**
 * The frequency in Hz of the strongest spectral peak between minHz and maxHz: a Hann-windowed
 * FFT of the largest power-of-two stretch of the samples, with the peak placed by a parabola
 * through the log magnitudes of its bin and their neighbours (exact for a Gaussian-like peak,
 * far below 0.1 % for a sine over a second).
 */
export function dominantFrequency(samples: Float32Array, sampleRate: number, minHz = 50, maxHz = 5000): number {
  const n = 2 ** Math.floor(Math.log2(samples.length));
  const re = new Float64Array(n);
  const im = new Float64Array(n);
  for (let i = 0; i < n; i++) re[i] = samples[i] * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / n));
  fft(re, im);
  const magnitude = (k: number) => Math.log(Math.hypot(re[k], im[k]) + 1e-30);
  const from = Math.max(1, Math.floor((minHz * n) / sampleRate));
  const to = Math.min(n / 2 - 2, Math.ceil((maxHz * n) / sampleRate));
  let peak = from;
  for (let k = from; k <= to; k++) if (magnitude(k) > magnitude(peak)) peak = k;
  const [l, c, r] = [magnitude(peak - 1), magnitude(peak), magnitude(peak + 1)];
  const shift = (0.5 * (l - r)) / (l - 2 * c + r);
  return ((peak + shift) * sampleRate) / n;
}

/** RMS over [fromSec, toSec) (the whole signal by default). */
export function rms(samples: Float32Array, sampleRate: number, fromSec = 0, toSec = samples.length / sampleRate): number {
  const from = Math.max(0, Math.round(fromSec * sampleRate));
  const to = Math.min(samples.length, Math.round(toSec * sampleRate));
  let sum = 0;
  for (let i = from; i < to; i++) sum += samples[i] * samples[i];
  return to > from ? Math.sqrt(sum / (to - from)) : 0;
}

export function peak(samples: Float32Array): number {
  let p = 0;
  for (const x of samples) p = Math.max(p, Math.abs(x));
  return p;
}

/**
 * The circular shift s (0 to period − 1 samples) for which reference[(i + s) mod period] best
 * matches signal[i] over the signal (largest cross-correlation, by FFT). Both hold a loop of
 * `period` samples from different starting points.
 */
export function loopShift(signal: Float32Array, reference: Float32Array, period: number): number {
  if (signal.length < period || reference.length < period) throw new Error(`a loop shift needs a whole period (${period} samples) of both`);
  const n = 2 ** Math.ceil(Math.log2(period));
  // One period of the signal against two periods of the reference: every circular shift of the
  // reference is then a plain one, and one FFT correlation covers them all.
  const a = new Float64Array(2 * n);
  const ai = new Float64Array(2 * n);
  const b = new Float64Array(2 * n);
  const bi = new Float64Array(2 * n);
  for (let i = 0; i < period; i++) {
    a[i] = signal[i];
    b[i] = reference[i];
    b[i + period] = reference[i];
  }
  fft(a, ai);
  fft(b, bi);
  // corr[s] = Σ a[i] · b[i + s]: conj(A) · B.
  for (let k = 0; k < 2 * n; k++) {
    const [re, im] = [a[k] * b[k] + ai[k] * bi[k], a[k] * bi[k] - ai[k] * b[k]];
    a[k] = re;
    ai[k] = -im; // conjugate, so a forward transform computes the inverse (up to scale)
  }
  fft(a, ai);
  let best = 0;
  for (let s = 1; s < period; s++) if (a[s] > a[best]) best = s;
  return best;
}

/** reference rotated by `shift`: out[i] = reference[(i + shift) mod period], for `length` samples. */
export function rotated(reference: Float32Array, shift: number, period: number, length: number): Float32Array {
  const out = new Float32Array(length);
  for (let i = 0; i < length; i++) out[i] = reference[(i + shift) % period];
  return out;
}

/**
 * Least-squares weights (a, b) with target ≈ a · x + b · y, and the RMS of what is left
 * relative to the target's RMS.
 */
export function fitTwo(target: Float32Array, x: Float32Array, y: Float32Array): { a: number; b: number; residual: number } {
  let xx = 0;
  let yy = 0;
  let xy = 0;
  let tx = 0;
  let ty = 0;
  let tt = 0;
  const n = Math.min(target.length, x.length, y.length);
  for (let i = 0; i < n; i++) {
    xx += x[i] * x[i];
    yy += y[i] * y[i];
    xy += x[i] * y[i];
    tx += target[i] * x[i];
    ty += target[i] * y[i];
    tt += target[i] * target[i];
  }
  const det = xx * yy - xy * xy;
  const a = det !== 0 ? (tx * yy - ty * xy) / det : 0;
  const b = det !== 0 ? (ty * xx - tx * xy) / det : 0;
  let left = 0;
  for (let i = 0; i < n; i++) left += (target[i] - a * x[i] - b * y[i]) ** 2;
  return { a, b, residual: tt > 0 ? Math.sqrt(left / tt) : 0 };
}
