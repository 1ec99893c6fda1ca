// Transients gestures: hover a hit; click it to cycle its voice; drag it up or down
// to set its velocity; click empty space to set the start mark; double-click resets it.

import { clamp, roundHalfUp } from "../analysis/round";
import type { GrooveHit } from "../groove/types";
import { hitMarkAt, startMarkAt, type GridLine, type HitMark } from "../displays/transients";
import type { GestureStep, PointerRecord } from "./pointer";

/** Velocity steps per screen pixel of vertical movement. */
const VELOCITY_PER_PIXEL = 0.9;
/** The velocity change that turns a press on a hit into a drag. */
const VELOCITY_DEAD_ZONE = 3;

export interface TransientsContext {
  readonly hits: readonly GrooveHit[];
  readonly marks: readonly HitMark[];
  readonly gridLines: readonly GridLine[];
  readonly durationSec: number;
}

export type TransientsState =
  | { readonly kind: "idle" }
  | {
      readonly kind: "onHit";
      readonly index: number;
      readonly hit: GrooveHit;
      readonly pressY: number;
      readonly pxToUnits: number;
      /** The last velocity set, or the velocity at the press. */
      readonly velocity: number;
      readonly dragging: boolean;
    }
  | { readonly kind: "onEmpty" };

export type TransientsOp =
  | { readonly op: "hover"; readonly hit: number | null }
  | { readonly op: "setVelocity"; readonly hit: GrooveHit; readonly velocity: number }
  | { readonly op: "cycleVoice"; readonly hit: GrooveHit }
  | { readonly op: "setStartMark"; readonly timeSec: number };

export const TRANSIENTS_IDLE: TransientsState = { kind: "idle" };

export function transientsStep(
  state: TransientsState,
  record: PointerRecord,
  ctx: TransientsContext,
): GestureStep<TransientsState, TransientsOp> {
  switch (record.kind) {
    case "down": {
      const index = hitMarkAt(ctx.marks, record.x, record.y);
      const hit = index === null ? undefined : ctx.hits[index];
      if (index === null || !hit) return { state: { kind: "onEmpty" }, ops: [] };
      const pxToUnits = record.pxToUnits && record.pxToUnits > 0 ? record.pxToUnits : 1;
      return {
        state: { kind: "onHit", index, hit, pressY: record.y, pxToUnits, velocity: hit.velocity, dragging: false },
        ops: [{ op: "hover", hit: index }],
      };
    }
    case "move": {
      if (state.kind === "idle") return { state, ops: [{ op: "hover", hit: hitMarkAt(ctx.marks, record.x, record.y) }] };
      if (state.kind !== "onHit") return { state, ops: [] };
      const change = roundHalfUp(((state.pressY - record.y) / state.pxToUnits) * VELOCITY_PER_PIXEL);
      if (!state.dragging && Math.abs(change) < VELOCITY_DEAD_ZONE) return { state, ops: [] };
      const velocity = clamp(state.hit.velocity + change, 1, 127);
      const next = { ...state, dragging: true, velocity };
      return { state: next, ops: velocity === state.velocity ? [] : [{ op: "setVelocity", hit: state.hit, velocity }] };
    }
    case "up": {
      if (state.kind === "onHit") {
        return { state: TRANSIENTS_IDLE, ops: state.dragging ? [] : [{ op: "cycleVoice", hit: state.hit }] };
      }
      if (state.kind === "onEmpty") {
        return { state: TRANSIENTS_IDLE, ops: [{ op: "setStartMark", timeSec: startMarkAt(record.x, ctx.gridLines, ctx.durationSec) }] };
      }
      return { state, ops: [] };
    }
    case "dblclick":
      return { state: TRANSIENTS_IDLE, ops: [{ op: "setStartMark", timeSec: 0 }] };
    case "leave":
      return state.kind === "idle" ? { state, ops: [{ op: "hover", hit: null }] } : { state, ops: [] };
  }
}
