// Corpus for comparing detection engines: loops and long captures mixed sample-accurately
// from one-shots of real recorded kits, with exact ground truth (time, lane, velocity).
//
// Kits (listed one by one; the drumkits folder is never scanned): four Hydrogen kits from
// Debian's hydrogen-drumkits, and two General-MIDI soundfonts rendered note by note with
// fluidsynth at each velocity used. Each one-shot's acoustic onset is measured (first sample
// at 2 % of its peak), so a hit placed at t starts sounding at t exactly.
// Decoded one-shots are cached under build/engines-corpus.

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { makeClip, type AudioClip } from "../page/src/audio/clip";
import type { Lane } from "../page/src/analysis/types";
import { seededRandom } from "../page/src/analysis/testSignals";
import { renderToolsAvailable } from "./loopsSamples";

export const RATE = 44100;
const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const CACHE = join(root, "build", "engines-corpus");
const HYDROGEN = "/usr/share/hydrogen/data/drumkits";

type Sound = "kick" | "snare" | "hat" | "openHat";
const SOUND_LANE: Record<Sound, Lane> = { kick: "low", snare: "mid", hat: "high", openHat: "high" };

const HYDROGEN_KITS: Record<string, Record<Sound, string>> = {
  "Millo-Drums_v.1": { kick: "bd1.flac", snare: "snare1.flac", hat: "closehihat3.flac", openHat: "openhat2.flac" },
  VariBreaks: { kick: "VP Kick 1.flac", snare: "VP Snare 1.flac", hat: "VP Hat 1 Cl.flac", openHat: "VP Hat 1 Op.flac" },
  rumpf_kit_z01_h2: { kick: "beats_06-38.flac", snare: "beats_01-21.flac", hat: "beats_09-10.flac", openHat: "beats_08-31.flac" },
  ElectricEmpireKit: { kick: "EE_Kick_Hard_1.flac", snare: "EE_Snare_1.flac", hat: "EE_Hat_Cl_Bs.flac", openHat: "EE_Hat_Op_Dirty.flac" },
};

const SOUNDFONTS: Record<string, string> = {
  FluidR3_GM: "/usr/share/sounds/sf2/FluidR3_GM.sf2",
  "default-GM": "/usr/share/sounds/sf2/default-GM.sf2",
};
const GM_NOTE: Record<Sound, number> = { kick: 36, snare: 38, hat: 42, openHat: 46 };
/** Soundfont velocities are rendered on this ladder; hits take the nearest step. */
const GM_VELOCITIES = [16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120, 127];

export const KIT_NAMES = [...Object.keys(HYDROGEN_KITS), ...Object.keys(SOUNDFONTS)];

/** A one-shot and the index of its acoustic onset. */
interface OneShot {
  x: Float32Array;
  onset: number;
}

export interface CorpusHit {
  timeSec: number;
  lane: Lane;
  velocity: number;
}

export interface CorpusItem {
  kit: string;
  name: string;
  bpm: number;
  clip: AudioClip;
  truth: CorpusHit[];
}

function readF32(path: string): Float32Array {
  const bytes = readFileSync(path);
  return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
}

function cacheKey(key: string): string {
  return join(CACHE, `${key.replace(/[^A-Za-z0-9_.-]/g, "_")}.f32`);
}

/** Mono 44.1 kHz float samples of an audio file through sox, cached. */
function decode(path: string, key: string): Float32Array {
  mkdirSync(CACHE, { recursive: true });
  const raw = cacheKey(key);
  if (!existsSync(raw)) execFileSync("sox", [path, "-c", "1", "-r", String(RATE), "-t", "raw", "-e", "floating-point", "-b", "32", raw]);
  return readF32(raw);
}

function measured(x: Float32Array): OneShot {
  let peak = 0;
  for (const v of x) peak = Math.max(peak, Math.abs(v));
  let i = 0;
  while (i < x.length && Math.abs(x[i]) < 0.02 * peak) i++;
  const from = Math.max(0, i - 256);
  return { x: x.subarray(from, Math.min(x.length, from + 2 * RATE)), onset: i - from };
}

function vlq(n: number): number[] {
  const out = [n & 0x7f];
  for (n >>= 7; n > 0; n >>= 7) out.unshift((n & 0x7f) | 0x80);
  return out;
}

/** One GM drum note at every ladder velocity, 2 s apart (480 ticks per beat at 120 BPM: 1 tick ≈ 1.04 ms). */
function ladderMidi(note: number): Uint8Array {
  const track: number[] = [];
  for (const v of GM_VELOCITIES) track.push(0x00, 0x99, note, v, ...vlq(1920), 0x89, note, 0);
  track.push(0x00, 0xff, 0x2f, 0x00);
  const len = track.length;
  return Uint8Array.from([
    0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
    0x4d, 0x54, 0x72, 0x6b, (len >>> 24) & 255, (len >>> 16) & 255, (len >>> 8) & 255, len & 255, ...track,
  ]);
}

function gmLadder(font: string, sound: Sound): Map<number, OneShot> {
  mkdirSync(CACHE, { recursive: true });
  const key = `${font}-${GM_NOTE[sound]}`;
  const wav = join(CACHE, `${key}.wav`);
  if (!existsSync(wav)) {
    const mid = join(CACHE, `${key}.mid`);
    writeFileSync(mid, ladderMidi(GM_NOTE[sound]));
    execFileSync("fluidsynth", ["-ni", "-q", "-R", "0", "-C", "0", "-g", "0.8", "-r", String(RATE), "-F", wav, SOUNDFONTS[font], mid], { stdio: "ignore" });
  }
  const all = decode(wav, key);
  const out = new Map<number, OneShot>();
  GM_VELOCITIES.forEach((v, i) => {
    // Each note sounds within its 2 s slot (the player starts notes on 64-sample blocks).
    const slot = all.subarray(Math.round(i * 2 * RATE), Math.round((i + 1) * 2 * RATE) - 2048);
    out.set(v, measured(slot));
  });
  return out;
}

interface KitSounds {
  name: string;
  /** The one-shot for a sound at a velocity, and the gain to mix it at. */
  shot(sound: Sound, velocity: number): { shot: OneShot; gain: number };
}

function loadKit(name: string): KitSounds {
  const files = HYDROGEN_KITS[name];
  if (files) {
    const shots = new Map<Sound, OneShot>();
    for (const s of Object.keys(files) as Sound[]) shots.set(s, measured(decode(join(HYDROGEN, name, files[s]), `${name}-${files[s]}`)));
    // One recorded layer per sound: velocity scales the level, as a drum machine would.
    return { name, shot: (s, v) => ({ shot: shots.get(s)!, gain: 0.8 * (v / 127) ** 1.67 }) };
  }
  const ladders = new Map<Sound, Map<number, OneShot>>();
  for (const s of Object.keys(GM_NOTE) as Sound[]) ladders.set(s, gmLadder(name, s));
  return {
    name,
    shot: (s, v) => {
      const step = GM_VELOCITIES.reduce((a, b) => (Math.abs(b - v) < Math.abs(a - v) ? b : a));
      return { shot: ladders.get(s)!.get(step)!, gain: 1 };
    },
  };
}

interface PlannedHit {
  timeSec: number;
  sound: Sound;
  velocity: number;
}

type Feel = "straight8" | "funk16" | "swing" | "triplet";

/** Hits of one bar of a feel: step times in beats, seeded variation of velocities. */
function barHits(feel: Feel, bar: number, rnd: () => number): { beat: number; sound: Sound; velocity: number }[] {
  const out: { beat: number; sound: Sound; velocity: number }[] = [];
  const vel = (base: number, spread: number) => Math.max(1, Math.min(127, Math.round(base + (rnd() * 2 - 1) * spread)));
  const ghost = () => vel(32, 12);
  const swingDelay = feel === "swing" ? 1 / 3 - 0.25 : 0;
  if (feel === "triplet") {
    for (let i = 0; i < 12; i++) {
      const beat = i / 3;
      out.push({ beat, sound: i === 11 && bar % 2 === 1 ? "openHat" : "hat", velocity: i % 3 === 0 ? vel(105, 10) : vel(60, 14) });
      if (i === 0 || i === 5 || (i === 8 && bar % 2 === 0)) out.push({ beat, sound: "kick", velocity: vel(112, 10) });
      if (i === 3 || i === 9) out.push({ beat, sound: "snare", velocity: vel(115, 8) });
      if ((i === 4 || i === 7 || i === 10) && rnd() < 0.6) out.push({ beat, sound: "snare", velocity: ghost() });
    }
    return out;
  }
  const steps = feel === "straight8" ? 8 : 16;
  for (let i = 0; i < steps; i++) {
    const sixteenth = feel === "straight8" ? 2 * i : i;
    let beat = sixteenth / 4;
    if (feel === "swing" && sixteenth % 2 === 1) beat += swingDelay;
    const accent = sixteenth % 4 === 0;
    const hatSound: Sound = sixteenth === 14 && bar % 2 === 1 ? "openHat" : "hat";
    if (feel !== "swing" || sixteenth % 2 === 0 || rnd() < 0.7) out.push({ beat, sound: hatSound, velocity: accent ? vel(108, 12) : vel(62, 18) });
    const kickSteps = feel === "straight8" ? [0, 8, 10] : [0, 3, 6, 10, 13];
    if (kickSteps.includes(sixteenth) && (sixteenth === 0 || rnd() < 0.85)) out.push({ beat, sound: "kick", velocity: vel(110, 12) });
    if (sixteenth === 4 || sixteenth === 12) out.push({ beat, sound: "snare", velocity: vel(116, 8) });
    else if ([7, 9, 15, 2].includes(sixteenth) && rnd() < (feel === "straight8" ? 0.3 : 0.6)) out.push({ beat, sound: "snare", velocity: ghost() });
  }
  return out;
}

interface LoopPlan {
  name: string;
  feel: Feel;
  bpm: number;
  bars: number;
  /** Seconds of a capture that starts mid-loop (loops repeat to fill it); 0 for an exact loop. */
  captureSec: number;
  jitterMs: number;
}

function plans(kitIndex: number): LoopPlan[] {
  const rnd = seededRandom(1000 + kitIndex);
  const bpm = (lo: number, hi: number) => Math.round(lo + rnd() * (hi - lo));
  return [
    { name: "straight 8ths", feel: "straight8", bpm: bpm(70, 110), bars: 4, captureSec: 0, jitterMs: 0 },
    { name: "funk 16ths", feel: "funk16", bpm: bpm(88, 112), bars: 2, captureSec: 0, jitterMs: 4 },
    { name: "swing", feel: "swing", bpm: bpm(110, 150), bars: 8, captureSec: 0, jitterMs: 5 },
    { name: "triplet feel", feel: "triplet", bpm: bpm(70, 95), bars: 1, captureSec: 0, jitterMs: 3 },
    { name: "fast 8ths", feel: "straight8", bpm: bpm(150, 175), bars: 8, captureSec: 0, jitterMs: 2 },
    { name: "capture 16ths", feel: "funk16", bpm: bpm(90, 130), bars: 4, captureSec: 20 + rnd() * 25, jitterMs: 4 },
  ];
}

function plannedHits(plan: LoopPlan, seed: number): { hits: PlannedHit[]; durationSec: number } {
  const rnd = seededRandom(seed);
  const beatSec = 60 / plan.bpm;
  const loopSec = plan.bars * 4 * beatSec;
  const bars: { beat: number; sound: Sound; velocity: number }[][] = [];
  for (let b = 0; b < plan.bars; b++) bars.push(barHits(plan.feel, b, rnd));
  const hits: PlannedHit[] = [];
  // One timing offset per step, so hits struck together (kick and hat) share their sample.
  const stepJitter = new Map<string, number>();
  const jitterAt = (b: number, beat: number, rep = 0) => {
    const key = `${rep}:${b}:${beat.toFixed(4)}`;
    if (!stepJitter.has(key)) stepJitter.set(key, ((rnd() * 2 - 1) * plan.jitterMs) / 1000);
    return stepJitter.get(key)!;
  };
  if (plan.captureSec === 0) {
    const lead = 0.05;
    bars.forEach((bar, b) => {
      for (const h of bar) hits.push({ timeSec: lead + Math.max(0, (b * 4 + h.beat) * beatSec + (h.beat === 0 && b === 0 ? 0 : jitterAt(b, h.beat))), sound: h.sound, velocity: h.velocity });
    });
    return { hits, durationSec: lead + loopSec + 0.5 };
  }
  const startSec = (0.3 + 0.4 * rnd()) * loopSec;
  for (let rep = 0; rep * loopSec < startSec + plan.captureSec + loopSec; rep++) {
    bars.forEach((bar, b) => {
      for (const h of bar) {
        const t = rep * loopSec + (b * 4 + h.beat) * beatSec + jitterAt(b, h.beat, rep) - startSec;
        if (t >= 0.005 && t < plan.captureSec - 0.3) hits.push({ timeSec: t, sound: h.sound, velocity: h.velocity });
      }
    });
  }
  return { hits, durationSec: plan.captureSec };
}

/** Stereo places: kick centre, snare a little left, hats right; each hit keeps its exact sample. */
const PAN: Record<Sound, number> = { kick: 0, snare: -0.25, hat: 0.4, openHat: 0.4 };

function mix(kit: KitSounds, hits: readonly PlannedHit[], durationSec: number, seed: number): { clip: AudioClip; truth: CorpusHit[] } {
  const n = Math.round(durationSec * RATE);
  const left = new Float32Array(n);
  const right = new Float32Array(n);
  const rnd = seededRandom(seed);
  // A quiet room-noise floor (−70 dB) so silence is never exact.
  for (let i = 0; i < n; i++) {
    const v = (rnd() * 2 - 1) * 3e-4;
    left[i] = v;
    right[i] = v;
  }
  const truth: CorpusHit[] = [];
  const sorted = [...hits].sort((a, b) => a.timeSec - b.timeSec);
  for (const [index, h] of sorted.entries()) {
    const at = Math.round(h.timeSec * RATE);
    const { shot, gain } = kit.shot(h.sound, h.velocity);
    const gl = gain * Math.sqrt(0.5 * (1 - PAN[h.sound])) * Math.SQRT2;
    const gr = gain * Math.sqrt(0.5 * (1 + PAN[h.sound])) * Math.SQRT2;
    const from = at - shot.onset;
    // A hi-hat closes over its own ring: an open hat is choked (10 ms fade) by the next hat.
    const next = h.sound === "openHat" ? sorted.slice(index + 1).find((o) => o.sound === "hat" || o.sound === "openHat") : undefined;
    const chokeAt = next ? Math.round(next.timeSec * RATE) : Infinity;
    const fade = Math.round(0.01 * RATE);
    for (let i = Math.max(0, -from); i < shot.x.length && from + i < n; i++) {
      const t = from + i;
      if (t >= chokeAt + fade) break;
      const g = t < chokeAt ? 1 : 1 - (t - chokeAt) / fade;
      left[t] += g * gl * shot.x[i];
      right[t] += g * gr * shot.x[i];
    }
    truth.push({ timeSec: at / RATE, lane: SOUND_LANE[h.sound], velocity: h.velocity });
  }
  truth.sort((a, b) => a.timeSec - b.timeSec);
  return { clip: makeClip(RATE, [left, right]), truth };
}

export function buildCorpus(kits: readonly string[] = KIT_NAMES): CorpusItem[] {
  const items: CorpusItem[] = [];
  kits.forEach((kitName) => {
    const kitIndex = KIT_NAMES.indexOf(kitName);
    const kit = loadKit(kitName);
    plans(kitIndex).forEach((plan, i) => {
      const seed = 7919 * (kitIndex + 1) + 31 * i;
      const { hits, durationSec } = plannedHits(plan, seed);
      const { clip, truth } = mix(kit, hits, durationSec, seed + 1);
      items.push({ kit: kitName, name: `${plan.name} ${plan.bpm}${plan.captureSec ? ` ${plan.captureSec.toFixed(0)} s` : ` ${plan.bars} bar`}`, bpm: plan.bpm, clip, truth });
    });
  });
  return items;
}

export function corpusAvailable(): boolean {
  return renderToolsAvailable() && Object.values(SOUNDFONTS).every(existsSync) && Object.keys(HYDROGEN_KITS).every((k) => existsSync(join(HYDROGEN, k)));
}
