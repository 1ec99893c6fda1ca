// Drum takes as a track would play them into Tindle's inputs: a General-MIDI pattern rendered
// through fluidsynth (the accuracy benchmark's renders), its first bars looped and started
// part-way into the loop, written as a 16-bit stereo WAV for tindle-jack-io to play.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeClip } from "../../page/src/audio/clip.ts";
import { clipToWav } from "../../page/src/audio/wav.ts";
import { renderPatterns, type RenderedPattern } from "../../bench/accuracyPatterns.ts";

export interface DrumTakeSpec {
  /** A pattern of the accuracy benchmark, by name ("funk 16ths ghosts 100"). */
  pattern: string;
  /** How many of its bars make the loop. */
  loopBars: number;
  /** Where in the loop the take starts, in bars. */
  startBar: number;
  /** Length of the take, in loops. */
  loops: number;
}

export interface DrumTake {
  path: string;
  bpm: number;
  loopSec: number;
  seconds: number;
}

let renders: RenderedPattern[] | undefined;

/** Renders (once per process, under dir) and writes the take to dir/name.wav. */
export function writeDrumTake(dir: string, name: string, plan: DrumTakeSpec): DrumTake {
  renders ??= renderPatterns(join(dir, "patterns")).rendered;
  const rendered = renders.find((r) => r.pattern.name === plan.pattern);
  if (!rendered) throw new Error(`no drum pattern "${plan.pattern}"`);
  const { clip, bpm } = rendered;
  const barFrames = Math.round(((4 * 60) / bpm) * clip.sampleRate);
  const loopFrames = plan.loopBars * barFrames;
  const offset = Math.round(plan.startBar * barFrames);
  const frames = Math.round(plan.loops * loopFrames);
  const channels = clip.channels.map((loop) => Float32Array.from({ length: frames }, (_, i) => loop[(offset + i) % loopFrames]));
  const path = join(dir, `${name}.wav`);
  writeFileSync(path, clipToWav(makeClip(clip.sampleRate, channels)));
  return { path, bpm, loopSec: loopFrames / clip.sampleRate, seconds: frames / clip.sampleRate };
}
