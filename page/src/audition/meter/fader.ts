// The mixer's horizontal faders: slot position to linear gain, the unity mark, the dB readout.

import { clamp, roundHalfUp } from "../../analysis/round";
import { MAX_MIX_GAIN, type MixLevels } from "../../writers/audioExport";

export type MixerStrip = "loop" | "midi" | "master";

export const MIXER_STRIPS: readonly { readonly strip: MixerStrip; readonly label: string }[] = [
  { strip: "loop", label: "LOOP" },
  { strip: "midi", label: "MIDI" },
  { strip: "master", label: "MASTER" },
];

/** Where gain 1 sits along the slot. */
export const UNITY_FRACTION = 1 / MAX_MIX_GAIN;

/** Gain for a fraction 0-1 of the slot's width: 1.5 × fraction, clamped 0-1.5. */
export function faderLevel(fraction: number): number {
  return Number.isFinite(fraction) ? clamp(MAX_MIX_GAIN * fraction, 0, MAX_MIX_GAIN) : 0;
}

/** Gain under a pointer at `x`, for a slot starting at `left` and `width` wide (same units). */
export function faderLevelAt(x: number, left: number, width: number): number {
  return faderLevel(width > 0 ? (x - left) / width : 0);
}

/** Fraction of the slot a gain fills, 0-1. */
export function faderFraction(level: number): number {
  return Number.isFinite(level) ? clamp(level / MAX_MIX_GAIN, 0, 1) : 0;
}

/** Keyboard nudge of a focused fader, in gain. */
export const FADER_KEY_STEP = 0.05;

/** "−∞ dB" at or below 0.001, else the gain in dB with one decimal and "+" before positive values. */
export function mixReadout(level: number): string {
  if (!(level > 0.001)) return "−∞ dB";
  const tenths = roundHalfUp(20 * Math.log10(level) * 10);
  const text = (tenths / 10).toFixed(1);
  return (tenths > 0 ? "+" : "") + text + " dB";
}

export function withLevel(levels: MixLevels, strip: MixerStrip, level: number): MixLevels {
  return { ...levels, [strip]: level };
}
