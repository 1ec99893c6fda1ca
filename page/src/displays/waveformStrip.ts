// The small waveform strip of the library rows: peaks reduced to the bar count, one bar
// every 3 units, coloured by tone or amber, dimmed beyond the playback progress.

import { clamp } from "../analysis/round";
import { AMBER, DIMMED, colourRamp } from "./colour";

export const STRIP_BAR_PITCH = 3;
const STRIP_BAR_WIDTH = 2;
export const STRIP_DEFAULT_HEIGHT = 28;

/** Largest value of each of `bars` stretches; lists no longer than `bars` stay as they are. */
export function reducePeaks(peaks: readonly number[], bars: number): readonly number[] {
  if (peaks.length <= bars) return peaks;
  const e = peaks.length / bars;
  return Array.from({ length: bars }, (_, i) => {
    let largest = -Infinity;
    for (let j = Math.floor(i * e); j < Math.floor((i + 1) * e); j++) largest = Math.max(largest, peaks[j]);
    return largest === -Infinity ? 0 : largest;
  });
}

/** Mean of each of `bars` stretches (at least one value each); shorter lists stay as they are. */
export function reduceTone(tone: readonly number[], bars: number): readonly number[] {
  if (tone.length <= bars) return tone;
  const e = tone.length / bars;
  return Array.from({ length: bars }, (_, i) => {
    const start = Math.floor(i * e);
    const end = Math.max(start + 1, Math.floor((i + 1) * e));
    let sum = 0;
    for (let j = start; j < end; j++) sum += tone[j];
    return sum / (end - start);
  });
}

export interface StripBar {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fill: string;
  /** Drawn at 0.4 (tone colours) when beyond the progress; otherwise 1. */
  readonly opacity: number;
}

export interface StripInput {
  readonly peaks: readonly number[];
  readonly tone?: readonly number[];
  readonly bars: number;
  readonly height?: number;
  /** Playback progress 0-1, when playing. */
  readonly progress?: number;
}

/** Drawing width in units: 3 per bar. */
export const stripWidth = (bars: number) => STRIP_BAR_PITCH * bars;

export function waveformStripBars({ peaks, tone, bars, height = STRIP_DEFAULT_HEIGHT, progress }: StripInput): StripBar[] {
  const values = reducePeaks(peaks, bars);
  const tones = tone && tone.length > 0 ? reduceTone(tone, bars) : undefined;
  const playedUpTo = progress === undefined ? Infinity : progress * stripWidth(bars);
  return values.map((value, i) => {
    const h = Math.max(1, value * height);
    const x = STRIP_BAR_PITCH * i;
    const beyond = x > playedUpTo;
    const lit = tones ? colourRamp(tones[i] ?? Number.NaN) : AMBER;
    return {
      x,
      y: (height - h) / 2,
      width: STRIP_BAR_WIDTH,
      height: h,
      fill: beyond && !tones ? DIMMED : lit,
      opacity: beyond && tones ? 0.4 : 1,
    };
  });
}

/** The seek fraction of a click at `offsetPx` into a strip `widthPx` wide. */
export function stripSeekFraction(offsetPx: number, widthPx: number): number {
  return widthPx > 0 ? clamp(offsetPx / widthPx, 0, 1) : 0;
}
