// Lanes of a hit from its template activations: a lane is struck when its activation is
// a fair part of its own loud hits, or a clear share of the hit while not negligible.

import type { Lane, VoiceGains } from "../types";

/** Activations of kick, snare and hat templates for one hit. */
export type LaneEvidence = [number, number, number];

const ORDER: readonly Lane[] = ["low", "mid", "high"];

/** Per lane: the activation of the lane's typical loud hit. */
export function laneReferences(evidence: readonly LaneEvidence[]): [number, number, number] {
  return [0, 1, 2].map((k) => {
    const own = evidence.filter((e) => e[k] >= 0.5 * (e[0] + e[1] + e[2])).map((e) => e[k]);
    const values = (own.length >= 2 ? own : evidence.map((e) => e[k])).sort((a, b) => a - b);
    return values.length ? values[Math.floor(0.9 * (values.length - 1))] : 0;
  }) as [number, number, number];
}

export interface AdaptiveDecision {
  /** The lane struck hardest against its reference, gains applied. */
  primary: Lane;
  voices: Lane[];
  /** Activation against the lane's reference, 0-1. */
  strength: Record<Lane, number>;
  /** Strength times the lane's gain, 0-1: what the decision weighed. */
  scores: Record<Lane, number>;
}

const ABSOLUTE = [0.45, 0.5, 0.1];
const SHARE = [0.35, 0.5, 0.3];
const SHARE_FLOOR = [0.3, 0.02, 0.06];

export function decideLanes(e: LaneEvidence, refs: readonly number[], gains: VoiceGains, layered: boolean): AdaptiveDecision {
  const g = [gains.kick, gains.snare, gains.hat];
  const weighted = e.map((v, k) => v * Math.max(0, g[k]));
  const total = weighted[0] + weighted[1] + weighted[2];
  const rel = e.map((v, k) => (refs[k] > 0 ? v / refs[k] : 0));
  const strength = { low: Math.min(1, rel[0]), mid: Math.min(1, rel[1]), high: Math.min(1, rel[2]) };
  const gained = rel.map((r, k) => r * Math.max(0, g[k]));
  const scores = { low: Math.min(1, gained[0]), mid: Math.min(1, gained[1]), high: Math.min(1, gained[2]) };
  const voices: Lane[] = [];
  for (let k = 0; total > 0 && k < 3; k++) {
    const gk = Math.max(0.01, g[k]);
    const share = weighted[k] / total;
    const shareHolds = share >= SHARE[k] / gk && rel[k] * gk >= SHARE_FLOOR[k];
    if (rel[k] * gk >= ABSOLUTE[k] || shareHolds) voices.push(ORDER[k]);
  }
  // Ties favour low over mid over high, as in the classic lane decision.
  let p = 0;
  for (let k = 1; k < 3; k++) if (gained[k] > gained[p]) p = k;
  const primary = voices.length === 0 || voices.includes(ORDER[p]) ? ORDER[p] : voices.reduce((a, b) => (gained[ORDER.indexOf(b)] > gained[ORDER.indexOf(a)] ? b : a));
  // Single: a hit that strikes anything strikes its primary lane only.
  return { primary, voices: layered || voices.length === 0 ? voices : [primary], strength, scores };
}
