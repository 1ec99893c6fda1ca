// Velocity panel geometry: one bar per hit of the muted groove, 352 × 96 units.

import type { GrooveHit } from "../groove/types";
import { colourRamp } from "./colour";

export const VELOCITY_WIDTH = 352;
export const VELOCITY_HEIGHT = 96;
const FLOOR = 86;
const RANGE = 76;
const BAR_WIDTH = 3;
const BAR_HIT_REACH = 3;

export function velocityY(velocity: number): number {
  return FLOOR - (velocity / 127) * RANGE;
}

/** Guide lines at velocity 32, 64 and 96. */
export const VELOCITY_GUIDES: readonly number[] = [32, 64, 96].map(velocityY);

export interface VelocityBar {
  readonly index: number;
  /** Centre of the bar. */
  readonly x: number;
  readonly left: number;
  readonly top: number;
  readonly width: number;
  readonly height: number;
  readonly fill: string;
  readonly opacity: number;
}

export function velocityBars(hits: readonly GrooveHit[], durationSec: number, hover: number | null): VelocityBar[] {
  return hits.map((hit, index) => {
    const x = durationSec > 0 ? (hit.time / durationSec) * VELOCITY_WIDTH : 0;
    const height = (hit.velocity / 127) * RANGE;
    return {
      index,
      x,
      left: x - BAR_WIDTH / 2,
      top: FLOOR - height,
      width: BAR_WIDTH,
      height,
      fill: colourRamp(1 - hit.velocity / 127),
      opacity: index === hover ? 1 : 0.8,
    };
  });
}

/** The bar nearest the pointer's x within reach, over the panel's whole height. */
export function velocityBarAt(bars: readonly VelocityBar[], x: number): number | null {
  let best: number | null = null;
  let bestDistance = BAR_HIT_REACH;
  for (const bar of bars) {
    const distance = Math.abs(bar.x - x);
    if (distance <= bestDistance) {
      best = bar.index;
      bestDistance = distance;
    }
  }
  return best;
}
