// The VU meter's scale: decibels to a 0-1 needle position and an angle around the pivot.
// Pure; the face drawing and the ballistics share these so the needle and the marks agree.

import { clamp } from "../../analysis/round";

export const SCALE_MIN_DB = -20;
export const SCALE_MAX_DB = 3;
/** Exponent that spreads the top of the scale the way a VU face does. */
const SCALE_CURVE = 1.55;

/** Needle angles, degrees from vertical: position 0 at the left end, 1 at the right end. */
export const NEEDLE_LEFT_DEG = -52;
export const NEEDLE_SWEEP_DEG = 104;

/** 0 at or below −20 dB, 1 at or above +3 dB, else ((dB + 20) / 23)^1.55. */
export function meterPosition(db: number): number {
  if (!(db > SCALE_MIN_DB)) return 0; // −∞ and NaN read as silence
  if (db >= SCALE_MAX_DB) return 1;
  return ((db - SCALE_MIN_DB) / (SCALE_MAX_DB - SCALE_MIN_DB)) ** SCALE_CURVE;
}

/** Degrees from vertical, clockwise positive (SVG's rotate). */
export function needleAngle(position: number): number {
  return NEEDLE_LEFT_DEG + NEEDLE_SWEEP_DEG * position;
}

/** Level of an analyser window: an RMS of 0.5 reads 0 VU; silence reads about −120 dB. */
export function levelDb(rms: number): number {
  return 20 * Math.log10(Math.max(0, rms) / 0.5 + 0.000001);
}

/** Where the needle heads for a strip's RMS, or 0 when the strip is silent. */
export function targetPosition(rms: number | null): number {
  return rms === null || !Number.isFinite(rms) ? 0 : clamp(meterPosition(levelDb(rms)), 0, 1);
}

/** Position of 0 VU: above it the peak lamp lights. */
export const ZERO_VU_POSITION = meterPosition(0);
