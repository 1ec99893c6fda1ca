// Geometry of the trim panel's overview: the raw clip's column peaks, the selection's
// shading and the two handles, in drawing units of 720 × 64.

import { clamp, roundHalfUp } from "../analysis/round";
import type { AudioClip } from "../audio/clip";
import type { TrimSelection } from "../groove/model";

export const TRIM_VIEW_WIDTH = 720;
export const TRIM_VIEW_HEIGHT = 64;
export const TRIM_COLUMNS = 360;
const COLUMN_STEP = TRIM_VIEW_WIDTH / TRIM_COLUMNS;
const COLUMN_WIDTH = 1.8;
const MAX_BAR_HEIGHT = 56;
/** Only every 16th sample is read: a ten-minute clip stays cheap to summarise. */
const SAMPLE_STRIDE = 16;
const HANDLE_TAB_WIDTH = 6;
const HANDLE_TAB_HEIGHT = 12;

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/**
 * 360 column values of the first channel, normalised to the largest: each the largest
 * |sample| among every 16th sample of its column. Columns past a short clip's end are 0.
 */
export function trimColumnValues(clip: AudioClip): Float32Array {
  const values = new Float32Array(TRIM_COLUMNS);
  const x = clip.channels[0];
  if (!x) return values;
  const n = Math.min(clip.length, x.length);
  const columnLength = Math.max(1, Math.floor(n / TRIM_COLUMNS));
  let largest = 0;
  for (let k = 0; k < TRIM_COLUMNS; k++) {
    const end = Math.min(columnLength * (k + 1), n);
    let peak = 0;
    for (let i = columnLength * k; i < end; i += SAMPLE_STRIDE) {
      const v = Math.abs(x[i]);
      if (v > peak) peak = v;
    }
    values[k] = peak;
    if (peak > largest) largest = peak;
  }
  if (largest > 0) for (let k = 0; k < TRIM_COLUMNS; k++) values[k] /= largest;
  return values;
}

/** Column k's bar: at x = 2k, 1.8 wide, at least 1 high, centred vertically. */
export function trimColumnBar(k: number, value: number): Rect {
  const height = Math.max(1, value * MAX_BAR_HEIGHT);
  return { x: k * COLUMN_STEP, y: (TRIM_VIEW_HEIGHT - height) / 2, width: COLUMN_WIDTH, height };
}

/** All column bars as one path (drawn twice, clipped: gold inside the selection, hair outside). */
export function trimColumnsPath(values: ArrayLike<number>): string {
  const parts: string[] = [];
  for (let k = 0; k < values.length; k++) {
    const r = trimColumnBar(k, values[k]);
    parts.push(`M${r.x} ${round3(r.y)}h${r.width}v${round3(r.height)}h${-r.width}z`);
  }
  return parts.join("");
}

const round3 = (v: number) => Math.round(v * 1000) / 1000;

export const trimX = (timeSec: number, durationSec: number): number =>
  durationSec > 0 ? (timeSec / durationSec) * TRIM_VIEW_WIDTH : 0;

/** Time at drawing unit x, clamped to the clip. */
export function trimTimeAtX(x: number, durationSec: number): number {
  return clamp((x / TRIM_VIEW_WIDTH) * durationSec, 0, Math.max(0, durationSec));
}

/** Column k lies inside when its time k / 360 · duration does. */
export function isColumnInside(k: number, trim: TrimSelection, durationSec: number): boolean {
  const timeSec = (k / TRIM_COLUMNS) * durationSec;
  return timeSec >= trim.inSec && timeSec <= trim.outSec;
}

/**
 * The columns whose time k / 360 · duration lies inside the selection: first to last
 * inclusive (first > last when none does).
 */
export function insideColumns(trim: TrimSelection, durationSec: number): { first: number; last: number } {
  let first = TRIM_COLUMNS;
  let last = -1;
  for (let k = 0; k < TRIM_COLUMNS; k++) {
    if (isColumnInside(k, trim, durationSec)) {
      if (k < first) first = k;
      last = k;
    }
  }
  return { first, last };
}

export interface TrimSelectionShapes {
  /** Covers exactly the bars of the inside columns (the gold layer's clip). */
  readonly insideClip: Rect;
  /** Covers the bars of the other columns (the hair layer's clip). */
  readonly outsideClips: readonly [Rect, Rect];
  /** Black shading outside the selection: from 0 to x(a) and from x(b) to 720. */
  readonly shadeBefore: Rect;
  readonly shadeAfter: Rect;
  readonly inX: number;
  readonly outX: number;
  /** Tabs at the top: right of the in line, left of the out line. */
  readonly inTab: Rect;
  readonly outTab: Rect;
}

export function trimSelectionShapes(trim: TrimSelection, durationSec: number): TrimSelectionShapes {
  const { first, last } = insideColumns(trim, durationSec);
  const band = (from: number, to: number): Rect => ({
    x: from * COLUMN_STEP,
    y: 0,
    width: Math.max(0, to - from) * COLUMN_STEP,
    height: TRIM_VIEW_HEIGHT,
  });
  const any = first <= last;
  const insideClip = any ? band(first, last + 1) : band(0, 0);
  const outsideClips: [Rect, Rect] = any ? [band(0, first), band(last + 1, TRIM_COLUMNS)] : [band(0, TRIM_COLUMNS), band(0, 0)];
  const inX = trimX(trim.inSec, durationSec);
  const outX = trimX(trim.outSec, durationSec);
  return {
    insideClip,
    outsideClips,
    shadeBefore: { x: 0, y: 0, width: Math.max(0, inX), height: TRIM_VIEW_HEIGHT },
    shadeAfter: { x: outX, y: 0, width: Math.max(0, TRIM_VIEW_WIDTH - outX), height: TRIM_VIEW_HEIGHT },
    inX,
    outX,
    inTab: { x: inX, y: 0, width: HANDLE_TAB_WIDTH, height: HANDLE_TAB_HEIGHT },
    outTab: { x: outX - HANDLE_TAB_WIDTH, y: 0, width: HANDLE_TAB_WIDTH, height: HANDLE_TAB_HEIGHT },
  };
}

const twoDecimals = (x: number) => (roundHalfUp(x * 100) / 100).toFixed(2);

/** The trim header's reading: length in seconds and in bars (bar = 240 / tempo s) at the tempo. */
export function trimLengthText(trim: TrimSelection, tempoBpm: number): string {
  const lengthSec = trim.outSec - trim.inSec;
  const bars = lengthSec / (240 / tempoBpm);
  return `${twoDecimals(lengthSec)}s · ${twoDecimals(bars)} bars @ ${roundHalfUp(tempoBpm)} BPM`;
}
