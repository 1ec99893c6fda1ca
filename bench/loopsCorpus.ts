// The loop-finding corpus: DAW-like takes of a 1-, 2-, 4- or 8-bar drum loop with a fill in its
// last bar, the take starting anywhere in the loop, played either as identical repeats or
// afresh each time (velocity and timing varied). Seeded, so every run renders the same takes.

import { seededRandom } from "../page/src/analysis/testSignals.ts";
import { makeClip, type AudioClip } from "../page/src/audio/clip.ts";
import { RATE, type Kit, type Voice } from "./loopsSamples.ts";

/** A hit in beats from the loop's start. */
interface Hit {
  beat: number;
  voice: Voice;
  vel: number;
}

export const STYLES = ["rock", "funk", "four", "halftime", "shuffle"] as const;
type Style = (typeof STYLES)[number];

export interface TakeSpec {
  kit: string;
  style: Style;
  bpm: number;
  bars: number;
  seconds: number;
  /** Where in the loop the take starts, 0-1. */
  phase: number;
  afresh: boolean;
  crash: boolean;
  seed: number;
}

export interface Take {
  plan: TakeSpec;
  clip: AudioClip;
  /** Times in the take where the loop begins. */
  loopStarts: number[];
  /** Times of every bar line. */
  barLines: number[];
}

function grooveBar(style: Style, bar: number): Hit[] {
  const hits: Hit[] = [];
  const h = (beat: number, voice: Voice, vel: number) => hits.push({ beat, voice, vel });
  const odd = bar % 2 === 1;
  switch (style) {
    case "rock":
      for (let e = 0; e < 8; e++) h(e / 2, "hat", e % 2 ? 70 : 88);
      h(0, "kick", 96);
      h(2, "kick", 92);
      h(2.5, "kick", 80);
      if (odd) h(3.5, "kick", 78);
      h(1, "snare", 122);
      h(3, "snare", 124);
      break;
    case "funk":
      for (let s = 0; s < 16; s++) h(s / 4, "hat", s % 4 === 0 ? 84 : s % 2 ? 52 : 70);
      h(0, "kick", 98);
      h(0.75, "kick", 84);
      h(2.5, "kick", 90);
      if (odd) h(3.25, "kick", 80);
      h(1, "snare", 124);
      h(3, "snare", 122);
      h(1.75, "snare", 38);
      h(3.25, "snare", 34);
      break;
    case "four":
      for (let b = 0; b < 4; b++) h(b, "kick", 104);
      for (let b = 0; b < 4; b++) h(b + 0.5, b === 3 && odd ? "openHat" : "hat", 86);
      h(1, "snare", 116);
      h(3, "snare", 118);
      break;
    case "halftime":
      for (let e = 0; e < 8; e++) h(e / 2, "hat", e % 2 ? 66 : 84);
      h(0, "kick", 100);
      h(1.75, "kick", 82);
      if (odd) h(3.5, "kick", 80);
      h(2, "snare", 126);
      break;
    case "shuffle":
      for (let b = 0; b < 4; b++) {
        h(b, "hat", 86);
        h(b + 2 / 3, "hat", 64);
      }
      h(0, "kick", 96);
      h(2, "kick", 90);
      h(2 + 2 / 3, "kick", 78);
      h(1, "snare", 120);
      h(3, "snare", 122);
      break;
  }
  return hits;
}

const FILL_VOICES: Voice[] = ["snare", "snare", "tomHi", "tomHi", "tomMid", "tomMid", "tomLow", "tomLow"];

/** The loop: groove bars, the last bar's end replaced by a fill, and maybe a crash on one. */
function loopHits(plan: TakeSpec, rnd: () => number): Hit[] {
  const hits: Hit[] = [];
  // A 1-bar loop fills its last beat; longer loops their last half or whole bar.
  const fillBeats = plan.bars === 1 ? 1 : rnd() < 0.5 ? 2 : 4;
  const fillFrom = plan.bars * 4 - fillBeats;
  for (let bar = 0; bar < plan.bars; bar++) {
    for (const hit of grooveBar(plan.style, bar)) {
      const beat = bar * 4 + hit.beat;
      if (beat >= fillFrom && hit.voice !== "kick") continue;
      if (beat >= fillFrom && beat > fillFrom) continue;
      hits.push({ ...hit, beat });
    }
  }
  const steps = fillBeats * 4;
  for (let s = 0; s < steps; s++) {
    const voice = fillBeats === 1 ? "snare" : FILL_VOICES[Math.floor((s / steps) * FILL_VOICES.length)];
    hits.push({ beat: fillFrom + s / 4, voice, vel: 90 + Math.round(25 * (s / steps)) });
  }
  if (plan.crash) {
    const at = hits.findIndex((x) => x.beat === 0 && x.voice === "hat");
    if (at >= 0) hits.splice(at, 1);
    hits.push({ beat: 0, voice: "crash", vel: 112 });
  }
  return hits;
}

export function renderTake(plan: TakeSpec, kit: Kit): Take {
  const rnd = seededRandom(plan.seed);
  const beatSec = 60 / plan.bpm;
  const loopSec = plan.bars * 4 * beatSec;
  const offset = plan.phase * loopSec;
  const out = new Float32Array(Math.round(plan.seconds * RATE));
  const base = loopHits(plan, rnd);
  const fixed = base.map((x) => ({ ...x, vel: x.vel + (rnd() - 0.5) * 10, dt: (rnd() - 0.5) * 0.006 }));
  const loops = Math.ceil((plan.seconds + offset) / loopSec) + 1;
  for (let k = 0; k < loops; k++) {
    const played = plan.afresh
      ? base
          .filter((x) => x.vel > 60 || rnd() > 0.15)
          .map((x) => ({ ...x, vel: x.vel + (rnd() - 0.5) * 26, dt: (rnd() - 0.5) * 0.016 }))
      : fixed;
    for (const x of played) {
      const t = k * loopSec + x.beat * beatSec + x.dt - offset;
      const sound = kit.sounds[x.voice];
      const at = Math.round(t * RATE);
      const gain = 0.5 * Math.pow(Math.min(127, Math.max(1, x.vel)) / 127, 1.6);
      const len = Math.min(sound.length, 2 * RATE);
      for (let i = Math.max(0, -at); i < len && at + i < out.length; i++) out[at + i] += gain * sound[i];
    }
  }
  let peak = 0;
  for (const v of out) peak = Math.max(peak, Math.abs(v));
  if (peak > 0) for (let i = 0; i < out.length; i++) out[i] *= 0.9 / peak;
  const loopStarts: number[] = [];
  const barLines: number[] = [];
  for (let t = loopSec - offset; t < plan.seconds; t += loopSec) loopStarts.push(t);
  for (let t = -offset; t < plan.seconds; t += 4 * beatSec) if (t >= 0) barLines.push(t);
  if (offset === 0) loopStarts.unshift(0);
  return { plan, clip: makeClip(RATE, [out]), loopStarts, barLines };
}

/** The corpus plan: every kit, every bar count, a spread of tempi, styles, phases and lengths. */
export function corpusSpecs(kits: readonly string[], perKit: number, seed = 2026): TakeSpec[] {
  const rnd = seededRandom(seed);
  const specs: TakeSpec[] = [];
  const barCounts = [1, 2, 4, 8];
  for (const kit of kits) {
    for (let i = 0; i < perKit; i++) {
      const bars = barCounts[i % barCounts.length];
      const style = kit === "ElectricEmpireKit" && rnd() < 0.6 ? "four" : STYLES[Math.floor(rnd() * STYLES.length)];
      let bpm = Math.round((70 + rnd() * 105) * 10) / 10;
      const loopSec = (bars * 240) / bpm;
      // At least two loops and a bar follow in 60 s.
      if (2 * loopSec + 240 / bpm > 60) bpm = Math.round(((2 * bars + 1) * 240) / 58);
      const minSec = Math.max(20, 2 * loopSec + 240 / bpm + 1);
      const seconds = Math.round(minSec + rnd() * Math.max(0, 60 - minSec));
      specs.push({ kit, style, bpm, bars, seconds, phase: rnd(), afresh: Math.floor(i / barCounts.length) % 2 === 1, crash: rnd() < 0.6, seed: Math.floor(rnd() * 1e9) });
    }
  }
  return specs;
}
