// Transients panel geometry: the muted groove over the clip's waveform, 720 × 120 units.
// The gestures hit-test with the same functions the drawing uses.

import type { Lane } from "../analysis/types";
import { clamp, roundHalfUp } from "../analysis/round";
import type { GrooveEditState, GrooveHit } from "../groove/types";
import { colourRamp } from "./colour";

export const TRANSIENTS_WIDTH = 720;
export const TRANSIENTS_HEIGHT = 120;
const BASELINE = 112;
const WAVE_HEIGHT = 108;
const HIT_AREA_WIDTH = 10;
const HIT_AREA_HEIGHT = 110;
const START_SNAP_UNITS = 8;

export const LANE_DISPLAY_NAMES: Readonly<Record<Lane, string>> = { low: "KICK", mid: "SNARE", high: "HAT" };

export interface GridTiming {
  readonly gridPhase: number;
  readonly stepSec: number;
  readonly steps: number;
  readonly gridDiv: number;
}

export type GridLineKind = "bar" | "beat" | "step";

export interface GridLine {
  readonly x: number;
  readonly kind: GridLineKind;
}

export function transientsX(timeSec: number, durationSec: number): number {
  return durationSec > 0 ? (timeSec / durationSec) * TRANSIENTS_WIDTH : 0;
}

/** Grid lines in time order, up to the clip's end; lines outside 0-720 are skipped. */
export function transientsGridLines(grid: GridTiming, durationSec: number): GridLine[] {
  const lines: GridLine[] = [];
  if (!(durationSec > 0) || !(grid.stepSec > 0)) return lines;
  const perBar = grid.gridDiv * 4;
  for (let n = 0; n <= grid.steps; n++) {
    const time = grid.gridPhase + n * grid.stepSec;
    if (time > durationSec) break;
    const x = transientsX(time, durationSec);
    if (x < 0 || x > TRANSIENTS_WIDTH) continue;
    lines.push({ x, kind: n % perBar === 0 ? "bar" : n % grid.gridDiv === 0 ? "beat" : "step" });
  }
  return lines;
}

export interface WaveBar {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fill: string;
}

export function waveformBars(peaksHi: readonly number[], tone: readonly number[]): WaveBar[] {
  const n = peaksHi.length;
  return peaksHi.map((peak, k) => {
    const height = Math.max(1, peak * WAVE_HEIGHT);
    return { x: (k / n) * TRANSIENTS_WIDTH, y: (BASELINE - height) / 2, width: TRANSIENTS_WIDTH / n - 0.2, height, fill: colourRamp(tone[k] ?? NaN) };
  });
}

export interface HitMark {
  /** Index in the muted groove's hits. */
  readonly index: number;
  readonly x: number;
  readonly stemBottom: number;
  readonly stemTop: number;
  readonly stemWidth: number;
  readonly dotRadius: number;
  readonly colour: string;
  readonly pinned: boolean;
  /** The invisible area that takes the pointer, centred on the stem. */
  readonly area: { readonly x: number; readonly y: number; readonly width: number; readonly height: number };
}

/** A detected hit with a pinned lane. */
export function isPinned(hit: GrooveHit, edits: Pick<GrooveEditState, "overrides">): boolean {
  return hit.addedId === undefined && hit.srcIdx >= 0 && edits.overrides[hit.srcIdx] !== undefined;
}

export function hitMarks(
  hits: readonly GrooveHit[],
  durationSec: number,
  edits: Pick<GrooveEditState, "overrides">,
  hover: number | null,
): HitMark[] {
  return hits.map((hit, index) => {
    const x = transientsX(hit.time, durationSec);
    const hovered = index === hover;
    const stemHeight = 18 + (hit.velocity / 127) * 82;
    return {
      index,
      x,
      stemBottom: BASELINE,
      stemTop: BASELINE - stemHeight,
      stemWidth: hovered ? 2.5 : 1.4,
      dotRadius: hovered ? 4 : 2.6,
      colour: colourRamp(hit.tilt),
      pinned: isPinned(hit, edits),
      area: { x: x - HIT_AREA_WIDTH / 2, y: BASELINE - HIT_AREA_HEIGHT, width: HIT_AREA_WIDTH, height: HIT_AREA_HEIGHT },
    };
  });
}

/** The hit whose area holds the point; the last drawn wins where areas overlap. */
export function hitMarkAt(marks: readonly HitMark[], x: number, y: number): number | null {
  for (let i = marks.length - 1; i >= 0; i--) {
    const a = marks[i].area;
    if (x >= a.x && x <= a.x + a.width && y >= a.y && y <= a.y + a.height) return marks[i].index;
  }
  return null;
}

/** A click on empty space: snap to the first grid line within 8 units; below 8 units means the top (0 s). */
export function startMarkAt(pointerX: number, lines: readonly GridLine[], durationSec: number): number {
  // A release outside the panel (the pointer is captured) still lands inside it.
  const x = clamp(pointerX, 0, TRANSIENTS_WIDTH);
  const snapped = lines.find((line) => Math.abs(line.x - x) < START_SNAP_UNITS)?.x ?? x;
  if (snapped < START_SNAP_UNITS) return 0;
  return (snapped / TRANSIENTS_WIDTH) * durationSec;
}

/** The start mark's dashed line and tab, or nothing while it is at 0. */
export function startMarkShape(startMarkSec: number, durationSec: number): { x: number; tab: string } | null {
  if (!(startMarkSec > 0)) return null;
  const x = transientsX(startMarkSec, durationSec);
  return { x, tab: `${x},0 ${x + 7},0 ${x},6` };
}

/** A signed value with one decimal: "+3.2", "-0.5", "+0.0". */
export function signedOneDecimal(value: number): string {
  const rounded = roundHalfUp(value * 10) / 10;
  return `${rounded >= 0 ? "+" : ""}${(rounded === 0 ? 0 : rounded).toFixed(1)}`;
}

/** For example "KICK+HAT · vel 100 · +3.2ms". */
export function transientsHoverText(hit: GrooveHit, pinned: boolean): string {
  const lanes = hit.voices.map((lane) => LANE_DISPLAY_NAMES[lane]).join("+");
  return `${lanes}${pinned ? " (pinned)" : ""} · vel ${hit.velocity} · ${signedOneDecimal(hit.devMs)}ms`;
}

export function transientsHoverX(mark: HitMark): number {
  return Math.min(550, mark.x + 6);
}
