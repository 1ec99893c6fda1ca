// Where the bar begins, and where the player's phrase begins, in a take of a repeating groove.
// The beat grid comes from the kick and snare hits; a beat is the bar's downbeat when the kick
// carries it and the snares fall on the beats between (the backbeat); the phrase's first bar
// follows its fill (the bar that differs from the others, usually busier) and often opens with
// a crash. Each beat of the loop gets a score; the loop search starts the loop on the best one.

import type { Onset } from "../analysis/types";

export interface BeatGrid {
  beatSec: number;
  /** Time of grid beat 0 (any beat), s. */
  phase: number;
}

/** What a beat of the take holds. */
export interface BeatFeatures {
  /** The strongest kick and snare band scores of the hits on the beat, 0-1 (0 without a hit). */
  kick: number;
  snare: number;
  /** Loudest hit's peak amplitude on the beat. */
  amp: number;
  /** Onset flux summed over the beat. */
  energy: number;
  /** The smoothed flux over the beat. */
  flux: Float64Array;
}

/** Hits closer to a beat than this share of a beat are on it. */
const ON_BEAT = 0.12;
/** A beat's flux starts this share of a beat before it, so hits played early count. */
const LEAD = 0.1;
const FILL_WEIGHT = 1;
const CRASH_WEIGHT = 0.5;
const BAR_FILL_WEIGHT = 0.5;

const mod = (a: number, n: number) => ((a % n) + n) % n;

function median(values: readonly number[]): number {
  if (values.length === 0) return 0;
  const s = values.slice().sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : 0.5 * (s[m - 1] + s[m]);
}

/** Velocity-weighted circular mean of the hit times at the given period, as a time in 0 … period. */
function circularPhase(hits: readonly Onset[], periodSec: number): number {
  let re = 0;
  let im = 0;
  for (const o of hits) {
    const angle = (2 * Math.PI * o.time) / periodSec;
    re += o.velocity * Math.cos(angle);
    im += o.velocity * Math.sin(angle);
  }
  const angle = re === 0 && im === 0 ? 0 : Math.atan2(im, re);
  return mod((angle / (2 * Math.PI)) * periodSec, periodSec);
}

/**
 * The beat grid at the given beat length, placed on the kick and snare hits: their mean beat
 * phase says roughly where the beats are, their sixteenth-note phase says exactly (syncopated
 * kicks, a sixteenth off the beat, would pull the beat phase alone early or late).
 */
export function beatGrid(onsets: readonly Onset[], beatSec: number): BeatGrid {
  const drums = onsets.filter((o) => o.voices.includes("low") || o.voices.includes("mid"));
  const hits = drums.length > 0 ? drums : onsets;
  const rough = circularPhase(hits, beatSec);
  const sixteenth = beatSec / 4;
  const fine = circularPhase(hits, sixteenth);
  const phase = fine + Math.round((rough - fine) / sixteenth) * sixteenth;
  return { beatSec, phase: mod(phase, beatSec) };
}

/** Features of every grid beat from the first at or after −ON_BEAT·beat to the last starting inside the take. */
export function beatFeatures(
  onsets: readonly Onset[],
  sm: Float64Array,
  hopSec: number,
  grid: BeatGrid,
  durationSec: number,
): { first: number; beats: BeatFeatures[] } {
  const { beatSec, phase } = grid;
  const first = Math.ceil((-ON_BEAT * beatSec - phase) / beatSec);
  const last = Math.floor((durationSec - phase) / beatSec);
  const window = ON_BEAT * beatSec;
  const beatFrames = Math.max(1, Math.floor(beatSec / hopSec));
  const beats: BeatFeatures[] = [];
  let k = 0;
  for (let j = first; j <= last; j++) {
    const t = phase + j * beatSec;
    while (k < onsets.length && onsets[k].time < t - window) k++;
    let kick = 0;
    let snare = 0;
    let amp = 0;
    for (let i = k; i < onsets.length && onsets[i].time <= t + window; i++) {
      kick = Math.max(kick, onsets[i].scores.kick);
      snare = Math.max(snare, onsets[i].scores.snare);
      amp = Math.max(amp, onsets[i].amp);
    }
    const from = Math.floor((t - LEAD * beatSec) / hopSec);
    const flux = new Float64Array(beatFrames);
    let energy = 0;
    for (let f = 0; f < beatFrames; f++) {
      const v = from + f >= 0 && from + f < sm.length ? sm[from + f] : 0;
      flux[f] = v;
      energy += v;
    }
    beats.push({ kick, snare, amp, energy, flux });
  }
  return { first, beats };
}

/**
 * How much each of the four beats (grid index mod 4) looks like the bar's downbeat: how much
 * more kick than snare it and the beat two later carry than the beats between (the backbeat),
 * plus how much stronger its kick is than the kick two beats later. Beats may be weighted (a
 * fill's beats count less).
 */
export function barPhaseScores(beats: readonly BeatFeatures[], first: number, weights?: readonly number[]): number[] {
  const kick = [0, 0, 0, 0];
  const snare = [0, 0, 0, 0];
  const count = [0, 0, 0, 0];
  beats.forEach((b, i) => {
    const q = mod(first + i, 4);
    const w = weights ? weights[i] : 1;
    kick[q] += w * b.kick;
    snare[q] += w * b.snare;
    count[q] += w;
  });
  const mean = (xs: number[], q: number) => (count[q] > 0 ? xs[q] / count[q] : 0);
  // Beats 1 and 3 carry the kick, 2 and 4 the snare; then 1 has the stronger kick of 1 and 3.
  const kickLess = (q: number) => mean(kick, q) - mean(snare, q);
  return [0, 1, 2, 3].map((q) => {
    const pair = 0.5 * (kickLess(q) + kickLess(mod(q + 2, 4)) - kickLess(mod(q + 1, 4)) - kickLess(mod(q + 3, 4)));
    return pair + 0.5 * (mean(kick, q) - mean(kick, mod(q + 2, 4)));
  });
}

function correlation(u: Float64Array, v: Float64Array): number {
  const n = Math.min(u.length, v.length);
  let su = 0;
  let sv = 0;
  for (let i = 0; i < n; i++) {
    su += u[i];
    sv += v[i];
  }
  let cov = 0;
  let vu = 0;
  let vv = 0;
  for (let i = 0; i < n; i++) {
    const a = u[i] - su / n;
    const b = v[i] - sv / n;
    cov += a * b;
    vu += a * a;
    vv += b * b;
  }
  const d = Math.sqrt(vu * vv);
  return d <= 1e-12 ? 0 : cov / d;
}

interface FoldedBeat {
  energy: number;
  amp: number;
  flux: Float64Array;
}

/** The take's beats averaged over the loops: one entry per beat of a loop of `bars` bars (grid index mod 4·bars). */
function foldBeats(beats: readonly BeatFeatures[], first: number, bars: number): FoldedBeat[] {
  const n = 4 * bars;
  const len = beats[0]?.flux.length ?? 0;
  const folded = Array.from({ length: n }, () => ({ energy: 0, amp: 0, flux: new Float64Array(len), count: 0 }));
  beats.forEach((b, i) => {
    const f = folded[mod(first + i, n)];
    f.energy += b.energy;
    f.amp += b.amp;
    for (let k = 0; k < len; k++) f.flux[k] += b.flux[k];
    f.count++;
  });
  return folded.map((f) => {
    const c = Math.max(1, f.count);
    return { energy: f.energy / c, amp: f.amp / c, flux: f.flux.map((v) => v / c) };
  });
}

const clip01 = (x: number) => Math.max(0, Math.min(1, x));

/**
 * How much each beat of the folded loop is part of a fill: busier than the same beat of the
 * loop's other bars and, with more than two bars, unlike them. A one-bar loop compares its beats
 * with one another.
 */
function fillness(folded: readonly FoldedBeat[], bars: number): number[] {
  if (bars === 1) {
    const typical = median(folded.map((f) => f.energy));
    return folded.map((f) => (typical > 0 ? clip01(f.energy / typical - 1) : 0));
  }
  return folded.map((f, r) => {
    const others = folded.filter((_, s) => s !== r && mod(s - r, 4) === 0);
    const typical = median(others.map((o) => o.energy));
    const busier = typical > 0 ? clip01(f.energy / typical - 1) : 0;
    const unlike = bars > 2 ? clip01(median(others.map((o) => 1 - correlation(f.flux, o.flux)))) : 0;
    return bars > 2 ? 0.5 * (busier + unlike) : busier;
  });
}

/**
 * A score per beat of a loop of `bars` bars (index = grid index mod 4·bars) for starting the
 * loop there: the bar-phase score of the beat, plus how much the beats before it are a fill and
 * the beats after it are not, plus (for loops of several bars) how much louder it is than the
 * loop's other bars' first beats (a crash).
 */
export function loopStartScores(beats: readonly BeatFeatures[], first: number, bars: number): number[] {
  const n = 4 * bars;
  const folded = foldBeats(beats, first, bars);
  const fill = fillness(folded, bars);
  const phaseScores = barPhaseScores(beats, first, beats.map((_, i) => 1 - fill[mod(first + i, n)]));
  // A fill in every bar (a one-bar phrase) also marks where the bar ends.
  const barFill = bars > 1 ? fillness(foldBeats(beats, first, 1), 1) : [0, 0, 0, 0];
  // The fill ends right before the start: the beat before is busier than the beat itself.
  const fillEnds = (f: readonly number[], r: number, m: number) =>
    (2 * (f[mod(r - 1, m)] - f[mod(r, m)]) + (f[mod(r - 2, m)] - f[mod(r + 1, m)])) / 3;
  // The bar before the start holds the fill, the bar from it none.
  const fillBarEnds = (f: readonly number[], r: number, m: number) => {
    let d = 0;
    for (let k = 1; k <= 4; k++) d += f[mod(r - k, m)] - f[mod(r + k - 1, m)];
    return d / 4;
  };
  return folded.map((f, r) => {
    const fillEnd = fillEnds(fill, r, n) + BAR_FILL_WEIGHT * fillEnds(barFill, r, 4) + (bars > 1 ? fillBarEnds(fill, r, n) : 0);
    let crash = 0;
    if (bars > 1) {
      const typical = median(folded.filter((_, s) => s !== r && mod(s - r, 4) === 0).map((o) => o.amp));
      crash = typical > 0 ? clip01(f.amp / typical - 1) : 0;
    }
    return phaseScores[mod(r, 4)] + FILL_WEIGHT * fillEnd + CRASH_WEIGHT * crash;
  });
}
