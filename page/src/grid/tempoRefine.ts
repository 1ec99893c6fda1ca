// refineTempo: the estimate's tempo made precise enough for long loops. The autocorrelation
// lag of estimateTempo is a whole flux frame (about 0.6 % at 120 BPM), so an 8-bar loop cut
// at that tempo drifts by a sixteenth. Here the flux peaks, placed between frames, are fitted
// to a beat grid: the tempo whose beat and its first harmonics line the peaks up best.

import type { AudioClip } from "../audio/clip";
import { onsetFluxMono } from "../analysis/detect";
import { mixToMono } from "../analysis/filters";
import { roundHalfUp } from "../analysis/round";
import { bestTempoLag, bpmFromLag } from "./tempo";

/** The estimate may be this far (relative) from the tempo. */
const SEARCH_SPAN = 0.05;
const COARSE_STEP = 0.0005;
const FINE_STEP = 0.00002;
/** Beat, eighth, triplet and sixteenth. */
const HARMONICS = [1, 2, 3, 4];
const MIN_PEAK = 0.05;
const MIN_PEAKS = 8;

export interface FluxPeak {
  time: number;
  weight: number;
}

/** Local maxima of the flux above 5 % of its maximum, timed between frames by a parabola. */
export function fluxPeaks(flux: ArrayLike<number>, hopSec: number): FluxPeak[] {
  let max = 0;
  for (let i = 0; i < flux.length; i++) max = Math.max(max, flux[i]);
  const peaks: FluxPeak[] = [];
  for (let f = 1; f + 1 < flux.length; f++) {
    const a = flux[f - 1];
    const b = flux[f];
    const c = flux[f + 1];
    if (!(b > a && b >= c && b > MIN_PEAK * max)) continue;
    const curve = a - 2 * b + c;
    const delta = curve < 0 ? Math.max(-0.5, Math.min(0.5, (0.5 * (a - c)) / curve)) : 0;
    peaks.push({ time: (f + delta) * hopSec, weight: b });
  }
  return peaks;
}

/** How well the peaks line up on a beat grid at bpm: the power of the beat's harmonics. */
export function beatComb(peaks: readonly FluxPeak[], bpm: number): number {
  let power = 0;
  for (const k of HARMONICS) {
    const w = (2 * Math.PI * k * bpm) / 60;
    let re = 0;
    let im = 0;
    for (const p of peaks) {
      re += p.weight * Math.cos(w * p.time);
      im += p.weight * Math.sin(w * p.time);
    }
    power += re * re + im * im;
  }
  return power;
}

/** The tempo with the highest comb among estimate · (1 + r) for r on a grid; the first wins ties. */
function bestOnGrid(peaks: readonly FluxPeak[], estimate: number, from: number, to: number, step: number): number {
  let best = from;
  let bestValue = -Infinity;
  const n = Math.round((to - from) / step);
  for (let i = 0; i <= n; i++) {
    const r = from + i * step;
    const value = beatComb(peaks, estimate * (1 + r));
    if (value > bestValue) {
      bestValue = value;
      best = r;
    }
  }
  return best;
}

/**
 * The tempo within 5 % of the estimate that fits the take's hits best, to 0.01 BPM. Returns the
 * estimate itself when the take has too few hits to say.
 */
export function refineTempo(clip: AudioClip, estimate: number): number {
  if (!(estimate > 0)) return estimate;
  const { flux, fluxHopSec } = onsetFluxMono(mixToMono(clip), clip.sampleRate);
  return refineFromFlux(flux, fluxHopSec, estimate);
}

/**
 * estimateTempo made precise: the same estimate (nothing for clips too short or silent), then
 * refineTempo, from one pass over the clip.
 */
export function estimateRefinedTempo(clip: AudioClip): number | undefined {
  const { flux, fluxHopSec } = onsetFluxMono(mixToMono(clip), clip.sampleRate);
  const lag = bestTempoLag(flux, fluxHopSec);
  return lag === undefined ? undefined : refineFromFlux(flux, fluxHopSec, bpmFromLag(lag, fluxHopSec));
}

function refineFromFlux(flux: ArrayLike<number>, fluxHopSec: number, estimate: number): number {
  const peaks = fluxPeaks(flux, fluxHopSec);
  if (peaks.length < MIN_PEAKS) return estimate;
  const coarse = bestOnGrid(peaks, estimate, -SEARCH_SPAN, SEARCH_SPAN, COARSE_STEP);
  const fine = bestOnGrid(peaks, estimate, coarse - 2 * COARSE_STEP, coarse + 2 * COARSE_STEP, FINE_STEP);
  return roundHalfUp(estimate * (1 + fine) * 100) / 100;
}
