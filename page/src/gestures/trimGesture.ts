// The trim overview's handle drag: a press moves the nearer handle to the pointer and the
// drag follows the pointer until release. The groove model keeps the selection ≥ 0.05 s.

import type { TrimSelection } from "../groove/model";
import { trimTimeAtX } from "../displays/trimOverview";

export type TrimHandle = "in" | "out";

/** A pointer record in the overview's drawing units (0-720 across). */
export interface TrimPointer {
  readonly x: number;
}

export type TrimGestureState = { readonly kind: "idle" } | { readonly kind: "dragging"; readonly handle: TrimHandle };

/** Move `handle` to `timeSec` (moveTrimIn or moveTrimOut). */
export interface TrimHandleMove {
  readonly handle: TrimHandle;
  readonly timeSec: number;
}

export interface TrimGestureStep {
  readonly state: TrimGestureState;
  readonly move?: TrimHandleMove;
}

export const TRIM_IDLE: TrimGestureState = { kind: "idle" };

/** The handle nearer to `timeSec`; the in handle when both are equally near. */
export function nearerHandle(trim: TrimSelection, timeSec: number): TrimHandle {
  return Math.abs(timeSec - trim.outSec) < Math.abs(timeSec - trim.inSec) ? "out" : "in";
}

export function pressTrim(trim: TrimSelection, durationSec: number, pointer: TrimPointer): TrimGestureStep {
  const timeSec = trimTimeAtX(pointer.x, durationSec);
  const handle = nearerHandle(trim, timeSec);
  return { state: { kind: "dragging", handle }, move: { handle, timeSec } };
}

export function moveTrim(state: TrimGestureState, durationSec: number, pointer: TrimPointer): TrimGestureStep {
  if (state.kind !== "dragging") return { state };
  return { state, move: { handle: state.handle, timeSec: trimTimeAtX(pointer.x, durationSec) } };
}

export function releaseTrim(): TrimGestureStep {
  return { state: TRIM_IDLE };
}
