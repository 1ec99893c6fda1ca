// The Pocket gestures: hover a dot; drag it up (earlier) or down (later) to set the
// hit's deviation from its step, with no dead zone, within ±0.49 of a step.

import { clamp } from "../analysis/round";
import type { GrooveHit } from "../groove/types";
import { pocketDotAt, pocketMsPerUnit, type PocketDot } from "../displays/pocket";
import type { GestureStep, PointerRecord } from "./pointer";

const STEP_LIMIT = 0.49;

export interface PocketContext {
  readonly hits: readonly GrooveHit[];
  readonly dots: readonly PocketDot[];
  /** The panel's deviation scale L, ms. */
  readonly scaleMs: number;
  readonly stepSec: number;
}

export type PocketState =
  | { readonly kind: "idle" }
  | { readonly kind: "onDot"; readonly hit: GrooveHit; readonly pressY: number; readonly msPerUnit: number; readonly limitMs: number; readonly devMs: number }
  | { readonly kind: "onEmpty" };

export type PocketOp =
  | { readonly op: "hover"; readonly hit: number | null }
  | { readonly op: "nudgeTiming"; readonly hit: GrooveHit; readonly devMs: number };

export const POCKET_IDLE: PocketState = { kind: "idle" };

export function pocketStep(state: PocketState, record: PointerRecord, ctx: PocketContext): GestureStep<PocketState, PocketOp> {
  switch (record.kind) {
    case "down": {
      const index = pocketDotAt(ctx.dots, record.x, record.y);
      const hit = index === null ? undefined : ctx.hits[index];
      if (index === null || !hit) return { state: { kind: "onEmpty" }, ops: [] };
      // The scale is held for the whole drag, so the dot stays under the pointer.
      const next: PocketState = {
        kind: "onDot",
        hit,
        pressY: record.y,
        msPerUnit: pocketMsPerUnit(ctx.scaleMs),
        limitMs: STEP_LIMIT * ctx.stepSec * 1000,
        devMs: hit.devMs,
      };
      return { state: next, ops: [{ op: "hover", hit: index }] };
    }
    case "move": {
      if (state.kind === "idle") return { state, ops: [{ op: "hover", hit: pocketDotAt(ctx.dots, record.x, record.y) }] };
      if (state.kind !== "onDot") return { state, ops: [] };
      const devMs = clamp(state.hit.devMs + (record.y - state.pressY) * state.msPerUnit, -state.limitMs, state.limitMs);
      if (devMs === state.devMs) return { state, ops: [] };
      return { state: { ...state, devMs }, ops: [{ op: "nudgeTiming", hit: state.hit, devMs }] };
    }
    case "up":
    case "dblclick":
      return { state: POCKET_IDLE, ops: [] };
    case "leave":
      return state.kind === "idle" ? { state, ops: [{ op: "hover", hit: null }] } : { state, ops: [] };
  }
}
