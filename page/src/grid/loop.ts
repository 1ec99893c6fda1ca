// findLoop: where a clean loop of 8, 4 or 2 bars starts in a longer take, scored
// by how well the smoothed onset flux repeats one loop (or one bar) later.

import type { AudioClip } from "../audio/clip";
import { detectOnsets } from "../analysis/detect";
import { smoothFiveFloat64 } from "../analysis/frames";
import type { DetectOptions, Onset } from "../analysis/types";
import { beatFeatures, beatGrid, loopStartScores } from "./downbeat";
import type { LoopCandidate } from "./types";

export const DEFAULT_BAR_COUNTS: readonly number[] = [8, 4, 2];
const MAX_STARTS = 24;
const MAX_SHIFT = 3;
const MIN_SCORE = 0.35;
const PREFER_LONGER_WITHIN = 0.07;
/** A loop starts this long before its first hit. */
const START_LEAD = 0.005;
/** A start further than this share of a beat from the beat grid is off the grid. */
const OFF_GRID_BEATS = 0.12;
/** A loop on the beat grid starts at the hit this close to the beat, else at the beat. */
const SNAP_SEC = 0.025;
/** The best loop start must score this much above the worst for the take to show a downbeat. */
const START_EVIDENCE = 0.15;
/** Loop starts scoring within this of the best are equally good downbeats. */
const SAME_START_SCORE = 0.1;
/** Loops repeating this much less well than the best still repeat alike. */
const REPEAT_TIE = 0.02;
/** A loop moved to the downbeat may repeat this much less well than the repeat search's best. */
const MAX_SCORE_LOSS = 0.1;

const mod = (a: number, n: number) => ((a % n) + n) % n;

/** Pearson correlation of sm[a … a+n−1] and sm[b … b+n−1]; 0 for flat windows. */
export function windowCorrelation(sm: Float64Array, a: number, b: number, n: number): number {
  let sumU = 0;
  let sumV = 0;
  for (let i = 0; i < n; i++) {
    sumU += sm[a + i];
    sumV += sm[b + i];
  }
  const meanU = sumU / n;
  const meanV = sumV / n;
  let cov = 0;
  let varU = 0;
  let varV = 0;
  for (let i = 0; i < n; i++) {
    const u = sm[a + i] - meanU;
    const v = sm[b + i] - meanV;
    cov += u * v;
    varU += u * u;
    varV += v * v;
  }
  const denom = Math.sqrt(varU * varV);
  return denom <= 1e-12 ? 0 : cov / denom;
}

/** Best correlation with the second window shifted by −3 … 3 frames; −1 when none fits. */
export function windowMatch(sm: Float64Array, a: number, b: number, n: number): number {
  // Guard the first window too: it must lie inside the flux like the second.
  if (n < 1 || a < 0 || a + n > sm.length) return -1;
  let best = -1;
  let found = false;
  for (let s = -MAX_SHIFT; s <= MAX_SHIFT; s++) {
    const start = b + s;
    if (start < 0 || start + n > sm.length) continue;
    const c = windowCorrelation(sm, a, start, n);
    if (!found || c > best) best = c;
    found = true;
  }
  return best;
}

/** Up to 24 loop starts: 5 ms before each loud hit (velocity ≥ 65 % of the loudest). */
export function candidateStarts(onsets: readonly Onset[]): number[] {
  let maxVel = 0;
  for (const o of onsets) if (o.velocity > maxVel) maxVel = o.velocity;
  const starts: number[] = [];
  for (const o of onsets) {
    if (starts.length >= MAX_STARTS) break;
    if (o.velocity >= 0.65 * maxVel) starts.push(Math.max(0, o.time - START_LEAD));
  }
  return starts;
}

/** Scores every start for every bar count, in the given order. */
export function scoreLoopCandidates(
  sm: Float64Array,
  hopSec: number,
  durationSec: number,
  starts: readonly number[],
  barSec: number,
  barCounts: readonly number[],
): LoopCandidate[] {
  const candidates: LoopCandidate[] = [];
  for (const bars of barCounts) {
    const loopSec = bars * barSec;
    const loopFrames = Math.floor(loopSec / hopSec);
    const barFrames = Math.floor(barSec / hopSec);
    if (loopFrames < 4 || barFrames < 2) continue;
    for (const s of starts) {
      if (s + loopSec > durationSec + 0.08 * barSec) continue;
      const t = Math.floor(s / hopSec);
      const following = Math.min(sm.length - t - loopFrames, loopFrames);
      let score: number;
      if (following >= barFrames) {
        score = windowMatch(sm, t, t + loopFrames, following);
      } else if (bars > 1) {
        const half = Math.floor(loopFrames / 2);
        score = Math.max(windowMatch(sm, t, t + barFrames, loopFrames - barFrames), windowMatch(sm, t, t + half, half));
      } else {
        continue;
      }
      candidates.push({ startSec: s, endSec: s + loopSec, bars, score });
    }
  }
  return candidates;
}

/** Highest score; the earliest candidate wins ties. */
function highest(candidates: readonly LoopCandidate[]): LoopCandidate | undefined {
  let best: LoopCandidate | undefined;
  for (const c of candidates) if (best === undefined || c.score > best.score) best = c;
  return best;
}

/** Prefers the first bar count (in the given order) scoring within 0.07 of the best. */
export function chooseLoop(candidates: readonly LoopCandidate[], barCounts: readonly number[]): LoopCandidate | undefined {
  const best = highest(candidates);
  if (best === undefined) return undefined;
  for (const bars of barCounts) {
    const bestOfCount = highest(candidates.filter((c) => c.bars === bars));
    if (bestOfCount && bestOfCount.score >= best.score - PREFER_LONGER_WITHIN && bestOfCount.score > MIN_SCORE) {
      return bestOfCount;
    }
  }
  return best.score > MIN_SCORE ? best : undefined;
}

interface RepeatSearch {
  onsets: Onset[];
  sm: Float64Array;
  hopSec: number;
  durationSec: number;
  barSec: number;
  candidates: LoopCandidate[];
}

/** Detection, the smoothed flux and the loud-hit candidates of every bar count; nothing without hits. */
function repeatSearch(clip: AudioClip, bpm: number, options: DetectOptions, barCounts: readonly number[]): RepeatSearch | undefined {
  const { onsets, flux, fluxHopSec } = detectOnsets(clip, options);
  if (onsets.length === 0) return undefined;
  const barSec = (60 / bpm) * 4;
  const durationSec = clip.length / clip.sampleRate;
  const sm = smoothFiveFloat64(flux);
  const candidates = scoreLoopCandidates(sm, fluxHopSec, durationSec, candidateStarts(onsets), barSec, barCounts);
  return { onsets, sm, hopSec: fluxHopSec, durationSec, barSec, candidates };
}

/** The loop that repeats best, started on a loud hit, without looking for the bar's downbeat. */
export function findRepeatingLoop(
  clip: AudioClip,
  bpm: number,
  options: DetectOptions = {},
  barCounts: readonly number[] = DEFAULT_BAR_COUNTS,
): LoopCandidate | undefined {
  const search = repeatSearch(clip, bpm, options, barCounts);
  return search && chooseLoop(search.candidates, barCounts);
}

export interface DownbeatStart {
  startSec: number;
  /** How much the beat looks like the phrase's first downbeat (loopStartScores). */
  evidence: number;
}

/**
 * Loop starts on the phrase's downbeat for each bar count, when the take shows where that is
 * (see downbeat.ts): the beats scoring within SAME_START_SCORE of the best beat, where a loop
 * of that many bars fits (none, when none leaves room). A bar count whose beats all score alike
 * (no evidence) is left out.
 */
export function downbeatStarts(
  onsets: readonly Onset[],
  sm: Float64Array,
  hopSec: number,
  durationSec: number,
  barSec: number,
  barCounts: readonly number[],
): Map<number, DownbeatStart[]> {
  const beatSec = barSec / 4;
  const grid = beatGrid(onsets, beatSec);
  const { first, beats } = beatFeatures(onsets, sm, hopSec, grid, durationSec);
  const byBars = new Map<number, DownbeatStart[]>();
  if (beats.length === 0) return byBars;
  const window = Math.min(SNAP_SEC, OFF_GRID_BEATS * beatSec);
  const beatTime = (j: number) => grid.phase + j * beatSec;
  for (const bars of barCounts) {
    const n = 4 * bars;
    const scores = loopStartScores(beats, first, bars);
    const best = Math.max(...scores);
    if (best - Math.min(...scores) <= START_EVIDENCE) continue;
    const starts: DownbeatStart[] = [];
    for (let j = first; beatTime(j) + bars * barSec <= durationSec + 0.08 * barSec; j++) {
      const evidence = scores[mod(j, n)];
      // A downbeat at the take's very start may have lost its attack.
      if (evidence < best - SAME_START_SCORE || beatTime(j) < START_LEAD) continue;
      const hit = nearestOnset(onsets, beatTime(j), window);
      starts.push({ startSec: Math.max(0, (hit ?? beatTime(j)) - START_LEAD), evidence });
    }
    byBars.set(bars, starts);
  }
  return byBars;
}

/** Of the loops repeating about as well as the best, the one whose start looks most like the downbeat. */
function mostLikeDownbeat(candidates: readonly LoopCandidate[], starts: readonly DownbeatStart[]): LoopCandidate | undefined {
  const best = highest(candidates);
  if (!best) return undefined;
  const evidence = new Map(starts.map((s) => [s.startSec, s.evidence]));
  let chosen = best;
  for (const c of candidates) {
    if (c.score >= best.score - REPEAT_TIE && (evidence.get(c.startSec) ?? 0) > (evidence.get(chosen.startSec) ?? 0)) chosen = c;
  }
  return chosen;
}

function nearestOnset(onsets: readonly Onset[], t: number, window: number): number | undefined {
  let best: number | undefined;
  for (const o of onsets) {
    if (Math.abs(o.time - t) <= window && (best === undefined || Math.abs(o.time - t) < Math.abs(best - t))) best = o.time;
  }
  return best;
}

/**
 * The loop of the repeat search, with each bar count's loops started on the downbeat where the
 * take shows it (and a loop from there repeats about as well as that count's best). A bar count
 * for which no downbeat leaves room gives way to the shorter ones; without any evidence of the
 * downbeat the repeat search's choice stands.
 */
export function findLoop(
  clip: AudioClip,
  bpm: number,
  options: DetectOptions = {},
  barCounts: readonly number[] = DEFAULT_BAR_COUNTS,
): LoopCandidate | undefined {
  const search = repeatSearch(clip, bpm, options, barCounts);
  const found = search && chooseLoop(search.candidates, barCounts);
  if (!search || !found) return undefined;
  const { onsets, sm, hopSec, durationSec, barSec, candidates } = search;
  const downbeats = downbeatStarts(onsets, sm, hopSec, durationSec, barSec, barCounts);
  const placed = barCounts.flatMap((bars) => {
    const own = candidates.filter((c) => c.bars === bars);
    const starts = downbeats.get(bars);
    if (!starts) return own;
    const onDownbeat = scoreLoopCandidates(sm, hopSec, durationSec, starts.map((s) => s.startSec), barSec, [bars]);
    const chosen = mostLikeDownbeat(onDownbeat, starts);
    if (!chosen) return [];
    const bestOwn = highest(own);
    return bestOwn && chosen.score < bestOwn.score - MAX_SCORE_LOSS ? own : [chosen];
  });
  return chooseLoop(placed, barCounts) ?? found;
}
