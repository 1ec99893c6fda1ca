// The audition's speed: how fast the loop runs at the chosen audition tempo, and how stretched
// clips are cached. Pure.

import { clamp } from "../../analysis/round";

export const MIN_RATE = 0.5;
export const MAX_RATE = 2;
/** Rates this close to 1 play the clip itself, unstretched. */
export const IDENTITY_RATE_BAND = 0.001;

/** Audition tempo over loop tempo, held to 0.5-2; 1 without an audition tempo or a loop tempo. */
export function auditionRate(auditionTempo: number | null, loopTempo: number): number {
  if (auditionTempo === null || !(loopTempo > 0) || !(auditionTempo > 0)) return 1;
  return clamp(auditionTempo / loopTempo, MIN_RATE, MAX_RATE);
}

export function isIdentityRate(rate: number): boolean {
  return Math.abs(rate - 1) <= IDENTITY_RATE_BAND;
}

/** Stretched clips are cached under the rate written with four decimals. */
export function stretchCacheKey(rate: number): string {
  return rate.toFixed(4);
}
