// Test doubles for the audition player: a manual clock driving timers, frames and the audio
// clock, a Web Audio stand-in that records what plays, and a recording send.

import { makeClip, type AudioClip } from "../../audio/clip";
import { wavBase64ToClip } from "../../audio/wav";
import type { KitSamples } from "../renderGroove";
import type { AuditionDeps, PreviewMessage } from "./AuditionPlayer";
import type { AnalyserLike, AuditionContext, BufferLike, BufferSourceLike, GainLike, NodeLike, ParamLike } from "./graph";

export interface FakeSource extends BufferSourceLike {
  destination: NodeLike | null;
  started: { when: number; offset: number } | null;
  stopped: boolean;
}

export interface FakeParam extends ParamLike {
  targets: { target: number; startTime: number; timeConstant: number }[];
}

export class FakeContext implements AuditionContext {
  readonly sources: FakeSource[] = [];
  readonly gains: (GainLike & { gain: FakeParam })[] = [];
  closed = false;
  resumed = 0;
  /** What every analyser reports as its latest window. */
  analyserLevel = 0.5;

  constructor(private readonly clock: FakeClock) {}

  get currentTime(): number {
    return this.clock.ms / 1000;
  }
  createGain() {
    const param: FakeParam = {
      value: 1,
      targets: [],
      setTargetAtTime(target, startTime, timeConstant) {
        param.targets.push({ target, startTime, timeConstant });
      },
    };
    const gain = { ...node(), gain: param };
    this.gains.push(gain);
    return gain;
  }
  createAnalyser(): AnalyserLike {
    const context = this;
    return { ...node(), fftSize: 2048, getFloatTimeDomainData: (array) => array.fill(context.analyserLevel) };
  }
  createBufferSource(): FakeSource {
    const source: FakeSource = {
      buffer: null,
      loop: false,
      destination: null,
      started: null,
      stopped: false,
      connect(destination) {
        source.destination = destination;
      },
      disconnect() {},
      start(when, offset) {
        source.started = { when, offset };
      },
      stop() {
        source.stopped = true;
      },
    };
    this.sources.push(source);
    return source;
  }
  createBuffer(): BufferLike {
    return { copyToChannel() {} };
  }
  async resume() {
    this.resumed++;
  }
  async close() {
    this.closed = true;
  }
  /** Players started and not stopped. */
  active(): FakeSource[] {
    return this.sources.filter((s) => s.started && !s.stopped);
  }
}

function node(): NodeLike {
  return { connect() {}, disconnect() {} };
}

export class FakeClock {
  ms = 0;
  private timers: { at: number; callback: () => void; id: number }[] = [];
  private nextId = 1;
  frameCallbacks: (() => void)[] = [];

  setTimer = (callback: () => void, delayMs: number): unknown => {
    const id = this.nextId++;
    this.timers.push({ at: this.ms + delayMs, callback, id });
    return id;
  };
  clearTimer = (handle: unknown): void => {
    this.timers = this.timers.filter((t) => t.id !== handle);
  };
  requestFrame = (callback: () => void): unknown => {
    this.frameCallbacks.push(callback);
    return callback;
  };
  cancelFrame = (handle: unknown): void => {
    this.frameCallbacks = this.frameCallbacks.filter((c) => c !== handle);
  };
  runFrame(): void {
    const due = this.frameCallbacks;
    this.frameCallbacks = [];
    due.forEach((c) => c());
  }
  /** Moves time on, running due timers in order. */
  advance(ms: number): void {
    const end = this.ms + ms;
    for (;;) {
      const next = this.timers.filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0];
      if (!next) break;
      this.ms = next.at;
      this.timers = this.timers.filter((t) => t !== next);
      next.callback();
    }
    this.ms = end;
  }
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

/** A clip holding `value` on every sample. */
export function constantClip(seconds: number, value: number, sampleRate = 8000, channels = 2): AudioClip {
  const length = Math.round(seconds * sampleRate);
  return makeClip(sampleRate, Array.from({ length: channels }, () => new Float32Array(length).fill(value)));
}

/** Stretches by length only: the content stays a constant. */
export function fakeStretch(clip: AudioClip, rate: number): AudioClip {
  const length = Math.max(1, Math.round(clip.length / rate));
  return makeClip(clip.sampleRate, clip.channels.map((c) => new Float32Array(length).fill(c[0] ?? 0)));
}

export function fakeDeps(clock: FakeClock) {
  const sent: PreviewMessage[] = [];
  const waiters: { type: PreviewMessage["type"]; resolve: (m: PreviewMessage) => void }[] = [];
  const contexts: FakeContext[] = [];
  const stretchCalls: number[] = [];
  let kit: KitSamples = { low: constantClip(0.01, 1, 8000, 1) };
  const deps: AuditionDeps & {
    stretchImpl: (clip: AudioClip, rate: number) => Promise<AudioClip>;
    kitImpl: () => Promise<KitSamples>;
  } = {
    createContext: () => {
      const context = new FakeContext(clock);
      contexts.push(context);
      return context;
    },
    stretchImpl: async (clip, rate) => fakeStretch(clip, rate),
    kitImpl: async () => kit,
    stretch: (clip, rate) => {
      stretchCalls.push(rate);
      return deps.stretchImpl(clip, rate);
    },
    loadKit: () => deps.kitImpl(),
    send: (message) => {
      sent.push(message);
      for (const waiter of waiters.splice(0)) {
        if (waiter.type === message.type) waiter.resolve(message);
        else waiters.push(waiter);
      }
    },
    setTimer: clock.setTimer,
    clearTimer: clock.clearTimer,
    requestFrame: clock.requestFrame,
    cancelFrame: clock.cancelFrame,
  };
  return {
    deps,
    sent,
    stretchCalls,
    context: () => contexts[contexts.length - 1],
    contexts,
    setKit: (k: KitSamples) => (kit = k),
    /** Resolves at the next message of this type. */
    nextSend: (type: PreviewMessage["type"]) => new Promise<PreviewMessage>((resolve) => waiters.push({ type, resolve })),
    /** The types of the messages sent so far, then forgets them. */
    takeTypes: () => sent.splice(0).map((m) => m.type),
    lastPlay: () => [...sent].reverse().find((m) => m.type === "previewPlay") as Extract<PreviewMessage, { type: "previewPlay" }> | undefined,
    lastBuffer: () => {
      const message = [...sent].reverse().find((m) => m.type === "previewBuffer") as Extract<PreviewMessage, { type: "previewBuffer" }> | undefined;
      return message ? { loopEndSec: message.loopEndSec, clip: wavBase64ToClip(message.base64)! } : undefined;
    },
  };
}
