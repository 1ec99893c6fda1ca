// One-shots of real recorded kits for the loop-finding corpus: four Hydrogen kits (Debian's
// `hydrogen-drumkits`) and the FluidR3 GM soundfont rendered hit by hit with fluidsynth.
// Every sound is decoded once to mono 44.1 kHz float and cached under the system's temp folder.

import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const RATE = 44100;
export const VOICES = ["kick", "snare", "hat", "openHat", "crash", "tomHi", "tomMid", "tomLow"] as const;
export type Voice = (typeof VOICES)[number];
export type Kit = { name: string; sounds: Record<Voice, Float32Array> };

const HYDROGEN = "/usr/share/hydrogen/data/drumkits";
const SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
const CACHE = join(tmpdir(), "tindle-loops-bench");

export const INSTALL_HINT =
  "need Debian's hydrogen-drumkits, fluidsynth, fluid-soundfont-gm and sox:\n" +
  "  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends hydrogen-drumkits fluidsynth fluid-soundfont-gm sox";

const HYDROGEN_KITS: Record<string, Record<Voice, string>> = {
  "Millo-Drums_v.1": {
    kick: "bd1.flac", snare: "snare1.flac", hat: "closehihat3.flac", openHat: "openhat2.flac",
    crash: "cra_Rock_a.flac", tomHi: "tom1_1.flac", tomMid: "tom1_a.flac", tomLow: "tom2_1.flac",
  },
  VariBreaks: {
    kick: "VP Kick 1.flac", snare: "VP Snare 1.flac", hat: "VP Hat 1 Cl.flac", openHat: "VP Hat 1 Op.flac",
    crash: "VP Hat 1 Op.flac", tomHi: "VP Tom Hi.flac", tomMid: "VP Tom Mid.flac", tomLow: "VP Tom Low.flac",
  },
  rumpf_kit_z01_h2: {
    kick: "beats_06-38.flac", snare: "beats_01-21.flac", hat: "beats_09-10.flac", openHat: "beats_08-31.flac",
    crash: "beats_06-43.flac", tomHi: "beats_08-19.flac", tomMid: "beats_08-18.flac", tomLow: "beats_08-17.flac",
  },
  ElectricEmpireKit: {
    kick: "EE_Kick_Hard_1.flac", snare: "EE_Snare_1.flac", hat: "EE_Hat_Cl_Bs.flac", openHat: "EE_Hat_Op_Dirty.flac",
    crash: "EE_Hat_Ring_1.flac", tomHi: "EE_Drum_1.flac", tomMid: "EE_Drum_2.flac", tomLow: "EE_Conga_1.flac",
  },
};

const GM_KEYS: Record<Voice, number> = { kick: 36, snare: 38, hat: 42, openHat: 46, crash: 49, tomHi: 50, tomMid: 47, tomLow: 43 };

export const KIT_NAMES = [...Object.keys(HYDROGEN_KITS), "FluidR3_GM"];

/** Mono 44.1 kHz float samples of an audio file, through sox, cached. */
function decode(path: string, key: string): Float32Array {
  mkdirSync(CACHE, { recursive: true });
  const raw = join(CACHE, `${key.replace(/[^A-Za-z0-9_.-]/g, "_")}.f32`);
  if (!existsSync(raw)) execFileSync("sox", [path, "-c", "1", "-r", String(RATE), "-t", "raw", "-e", "floating-point", "-b", "32", raw]);
  const bytes = readFileSync(raw);
  return trimLead(new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4).slice());
}

/** Drops the silence before the sound, so a hit placed at t sounds at t. */
function trimLead(x: Float32Array): Float32Array {
  let peak = 0;
  for (const v of x) peak = Math.max(peak, Math.abs(v));
  let i = 0;
  while (i < x.length && Math.abs(x[i]) < 0.01 * peak) i++;
  return x.subarray(Math.max(0, i - 8));
}

/** A one-note type-0 MIDI file: the GM drum key at velocity 110 for one second at 120 BPM. */
function oneNoteMidi(key: number): Uint8Array {
  const track = [0x00, 0x99, key, 110, 0x83, 0x60, 0x89, key, 0, 0x00, 0xff, 0x2f, 0x00];
  return Uint8Array.from([
    0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
    0x4d, 0x54, 0x72, 0x6b, 0, 0, 0, track.length, ...track,
  ]);
}

function gmSound(key: number): Float32Array {
  mkdirSync(CACHE, { recursive: true });
  const wav = join(CACHE, `gm-${key}.wav`);
  if (!existsSync(wav)) {
    const mid = join(CACHE, `gm-${key}.mid`);
    writeFileSync(mid, oneNoteMidi(key));
    execFileSync("fluidsynth", ["-ni", "-g", "1", "-r", String(RATE), "-F", wav, SOUNDFONT, mid], { stdio: "ignore" });
  }
  return decode(wav, `gm-${key}`);
}

export function loadKit(name: string): Kit {
  const files = HYDROGEN_KITS[name];
  const sounds = {} as Record<Voice, Float32Array>;
  for (const voice of VOICES) {
    sounds[voice] = files ? decode(join(HYDROGEN, name, files[voice]), `${name}-${files[voice]}`) : gmSound(GM_KEYS[voice]);
  }
  return { name, sounds };
}

/** Whether sox and fluidsynth, which render the kits, are on the path. */
export function renderToolsAvailable(): boolean {
  return ["sox", "fluidsynth"].every((t) => {
    try {
      execFileSync("which", [t], { stdio: "ignore" });
      return true;
    } catch {
      return false;
    }
  });
}

export function kitsAvailable(): boolean {
  return renderToolsAvailable() && existsSync(SOUNDFONT) && Object.keys(HYDROGEN_KITS).every((k) => existsSync(join(HYDROGEN, k)));
}
