// The adaptive engine: onsets from a log-compressed band flux with a local threshold,
// lanes and lane velocities from templates fitted to the loop's own kit, and times
// from the attack itself rather than the frame grid. Same output as the classic engine,
// pure and deterministic.

import type { AudioClip } from "../../audio/clip";
import { mixToMono, onePoleCoefficient } from "../filters";
import { hitSpectrum, makeHitSpectrumWorkspace, peakAmplitude } from "../hitBands";
import { clamp } from "../round";
import { velocityCurve } from "../scoring";
import { resolveGains } from "../detect";
import { LANES, type DetectOptions, type LaneVelocities, type Onset, type OnsetAnalysis, type VoiceGains } from "../types";
import { BAND_COUNT, bandSpectrogram, type BandSpectrogram } from "./bandMagnitudes";
import { compressedBands, mergePeaks, onsetFunction, pickPeaks, type PeakSettings } from "./onsetFunction";
import { factorise, seedTemplates } from "./templates";
import { attackSignal, findAttack } from "./attack";
import { decideLanes, laneReferences, type LaneEvidence } from "./lanes";

const HAT_FROM_HZ = 5000;
const BODY_FROM_HZ = 150;
const BODY_TO_HZ = 1000;
/** Strength a lane needs to count under a louder hit where its own bands rose. */
const UNDER = 0.05;

/** Peaks of the onset function of the bands centred from `fromHz` up to `toHz`. */
function bandGroupPeaks(spectrogram: BandSpectrogram, log: Float32Array, fromHz: number, toHz: number, settings: PeakSettings): number[] {
  let from = 0;
  while (from < BAND_COUNT - 1 && spectrogram.centreHz[from] < fromHz) from++;
  let to = from;
  while (to < BAND_COUNT && spectrogram.centreHz[to] < toHz) to++;
  // Fewer bands rise less: the fixed part of the threshold scales with their share, doubled
  // because a few bands alone are noisier than the sum of all.
  return pickPeaks(onsetFunction(log, from, to), { ...settings, delta: 2 * settings.delta * ((to - from) / BAND_COUNT) });
}

/** The frames within one of a peak. */
function framesNear(peaks: readonly number[]): Set<number> {
  const near = new Set<number>();
  for (const f of peaks) for (let k = f - 1; k <= f + 1; k++) near.add(k);
  return near;
}

function peakSettings(sensitivity: number | undefined): PeakSettings {
  const s = clamp(typeof sensitivity === "number" && Number.isFinite(sensitivity) ? sensitivity : 0.5, 0, 1);
  return { delta: 1.2 * (1.5 - s), meanWeight: 1.0, meanBefore: 10, meanAfter: 7, maxSpan: 3, minGap: 3 };
}

/** Each hit's rise per band: the most after the frame against the least just before. */
function bandRises(spectrogram: BandSpectrogram, frames: readonly number[]): Float64Array[] {
  const { mag } = spectrogram;
  const last = spectrogram.frames - 1;
  return frames.map((f) => {
    const rise = new Float64Array(BAND_COUNT);
    for (let b = 0; b < BAND_COUNT; b++) {
      // Before the clip is silence.
      const before = f < 2 ? 0 : Math.min(mag[(f - 1) * BAND_COUNT + b], mag[(f - 2) * BAND_COUNT + b]);
      let after = 0;
      for (let k = f; k <= Math.min(last, f + 2); k++) after = Math.max(after, mag[k * BAND_COUNT + b]);
      rise[b] = Math.max(0, after - before);
    }
    return rise;
  });
}

/**
 * A faint snare needs a fresh attack: a loud snare's buzz that swells again hardly jumps,
 * least of all soon after the loud snare. Ghost notes jump far more, even under a hat.
 */
function isSnareRing(strength: number, jump: number, samplesSinceLoudSnare: number, sampleRate: number): boolean {
  if (strength >= 0.1) return false;
  return jump < 1.7 || (strength < 0.045 && jump < 6 && samplesSinceLoudSnare < 0.35 * sampleRate);
}

/**
 * A kick's loudness: the peak of the signal low-passed at 120 Hz over 35 ms from its attack
 * (the filter runs in from 20 ms earlier). Nothing else in a kit reaches down there as hard.
 */
function lowPeak(x: Float32Array, sampleRate: number, at: number): number {
  const a = onePoleCoefficient(sampleRate, 120);
  const end = Math.min(x.length, at + Math.round(0.035 * sampleRate));
  let y = 0;
  let peak = 0;
  for (let i = Math.max(0, at - Math.round(0.02 * sampleRate)); i < end; i++) {
    y += a * (x[i] - y);
    if (i >= at && Math.abs(y) > peak) peak = Math.abs(y);
  }
  return peak;
}

/** A hat's loudness: the energy of the signal above 7 kHz over 20 ms from its attack. */
function highEnergy(x: Float32Array, sampleRate: number, at: number): number {
  const a = onePoleCoefficient(sampleRate, 7000);
  const end = Math.min(x.length, at + Math.round(0.02 * sampleRate));
  let y = 0;
  let sum = 0;
  for (let i = Math.max(0, at - Math.round(0.005 * sampleRate)); i < end; i++) {
    y += a * (x[i] - y);
    if (i >= at) sum += (x[i] - y) * (x[i] - y);
  }
  return Math.sqrt(sum);
}

export function detectOnsetsAdaptive(clip: AudioClip, options: DetectOptions = {}): OnsetAnalysis {
  return detectOnsetsAdaptiveMono(mixToMono(clip), clip.sampleRate, options);
}

export function detectOnsetsAdaptiveMono(x: Float32Array, sampleRate: number, options: DetectOptions = {}): OnsetAnalysis {
  const gains: VoiceGains = resolveGains(options);
  const layered = options.layered ?? true;
  const spectrogram = bandSpectrogram(x, sampleRate);
  const log = compressedBands(spectrogram);
  const odf = onsetFunction(log);
  let odfMax = 0;
  for (const v of odf) odfMax = Math.max(odfMax, v);
  const flux = Array.from(odf, (v) => (odfMax > 0 ? v / odfMax : 0));
  const fluxHopSec = spectrogram.hop / sampleRate;
  // Quiet hats under a ringing kit barely move the whole-spectrum function: the top bands
  // get their own, and its peaks away from the others join them.
  const settings = peakSettings(options.sensitivity);
  const hatPeaks = bandGroupPeaks(spectrogram, log, HAT_FROM_HZ, Infinity, settings);
  // A sound cut off by the clip's end is no hit: frames whose window runs past it are skipped.
  const lastWhole = (x.length - spectrogram.window / 2) / spectrogram.hop;
  const frames = mergePeaks(pickPeaks(odf, settings), hatPeaks, settings.minGap).filter((f) => f <= lastWhole);
  if (frames.length === 0) return { onsets: [], flux, fluxHopSec };
  // Where the top bands or the snare's body bands rose on their own, a quiet hat or a
  // ghost note sounds under a louder hit.
  const hatRose = framesNear(hatPeaks);
  const bodyRose = framesNear(bandGroupPeaks(spectrogram, log, BODY_FROM_HZ, BODY_TO_HZ, settings));

  const { activations } = factorise(bandRises(spectrogram, frames), seedTemplates(spectrogram.centreHz));
  const evidence = frames.map((_, j): LaneEvidence => [activations[0][j], activations[1][j], activations[2][j]]);
  const refs = laneReferences(evidence);

  const plain = attackSignal(x, 0);
  const sharp = attackSignal(x, 1);
  const ws = makeHitSpectrumWorkspace();
  const onsets: Onset[] = [];
  let lastSample = -Infinity;
  let lastLoudSnare = -Infinity;
  // Lane velocities against the lane's loudest struck hit (set below): kick and hat from the
  // signal where the other drums hardly reach, the snare from its activation.
  const laneLoudest = [0, 0, 0];
  frames.forEach((f, j) => {
    const decision = decideLanes(evidence[j], refs, gains, layered);
    if (decision.voices.length === 0) return;
    const centre = f * spectrogram.hop;
    const signal = decision.primary === "low" ? plain : sharp;
    // The frame's window (half a window either side of its centre) holds the attack.
    const attack = findAttack(signal, Math.max(0, centre - 1.6 * spectrogram.hop), centre + 1.3 * spectrogram.hop);
    if (isSnareRing(decision.strength.mid, attack.jump, centre - lastLoudSnare, sampleRate)) {
      decision.voices = decision.voices.filter((lane) => lane !== "mid");
    }
    if (decision.voices.length === 0) return;
    if (decision.voices.includes("mid") && decision.strength.mid >= 0.5) lastLoudSnare = centre;
    if (layered && hatRose.has(f) && !decision.voices.includes("high") && decision.strength.high * gains.hat >= UNDER) {
      decision.voices = [...decision.voices, "high"];
    }
    // A kick's body rises there too: only a ghost under a hat.
    const underHat = !decision.voices.includes("mid") && !decision.voices.includes("low");
    if (layered && bodyRose.has(f) && underHat && decision.strength.mid * gains.snare >= UNDER) {
      decision.voices = LANES.filter((lane) => lane === "mid" || decision.voices.includes(lane));
    }
    let at = attack.sample;
    if (at <= lastSample) at = lastSample + 1;
    lastSample = at;
    const { bands, tilt } = hitSpectrum(x, sampleRate, at, ws);
    const vels: LaneVelocities = {};
    LANES.forEach((lane, k) => {
      if (!decision.voices.includes(lane)) return;
      vels[lane] = k === 2 ? highEnergy(x, sampleRate, at) : k === 0 ? lowPeak(x, sampleRate, at) : evidence[j][k];
      laneLoudest[k] = Math.max(laneLoudest[k], vels[lane]!);
    });
    onsets.push({
      time: at / sampleRate,
      velocity: 0,
      amp: peakAmplitude(x, sampleRate, at),
      tilt,
      band: decision.primary,
      voices: decision.voices,
      vels,
      scores: { kick: decision.scores.low, snare: decision.scores.mid, hat: decision.scores.high },
      origin: "wide",
      bands,
    });
  });
  for (const o of onsets) {
    LANES.forEach((lane, k) => {
      const a = o.vels[lane];
      if (a !== undefined) o.vels[lane] = velocityCurve(laneLoudest[k] > 0 ? a / laneLoudest[k] : 1);
    });
  }
  let maxAmp = 0;
  for (const o of onsets) maxAmp = Math.max(maxAmp, o.amp);
  if (maxAmp === 0) maxAmp = 1;
  for (const o of onsets) o.velocity = velocityCurve(o.amp / maxAmp);
  return { onsets, flux, fluxHopSec };
}

