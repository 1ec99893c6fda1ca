// Load-request ids and names, one range per kind of source. The view loads once per distinct
// id, so an id must change exactly when the audio does.

/** Bars of a re-cut, or the whole take. */
export type LoopChoice = 2 | 4 | 8 | "full";

export const LOOP_CHOICES: readonly LoopChoice[] = [2, 4, 8, "full"];

/** A starter loop chosen in the "Try" menu, n counting the choices since the page started. */
export const starterChoiceId = (n: number): number => -1 - 10 * n;

/** A library asset, n counting the extractions since the page started. */
export const libraryAssetId = (n: number): number => 1000000 + n;

/** Capture k as first loaded (k), or re-cut to b bars (k + b/100) or to the full take (k + 0.1). */
export function captureRequestId(k: number, recut?: LoopChoice): number {
  if (recut === undefined) return k;
  return recut === "full" ? k + 0.1 : k + recut / 100;
}

export function captureName(k: number, loopBars?: number): string {
  return loopBars === undefined ? `DAW capture ${k}` : `DAW capture ${k} · auto-loop ${loopBars} bars`;
}

export function recutName(k: number, choice: LoopChoice): string {
  return choice === "full" ? `DAW capture ${k} (full take)` : `DAW capture ${k} · ${choice} bars`;
}

export const isStarterId = (id: number): boolean => id < 0;
