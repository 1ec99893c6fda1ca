// The audition: renders what is to be heard (the loop at the audition rate, the export groove
// through the selected kit, or both), hands the native side one finished stereo loop, and
// mirrors it silently on the page's graph for the playhead and the meters. Page thread; play
// awaits the stretch and the kit, and a newer request or a stop drops an older one that is
// still waiting, so at most one loop ever plays.

import { clipDurationSec, type AudioClip } from "../../audio/clip";
import { clipToWavBase64 } from "../../audio/wav";
import type { PageMessage } from "../../bridge/messages";
import { UNITY_MIX, type MixLevels } from "../../writers/audioExport";
import type { MeterSource } from "../meter";
import { renderGroove, type KitSamples, type RenderableGroove } from "../renderGroove";
import { sameGroove } from "./sameGroove";
import { AuditionGraph, type AuditionContext, type MeterStrip } from "./graph";
import type { AuditionMode } from "./mode";
import { mixNativeLoop, type StripBuffer } from "./nativeMix";
import { bufferOffsetSec, playheadSec, startPosition } from "./position";
import { auditionRate, isIdentityRate, stretchCacheKey } from "./rate";
import { restartDelayMs, type RestartCause } from "./restarts";

export type PreviewMessage = Extract<PageMessage, { type: "previewBuffer" | "previewPlay" | "previewStop" }>;

export interface AuditionDeps {
  /** The page-side silent graph's context, created on the first play; a real AudioContext fits. */
  createContext(): AuditionContext;
  /** The clip at another tempo: native first (at most 30 s), then the page's own stretcher. */
  stretch(clip: AudioClip, rate: number): Promise<AudioClip>;
  /** The selected kit. */
  loadKit(): Promise<KitSamples>;
  send(message: PreviewMessage): void;
  /** Audio-clock seconds; defaults to the context's currentTime. */
  now?(): number;
  setTimer?(callback: () => void, delayMs: number): unknown;
  clearTimer?(handle: unknown): void;
  requestFrame?(callback: () => void): unknown;
  cancelFrame?(handle: unknown): void;
}

/** Page-side players start this far ahead on the audio clock. */
export const START_LEAD_SEC = 0.03;

type Listener = () => void;

function listeners() {
  const set = new Set<Listener>();
  return {
    add(listener: Listener): () => void {
      set.add(listener);
      return () => set.delete(listener);
    },
    notify(): void {
      for (const listener of [...set]) listener();
    },
  };
}

interface BuiltLoop {
  readonly buffers: StripBuffer[];
  readonly base64: string;
  readonly loopEndSec: number;
}

interface KeptBuild {
  readonly loopBuffer: AudioClip;
  readonly groove: RenderableGroove | undefined;
  readonly kit: KitSamples | undefined;
  readonly levels: MixLevels;
  readonly built: BuiltLoop | undefined;
}

/** Native loops kept for going back to a tempo or mode (each about 10 MB for a 16 s loop). */
const KEPT_BUILDS = 12;

export class AuditionPlayer implements MeterSource {
  private clip: AudioClip | undefined;
  private loopTempo = 0;
  private exportGroove: RenderableGroove | undefined;
  private levels: MixLevels = UNITY_MIX;
  private graph: AuditionGraph | null = null;
  private stretched = new Map<string, Promise<AudioClip>>();
  private builds = new Map<string, KeptBuild>();
  private currentMode: AuditionMode | null = null;
  private pendingMode: AuditionMode | null = null;
  private requestSeq = 0;
  private anchorSec = 0;
  private startTimeSec = 0;
  /** The rate the running playback was started at; later rate changes apply on restart. */
  private playingRate = 1;
  private markSec = 0;
  private tempo: number | null = null;
  private previousMode: AuditionMode = "loop";
  private restartTimer: unknown = undefined;
  private frame: unknown = undefined;
  private disposed = false;
  private readonly changes = listeners();
  private readonly frames = listeners();

  /** Progress 0-1 of the clip while playing, else null; listeners run once per animation frame. */
  readonly playhead: { get(): number | null; subscribe(listener: Listener): () => void } = {
    get: () => this.playheadProgress(),
    subscribe: (listener) => this.frames.add(listener),
  };

  constructor(private readonly deps: AuditionDeps) {}

  get mode(): AuditionMode | null {
    return this.currentMode;
  }
  /** The mode of the last play request; Space plays it. */
  get lastMode(): AuditionMode {
    return this.previousMode;
  }
  get startMark(): number {
    return this.markSec;
  }
  get auditionTempo(): number | null {
    return this.tempo;
  }
  get rate(): number {
    return auditionRate(this.tempo, this.loopTempo);
  }

  /** Mode, tempo and start-mark changes (not per frame). */
  subscribe(listener: Listener): () => void {
    return this.changes.add(listener);
  }

  /** A different clip stops the audition and resets the anchor, playhead and start mark to 0. */
  setClip(clip: AudioClip | undefined, loopTempo: number): void {
    if (clip !== this.clip) {
      this.stop();
      this.clip = clip;
      this.stretched = new Map();
      this.builds = new Map();
      this.anchorSec = 0;
      this.markSec = 0;
      this.changes.notify();
    }
    this.setLoopTempo(loopTempo);
  }

  setLoopTempo(bpm: number): void {
    if (bpm === this.loopTempo) return;
    this.changeRate(() => (this.loopTempo = bpm));
  }

  setAuditionTempo(bpm: number | null): void {
    if (bpm === this.tempo) return;
    this.changeRate(() => (this.tempo = bpm));
    this.changes.notify();
  }

  setExportGroove(groove: RenderableGroove | undefined): void {
    // The groove as first seen is kept while it sounds the same, so a built loop stays reusable.
    if (sameGroove(groove, this.exportGroove)) return;
    this.exportGroove = groove;
    this.scheduleRestart("exportGroove");
  }

  /** The selected or the custom kit changed. */
  kitChanged(): void {
    this.scheduleRestart("kit");
  }

  /** The page-side gains glide at once; the native loop is mixed again after a quiet spell. */
  setLevels(levels: MixLevels): void {
    this.levels = levels;
    this.graph?.glideTo(levels);
    this.scheduleRestart("mix");
  }

  /** Starts a mode, or stops it when it is the one playing; `restart` continues from the anchor. */
  async play(mode: AuditionMode, restart = false): Promise<void> {
    const clip = this.clip;
    if (!clip || this.disposed) return;
    this.previousMode = mode;
    if (!restart && mode === this.currentMode) {
      this.stop();
      return;
    }
    this.stop();
    const seq = this.requestSeq;
    this.pendingMode = mode;
    this.anchorSec = startPosition(mode, restart, this.anchorSec, this.markSec);
    this.changes.notify();
    const graph = this.ensureGraph();
    if (!graph) {
      this.pendingMode = null;
      this.changes.notify();
      return;
    }
    // Resumed inside the user's gesture, before anything is awaited.
    graph.context.resume().catch(() => {});

    const rate = this.rate;
    const loopPromise = this.stretchedClip(clip, rate);
    const groove = mode === "loop" ? undefined : this.exportGroove;
    // A kit that fails to load leaves the groove silent; the loop still plays.
    const kitPromise = groove ? this.deps.loadKit().catch((): KitSamples => ({})) : Promise.resolve(undefined);
    let loopBuffer: AudioClip;
    let kit: KitSamples | undefined;
    try {
      [loopBuffer, kit] = await Promise.all([loopPromise, kitPromise]);
    } catch {
      if (seq === this.requestSeq) {
        this.pendingMode = null;
        this.changes.notify();
      }
      return;
    }
    if (seq !== this.requestSeq || this.disposed) return;
    this.pendingMode = null;

    const built = this.builtLoop(mode, loopBuffer, groove, kit, rate);
    if (!built) {
      this.changes.notify();
      return;
    }
    const { buffers, base64, loopEndSec } = built;

    const positionSec = this.anchorSec;
    const startTimeSec = this.now() + START_LEAD_SEC;
    graph.play(buffers, startTimeSec, bufferOffsetSec(positionSec, rate, clipDurationSec(buffers[0].clip)));
    this.startTimeSec = startTimeSec;
    this.playingRate = rate;
    this.deps.send({ type: "previewBuffer", base64, loopEndSec });
    this.deps.send({ type: "previewPlay", offsetSec: bufferOffsetSec(positionSec, rate, loopEndSec) });
    this.currentMode = mode;
    this.changes.notify();
    this.startFrames();
  }

  /**
   * The strips and the encoded native loop for these inputs. Builds are kept per mode and rate
   * (twelve at most) while the groove, kit and levels stay the same, so going back to a tempo
   * used before, or a restart, sends at once.
   */
  private builtLoop(mode: AuditionMode, loopBuffer: AudioClip, groove: RenderableGroove | undefined, kit: KitSamples | undefined, rate: number): BuiltLoop | undefined {
    const levels = { ...this.levels };
    const key = `${mode}|${stretchCacheKey(rate)}`;
    const kept = this.builds.get(key);
    if (kept && kept.loopBuffer === loopBuffer && kept.groove === groove && kept.kit === kit &&
        kept.levels.loop === levels.loop && kept.levels.midi === levels.midi && kept.levels.master === levels.master) {
      return kept.built;
    }
    const buffers: StripBuffer[] = [];
    if (mode !== "groove") buffers.push({ clip: loopBuffer, strip: "loop" });
    if (groove && kit) buffers.push({ clip: renderGroove(groove, loopBuffer, kit, 1 / rate), strip: "midi" });
    const nativeLoop = mixNativeLoop(buffers, levels);
    const built = nativeLoop ? { buffers, base64: clipToWavBase64(nativeLoop), loopEndSec: clipDurationSec(nativeLoop) } : undefined;
    this.builds.delete(key);
    this.builds.set(key, { loopBuffer, groove, kit, levels, built });
    if (this.builds.size > KEPT_BUILDS) this.builds.delete(this.builds.keys().next().value!);
    return built;
  }

  /** Ends playback, remembering the position; also drops a play request still waiting. */
  stop(): void {
    this.requestSeq++;
    this.cancelRestart();
    const wasPending = this.pendingMode !== null;
    this.pendingMode = null;
    const graph = this.graph;
    if (!graph || !graph.playing || !this.clip) {
      if (wasPending) this.changes.notify();
      return;
    }
    this.anchorSec = this.positionSec();
    graph.stop();
    this.deps.send({ type: "previewStop" });
    this.stopFrames();
    this.currentMode = null;
    this.changes.notify();
  }

  /** Space: stops what plays (or waits to play); otherwise plays the last mode. */
  toggleLast(): void {
    if (this.currentMode !== null || this.pendingMode !== null) this.stop();
    else void this.play(this.previousMode);
  }

  /** Sets the start mark and the anchor; a running audition restarts there in its mode. */
  setStartMark(sec: number): void {
    const playing = this.currentMode;
    if (playing) this.stop();
    this.markSec = sec;
    this.anchorSec = sec;
    this.changes.notify();
    if (playing) void this.play(playing, true);
  }

  /** The view went away: everything stops and the context closes. */
  dispose(): void {
    this.stop();
    this.disposed = true;
    const graph = this.graph;
    this.graph = null;
    graph?.close().catch(() => {});
  }

  /** RMS of a mixer strip's latest window, or null while nothing plays. */
  rms(strip: MeterStrip): number | null {
    return this.graph && this.running() ? this.graph.rms(strip) : null;
  }

  running(): boolean {
    return this.currentMode !== null;
  }

  private now(): number {
    return this.deps.now ? this.deps.now() : (this.graph?.context.currentTime ?? 0);
  }

  private positionSec(): number {
    const duration = this.clip ? clipDurationSec(this.clip) : 0;
    return playheadSec(this.anchorSec, this.startTimeSec, this.now(), this.playingRate, duration);
  }

  private playheadProgress(): number | null {
    if (this.currentMode === null || !this.clip) return null;
    const duration = clipDurationSec(this.clip);
    return duration > 0 ? this.positionSec() / duration : 0;
  }

  /** The page graph, created on first use; null where the platform has no audio context. */
  private ensureGraph(): AuditionGraph | null {
    if (!this.graph) {
      try {
        this.graph = new AuditionGraph(this.deps.createContext(), this.levels);
      } catch {
        return null;
      }
    }
    return this.graph;
  }

  /** The clip at `rate`, stretched once per rate (the promise is cached, so concurrent asks share it). */
  private stretchedClip(clip: AudioClip, rate: number): Promise<AudioClip> {
    if (isIdentityRate(rate)) return Promise.resolve(clip);
    const key = stretchCacheKey(rate);
    const cache = this.stretched;
    let entry = cache.get(key);
    if (!entry) {
      entry = this.deps.stretch(clip, rate);
      cache.set(key, entry);
      entry.catch(() => cache.delete(key));
    }
    return entry;
  }

  /** A rate change restarts after a quiet spell; when stopped the new rate is simply taken. */
  private changeRate(apply: () => void): void {
    const before = this.rate;
    apply();
    if (this.rate !== before) this.scheduleRestart("rate");
  }

  private scheduleRestart(cause: RestartCause): void {
    const mode = this.currentMode ?? this.pendingMode;
    const delayMs = restartDelayMs(cause, mode);
    if (delayMs === null || mode === null) return;
    this.cancelRestart();
    const setTimer = this.deps.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
    this.restartTimer = setTimer(() => {
      this.restartTimer = undefined;
      const current = this.currentMode ?? this.pendingMode;
      if (!current) return;
      this.stop();
      void this.play(current, true);
    }, delayMs);
  }

  private cancelRestart(): void {
    if (this.restartTimer === undefined) return;
    const clearTimer = this.deps.clearTimer ?? ((handle) => clearTimeout(handle as ReturnType<typeof setTimeout>));
    clearTimer(this.restartTimer);
    this.restartTimer = undefined;
  }

  private startFrames(): void {
    this.stopFrames();
    const request = this.deps.requestFrame ?? ((callback) => requestAnimationFrame(callback));
    const tick = () => {
      if (this.currentMode === null) return;
      this.frames.notify();
      this.frame = request(tick);
    };
    this.frame = request(tick);
  }

  private stopFrames(): void {
    if (this.frame !== undefined) {
      const cancel = this.deps.cancelFrame ?? ((handle) => cancelAnimationFrame(handle as number));
      cancel(this.frame);
      this.frame = undefined;
    }
    // Listeners hide the playhead.
    this.frames.notify();
  }
}
