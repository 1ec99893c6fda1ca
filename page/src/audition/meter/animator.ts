// One animation loop for all three meter strips: it steps the ballistics with the frame times
// and hands each frame to `draw`, which writes attributes (never a view re-render). The loop
// runs while an audition runs or any needle still moves, and is woken again from outside.

import { drawnNeedle, lampOpacity, NEEDLE_AT_REST, PEAK_LAMP_OFF_OPACITY, atRest, peakLit, stepStrip, type StripBallistics } from "./ballistics";
import { MIXER_STRIPS, type MixerStrip } from "./fader";
import { targetPosition } from "./scale";

export interface MeterSource {
  /** RMS of the strip's last 1024-sample window, or null when silent/not running. */
  rms(strip: MixerStrip): number | null;
  running(): boolean;
  /** Optional change notification (the audition player's); lets a stopped loop start at once. */
  subscribe?(listener: () => void): () => void;
}

export interface FrameScheduler {
  request(callback: (timeMs: number) => void): number;
  cancel(handle: number): void;
}

/** What one strip shows on a frame. */
export interface StripFrame {
  /** Drawn needle position, −0.02 to 1.06. */
  readonly needle: number;
  readonly lampOpacity: number;
  readonly peakOpacity: number;
}

export type StripStates = Readonly<Record<MixerStrip, StripBallistics>>;

export const STRIPS_AT_REST: StripStates = Object.freeze({ loop: NEEDLE_AT_REST, midi: NEEDLE_AT_REST, master: NEEDLE_AT_REST });

/** The loop keeps going while an audition runs or any strip has something left to draw. */
export function keepAnimating(running: boolean, states: StripStates): boolean {
  return running || MIXER_STRIPS.some(({ strip }) => !atRest(states[strip]));
}

export function stripFrame(state: StripBallistics): StripFrame {
  return {
    needle: drawnNeedle(state.needle),
    lampOpacity: lampOpacity(state.needle),
    peakOpacity: peakLit(state) ? 1 : PEAK_LAMP_OFF_OPACITY,
  };
}

/** Advances every strip by one frame; silent strips (or no audition) head for rest. */
export function stepStrips(states: StripStates, source: MeterSource, dtSec: number): StripStates {
  const running = source.running();
  const next = (strip: MixerStrip) => stepStrip(states[strip], targetPosition(running ? source.rms(strip) : null), dtSec);
  return { loop: next("loop"), midi: next("midi"), master: next("master") };
}

export class MeterAnimator {
  private states: StripStates = STRIPS_AT_REST;
  private handle: number | undefined;
  private lastTimeMs: number | undefined;
  private disposed = false;

  constructor(
    private readonly source: MeterSource,
    private readonly scheduler: FrameScheduler,
    private readonly draw: (strip: MixerStrip, frame: StripFrame) => void,
  ) {}

  get animating(): boolean {
    return this.handle !== undefined;
  }

  /** Starts the loop when it is idle and there is something to show. */
  wake(): void {
    if (this.disposed || this.handle !== undefined || !keepAnimating(this.source.running(), this.states)) return;
    this.lastTimeMs = undefined;
    this.handle = this.scheduler.request(this.frame);
  }

  dispose(): void {
    this.disposed = true;
    if (this.handle !== undefined) this.scheduler.cancel(this.handle);
    this.handle = undefined;
  }

  private readonly frame = (timeMs: number): void => {
    this.handle = undefined;
    if (this.disposed) return;
    const dtSec = this.lastTimeMs === undefined ? 0 : Math.max(0, (timeMs - this.lastTimeMs) / 1000);
    this.lastTimeMs = timeMs;
    this.states = stepStrips(this.states, this.source, dtSec);
    const more = keepAnimating(this.source.running(), this.states);
    // Settled: snap to exact rest so the last frame drawn is the resting face.
    if (!more) this.states = STRIPS_AT_REST;
    for (const { strip } of MIXER_STRIPS) this.draw(strip, stripFrame(this.states[strip]));
    if (more) this.handle = this.scheduler.request(this.frame);
  };
}
