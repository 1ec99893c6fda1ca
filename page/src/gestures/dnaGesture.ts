// Groove DNA gesture: a click on a step that has hits mutes or unmutes it.

import { dnaStepAt, type DnaCell } from "../displays/grooveDna";
import type { GestureStep, PointerRecord } from "./pointer";

export interface DnaContext {
  readonly cells: readonly DnaCell[];
}

export type DnaState = { readonly kind: "idle" } | { readonly kind: "pressed"; readonly step: number };

export type DnaOp = { readonly op: "toggleStepMute"; readonly step: number };

export const DNA_IDLE: DnaState = { kind: "idle" };

export function dnaStep(state: DnaState, record: PointerRecord, ctx: DnaContext): GestureStep<DnaState, DnaOp> {
  if (record.kind === "down") {
    const step = dnaStepAt(ctx.cells, record.x, record.y);
    return { state: step === null ? DNA_IDLE : { kind: "pressed", step }, ops: [] };
  }
  if (record.kind === "up") {
    const released = state.kind === "pressed" && dnaStepAt(ctx.cells, record.x, record.y) === state.step;
    return { state: DNA_IDLE, ops: released && state.kind === "pressed" ? [{ op: "toggleStepMute", step: state.step }] : [] };
  }
  return { state, ops: [] };
}
