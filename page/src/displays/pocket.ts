// The Pocket panel geometry: each hit's deviation from its grid step, 720 × 110 units.

import type { Groove, GrooveHit } from "../groove/types";
import { deviationColour } from "./colour";
import { signedOneDecimal } from "./transients";

export const POCKET_WIDTH = 720;
export const POCKET_HEIGHT = 110;
export const POCKET_CENTRE_Y = 55;
/** Units from the centre line that the scale L spans. */
export const POCKET_SCALE_UNITS = 41;
const DOT_HIT_SLACK = 2;

/** L: milliseconds from the centre line to 41 units away; never below 17.25. */
export function pocketScaleMs(hits: readonly Pick<GrooveHit, "devMs">[]): number {
  const largest = hits.reduce((max, hit) => Math.max(max, Math.abs(hit.devMs)), 0);
  return 1.15 * Math.max(15, largest);
}

export function pocketStepX(step: number, steps: number): number {
  return ((step + 0.5) / (steps + 1)) * POCKET_WIDTH;
}

export function pocketDotY(devMs: number, scaleMs: number): number {
  return POCKET_CENTRE_Y + (devMs / scaleMs) * POCKET_SCALE_UNITS;
}

/** Milliseconds per unit of vertical movement. */
export function pocketMsPerUnit(scaleMs: number): number {
  return scaleMs / POCKET_SCALE_UNITS;
}

export interface PocketDot {
  readonly index: number;
  readonly x: number;
  readonly y: number;
  readonly radius: number;
  readonly fill: string;
  readonly opacity: number;
}

export function pocketDots(groove: Pick<Groove, "onsets" | "steps">, scaleMs: number, hover: number | null): PocketDot[] {
  return groove.onsets.map((hit, index) => {
    const hovered = index === hover;
    return {
      index,
      x: pocketStepX(hit.gridIndex, groove.steps),
      y: pocketDotY(hit.devMs, scaleMs),
      radius: hovered ? 6 : 3 + (hit.velocity / 127) * 2.5,
      fill: deviationColour(hit.devMs),
      opacity: hovered ? 1 : 0.85,
    };
  });
}

/** The dot under the point; the last drawn wins where dots overlap. */
export function pocketDotAt(dots: readonly PocketDot[], x: number, y: number): number | null {
  for (let i = dots.length - 1; i >= 0; i--) {
    const d = dots[i];
    const reach = d.radius + DOT_HIT_SLACK;
    if (Math.abs(x - d.x) <= reach && Math.abs(y - d.y) <= reach) return d.index;
  }
  return null;
}

export function pocketStepLines(groove: Pick<Groove, "steps" | "gridDiv">): { x: number; bar: boolean }[] {
  const lines: { x: number; bar: boolean }[] = [];
  for (let s = 0; s <= groove.steps; s++) lines.push({ x: pocketStepX(s, groove.steps), bar: s % (groove.gridDiv * 4) === 0 });
  return lines;
}

/** The polyline through the dots, in list order; none for fewer than two. */
export function pocketTrace(dots: readonly PocketDot[]): string | null {
  return dots.length > 1 ? dots.map((d) => `${d.x},${d.y}`).join(" ") : null;
}

/** For example "step 8 · +10.0ms (+19 ticks)". */
export function pocketHoverText(hit: Pick<GrooveHit, "gridIndex" | "devMs" | "devTicks">): string {
  return `step ${hit.gridIndex} · ${signedOneDecimal(hit.devMs)}ms (${hit.devTicks >= 0 ? "+" : ""}${hit.devTicks} ticks)`;
}

export function pocketHoverPosition(dot: Pick<PocketDot, "x" | "y">): { x: number; y: number } {
  return { x: Math.min(610, dot.x + 8), y: Math.max(14, dot.y - 8) };
}
