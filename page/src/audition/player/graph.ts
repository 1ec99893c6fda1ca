// The page-side audition graph, the only Web Audio code of the audition. It plays the same
// buffers as the native side, silently: loop players → loop gain, groove players → MIDI gain,
// each → its analyser → master gain → master analyser, and nothing reaches an output. It
// exists for the playhead clock and the mixer's meters. Page thread.

import type { AudioClip } from "../../audio/clip";
import type { MixLevels } from "../../writers/audioExport";
import type { AuditionStrip } from "./mode";
import type { StripBuffer } from "./nativeMix";

// The subset of Web Audio the graph uses; a real AudioContext fits it, and tests fake it.
export interface ParamLike {
  value: number;
  setTargetAtTime(target: number, startTime: number, timeConstant: number): unknown;
}
export interface NodeLike {
  connect(destination: NodeLike): unknown;
  disconnect(): void;
}
export interface GainLike extends NodeLike {
  readonly gain: ParamLike;
}
export interface AnalyserLike extends NodeLike {
  fftSize: number;
  getFloatTimeDomainData(array: Float32Array): void;
}
export interface BufferLike {
  copyToChannel(source: Float32Array, channel: number): void;
}
export interface BufferSourceLike extends NodeLike {
  buffer: BufferLike | null;
  loop: boolean;
  start(when: number, offset: number): void;
  stop(): void;
}
export interface AuditionContext {
  readonly currentTime: number;
  createGain(): GainLike;
  createAnalyser(): AnalyserLike;
  createBufferSource(): BufferSourceLike;
  createBuffer(channels: number, length: number, sampleRate: number): BufferLike;
  resume(): Promise<void>;
  close(): Promise<void>;
}

export type MeterStrip = AuditionStrip | "master";

export const ANALYSER_WINDOW = 1024;
/** Gains glide to a new level with this time constant, starting this far ahead. */
export const GAIN_GLIDE_SEC = 0.02;
export const GAIN_GLIDE_LEAD_SEC = 0.01;

export class AuditionGraph {
  private readonly gains: Record<MeterStrip, GainLike>;
  private readonly analysers: Record<MeterStrip, AnalyserLike>;
  private readonly window = new Float32Array(ANALYSER_WINDOW);
  private readonly buffers = new WeakMap<AudioClip, BufferLike>();
  private players: BufferSourceLike[] = [];

  constructor(
    readonly context: AuditionContext,
    levels: MixLevels,
  ) {
    const strip = (level: number) => {
      const gain = context.createGain();
      gain.gain.value = level;
      const analyser = context.createAnalyser();
      analyser.fftSize = ANALYSER_WINDOW;
      gain.connect(analyser);
      return { gain, analyser };
    };
    const loop = strip(levels.loop);
    const midi = strip(levels.midi);
    const master = strip(levels.master);
    loop.analyser.connect(master.gain);
    midi.analyser.connect(master.gain);
    this.gains = { loop: loop.gain, midi: midi.gain, master: master.gain };
    this.analysers = { loop: loop.analyser, midi: midi.analyser, master: master.analyser };
  }

  /** Starts one looping player per buffer at `whenSec` on the audio clock, `offsetSec` into it. */
  play(buffers: readonly StripBuffer[], whenSec: number, offsetSec: number): void {
    this.stop();
    for (const { clip, strip } of buffers) {
      const player = this.context.createBufferSource();
      player.buffer = this.bufferOf(clip);
      player.loop = true;
      player.connect(this.gains[strip]);
      player.start(whenSec, offsetSec);
      this.players.push(player);
    }
  }

  stop(): void {
    for (const player of this.players) {
      player.stop();
      player.disconnect();
    }
    this.players = [];
  }

  get playing(): boolean {
    return this.players.length > 0;
  }

  glideTo(levels: MixLevels): void {
    const at = this.context.currentTime + GAIN_GLIDE_LEAD_SEC;
    this.gains.loop.gain.setTargetAtTime(levels.loop, at, GAIN_GLIDE_SEC);
    this.gains.midi.gain.setTargetAtTime(levels.midi, at, GAIN_GLIDE_SEC);
    this.gains.master.gain.setTargetAtTime(levels.master, at, GAIN_GLIDE_SEC);
  }

  /** RMS of the strip analyser's latest window. */
  rms(strip: MeterStrip): number {
    const samples = this.window;
    this.analysers[strip].getFloatTimeDomainData(samples);
    let sum = 0;
    for (let i = 0; i < samples.length; i++) sum += samples[i] * samples[i];
    return Math.sqrt(sum / samples.length);
  }

  close(): Promise<void> {
    this.stop();
    return this.context.close();
  }

  private bufferOf(clip: AudioClip): BufferLike {
    let buffer = this.buffers.get(clip);
    if (!buffer) {
      buffer = this.context.createBuffer(Math.max(1, clip.channels.length), Math.max(1, clip.length), clip.sampleRate);
      clip.channels.forEach((channel, ch) => buffer!.copyToChannel(channel, ch));
      this.buffers.set(clip, buffer);
    }
    return buffer;
  }
}

/** The browser's own context; the player creates it on the first play. */
export function createWebAudioContext(): AuditionContext {
  return new AudioContext();
}
