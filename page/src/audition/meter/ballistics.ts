// Needle ballistics of one meter strip, stepped once per animation frame with the frame time.
// Pure: the animator owns the states and the clock.

import { clamp } from "../../analysis/round";
import { ZERO_VU_POSITION } from "./scale";

/** Frames further apart than this (a hidden tab, a long task) step as if only this had passed. */
export const MAX_STEP_SEC = 0.05;
const ENVELOPE_DECAY_SEC = 0.35;
const SPRING_OMEGA = 21;
const SPRING_DAMPING = 0.65;
export const NEEDLE_DRAW_MIN = -0.02;
export const NEEDLE_DRAW_MAX = 1.06;
export const PEAK_HOLD_SEC = 0.14;
/** Opacity of an unlit peak lamp: the lens stays visible. */
export const PEAK_LAMP_OFF_OPACITY = 0.15;

export interface NeedleState {
  readonly needle: number;
  readonly velocity: number;
}

export interface StripBallistics extends NeedleState {
  readonly envelope: number;
  /** Seconds since the needle was last above 0 VU; Infinity before it ever was. */
  readonly sinceOverSec: number;
}

export const NEEDLE_AT_REST: StripBallistics = Object.freeze({ needle: 0, velocity: 0, envelope: 0, sinceOverSec: Infinity });

/** Instant attack, exponential release with a 0.35 s time constant. */
export function stepEnvelope(envelope: number, target: number, dtSec: number): number {
  const dt = clamp(dtSec, 0, MAX_STEP_SEC);
  return Math.max(target, envelope * Math.exp(-dt / ENVELOPE_DECAY_SEC));
}

/** One semi-implicit Euler step of the damped spring (ω = 21, ζ = 0.65) pulling the needle to `target`. */
export function stepNeedle(state: NeedleState, target: number, dtSec: number): NeedleState {
  const dt = clamp(dtSec, 0, MAX_STEP_SEC);
  const accel = SPRING_OMEGA * SPRING_OMEGA * (target - state.needle) - 2 * SPRING_DAMPING * SPRING_OMEGA * state.velocity;
  const velocity = state.velocity + accel * dt;
  return { needle: state.needle + velocity * dt, velocity };
}

/** The needle as drawn: it may overshoot the scale's ends a little, never leave the face. */
export function drawnNeedle(needle: number): number {
  return clamp(needle, NEEDLE_DRAW_MIN, NEEDLE_DRAW_MAX);
}

/** The face's back-light brightens as the needle swings up. */
export function lampOpacity(needle: number): number {
  return 0.75 + 0.45 * drawnNeedle(needle);
}

/** Envelope, spring and peak hold for one frame; `dtSec` is the real frame time (the hold is wall time). */
export function stepStrip(state: StripBallistics, target: number, dtSec: number): StripBallistics {
  const envelope = stepEnvelope(state.envelope, target, dtSec);
  const spring = stepNeedle(state, envelope, dtSec);
  const sinceOverSec = spring.needle > ZERO_VU_POSITION ? 0 : state.sinceOverSec + Math.max(0, dtSec);
  return { needle: spring.needle, velocity: spring.velocity, envelope, sinceOverSec };
}

export function peakLit(state: StripBallistics): boolean {
  return state.sinceOverSec <= PEAK_HOLD_SEC;
}

const REST_EPSILON = 1e-3;

/** Nothing left to draw: needle, velocity and envelope at zero and the peak lamp out. */
export function atRest(state: StripBallistics): boolean {
  return (
    Math.abs(state.needle) < REST_EPSILON &&
    Math.abs(state.velocity) < REST_EPSILON &&
    state.envelope < REST_EPSILON &&
    !peakLit(state)
  );
}
