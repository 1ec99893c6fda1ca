// A DAW capture turned into a loop, and its re-cuts: tempo, loop search, cut. Pure apart from
// the tools it is given, so the rules run in Node with real audio.

import { clipDurationSec, type AudioClip } from "../audio/clip";
import type { LoopCandidate } from "../grid/types";
import { roundHalfUp } from "../analysis/round";
import { captureName, captureRequestId, recutName, type LoopChoice } from "./loadRequests";

export interface CaptureTake {
  /** The capture number of the status. */
  id: number;
  buffer: AudioClip;
  /** The tempo the take is cut at. */
  bpm: number;
  /** The best loop found when the take came in. */
  suggestion?: LoopCandidate;
}

export interface LoopTools {
  estimateTempo(clip: AudioClip): number | undefined;
  /** The best loop of one of the bar counts, or of the default preference 8, 4, 2. */
  findLoop(clip: AudioClip, bpm: number, barCounts?: readonly number[]): LoopCandidate | undefined;
  /** The clip from start to end with its seam crossfaded. */
  cutLoop(clip: AudioClip, startSec: number, endSec: number): AudioClip;
}

/** What the shell hands the view for a take or a re-cut. */
export interface TakeRequest {
  id: number;
  name: string;
  data: AudioClip;
  bpm: number;
}

export const FALLBACK_TEMPO = 120;
const LENGTH_SLACK_SEC = 0.05;

/** The host's tempo when it plays, else the take's own, else 120. */
export function takeTempo(clip: AudioClip, hostBpm: number, tools: Pick<LoopTools, "estimateTempo">): number {
  if (hostBpm > 0) return hostBpm;
  return tools.estimateTempo(clip) ?? FALLBACK_TEMPO;
}

export function makeTake(id: number, clip: AudioClip, hostBpm: number, tools: LoopTools): CaptureTake {
  const bpm = takeTempo(clip, hostBpm, tools);
  return { id, buffer: clip, bpm, suggestion: tools.findLoop(clip, bpm) };
}

/** The take as first loaded: its best loop, or the whole take when none was found. */
export function takeRequest(take: CaptureTake, tools: Pick<LoopTools, "cutLoop">): TakeRequest {
  const { id, buffer, bpm, suggestion } = take;
  if (!suggestion) return { id, name: captureName(id), data: buffer, bpm };
  return { id, name: captureName(id, suggestion.bars), data: tools.cutLoop(buffer, suggestion.startSec, suggestion.endSec), bpm };
}

/** The loop choice right after a take came in. */
export const initialChoice = (take: CaptureTake): LoopChoice => (take.suggestion ? (take.suggestion.bars as LoopChoice) : "full");

export function barSeconds(take: CaptureTake): number {
  return (4 * 60) / (take.bpm > 0 ? take.bpm : FALLBACK_TEMPO);
}

/** A loop-length button is enabled when that many bars fit in the take; "Full take" always. */
export function loopChoiceEnabled(take: CaptureTake, choice: LoopChoice): boolean {
  return choice === "full" || choice * barSeconds(take) <= clipDurationSec(take.buffer) + LENGTH_SLACK_SEC;
}

/** B bars from the first suggestion's start (or 0), when they fit. */
export function fallbackCut(take: CaptureTake, bars: number): LoopCandidate | undefined {
  const duration = clipDurationSec(take.buffer);
  const start = take.suggestion?.startSec ?? 0;
  const length = bars * barSeconds(take);
  if (start + length > duration + LENGTH_SLACK_SEC) return undefined;
  return { startSec: start, endSec: Math.min(start + length, duration), bars, score: 0 };
}

/** The load request of a re-cut, or null when no loop of that length exists. */
export function recutRequest(take: CaptureTake, choice: LoopChoice, tools: LoopTools): TakeRequest | null {
  const { id, buffer, bpm } = take;
  const base = { id: captureRequestId(id, choice), name: recutName(id, choice), bpm };
  if (choice === "full") return { ...base, data: buffer };
  const loop = tools.findLoop(buffer, bpm, [choice]) ?? fallbackCut(take, choice);
  return loop ? { ...base, data: tools.cutLoop(buffer, loop.startSec, loop.endSec) } : null;
}

/** The text after the loop-length buttons; it always describes the first suggestion. */
export function loopInfoText(take: CaptureTake, choice: LoopChoice | null): string {
  const { suggestion } = take;
  if (suggestion && choice !== "full") {
    const start = (roundHalfUp(suggestion.startSec * 100) / 100).toFixed(2);
    return `cut @ ${start}s · seam crossfaded · ${roundHalfUp(suggestion.score * 100)}% match`;
  }
  return `untrimmed · ${(roundHalfUp(clipDurationSec(take.buffer) * 10) / 10).toFixed(1)}s`;
}

export function loopChoiceTooltip(choice: LoopChoice): string {
  return choice === "full" ? "use the whole take, untrimmed" : `re-cut a clean ${choice}-bar loop from this take`;
}

export const loopChoiceLabel = (choice: LoopChoice): string => (choice === "full" ? "Full take" : `${choice} bars`);
