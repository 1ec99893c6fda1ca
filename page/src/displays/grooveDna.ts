// Groove DNA panel geometry: the folded bar's velocity heat, 352 × 96 units.

import type { GrooveDna, IndexMap } from "../groove/types";
import { colourRamp } from "./colour";

export const DNA_WIDTH = 352;
export const DNA_HEIGHT = 96;
const CELL_TOP = 14;
const CELL_HEIGHT = 70;

export type DnaCellState = "hits" | "muted" | "empty";

export interface DnaCell {
  readonly step: number;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly state: DnaCellState;
  /** Ramp colour and opacity of a sounding step; a muted or empty step is drawn in the hair colour. */
  readonly fill?: string;
  readonly opacity: number;
  /** Beat number under beat steps. */
  readonly beat?: number;
  /** Hit count above a sounding step with more than one hit. */
  readonly count?: number;
  readonly centreX: number;
}

export function dnaSlotWidth(perBar: number): number {
  return DNA_WIDTH / perBar;
}

export function dnaCells(dna: GrooveDna, gridDiv: number, muteSteps: IndexMap<true>): DnaCell[] {
  const perBar = gridDiv * 4;
  const w = dnaSlotWidth(perBar);
  const cells: DnaCell[] = [];
  for (let step = 0; step < perBar; step++) {
    const slot = dna.slots[step] ?? 0;
    const count = dna.counts[step] ?? 0;
    const state: DnaCellState = slot > 0 ? (muteSteps[step] ? "muted" : "hits") : "empty";
    cells.push({
      step,
      x: step * w + 1,
      y: CELL_TOP,
      width: w - 2,
      height: CELL_HEIGHT,
      state,
      fill: state === "hits" ? colourRamp(1 - slot / 127) : undefined,
      opacity: state === "hits" ? 0.25 + (0.75 * slot) / 127 : state === "muted" ? 0.9 : 1,
      beat: step % gridDiv === 0 ? step / gridDiv + 1 : undefined,
      count: state === "hits" && count > 1 ? count : undefined,
      centreX: step * w + w / 2,
    });
  }
  return cells;
}

/** The step whose slot holds the point, when that step has hits (only those take clicks). */
export function dnaStepAt(cells: readonly DnaCell[], x: number, y: number): number | null {
  if (y < CELL_TOP || y > CELL_TOP + CELL_HEIGHT || cells.length === 0) return null;
  const step = Math.floor(x / dnaSlotWidth(cells.length));
  const cell = cells[step];
  return cell && cell.state !== "empty" ? step : null;
}
