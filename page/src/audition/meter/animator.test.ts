import { describe, expect, it } from "vitest";
import { NEEDLE_AT_REST } from "./ballistics";
import { keepAnimating, MeterAnimator, STRIPS_AT_REST, type FrameScheduler, type MeterSource, type StripFrame } from "./animator";
import type { MixerStrip } from "./fader";

/** Frames run only when the test says so, at the times it gives. */
function manualFrames(): FrameScheduler & { pending: number; run(timeMs: number): void } {
  let next = 1;
  const callbacks = new Map<number, (t: number) => void>();
  return {
    request(cb) {
      callbacks.set(next, cb);
      return next++;
    },
    cancel(handle) {
      callbacks.delete(handle);
    },
    get pending() {
      return callbacks.size;
    },
    run(timeMs) {
      const due = [...callbacks.values()];
      callbacks.clear();
      for (const cb of due) cb(timeMs);
    },
  };
}

function fakeSource(): MeterSource & { playing: boolean; level: Partial<Record<MixerStrip, number>> } {
  return {
    playing: false,
    level: {},
    running() {
      return this.playing;
    },
    rms(strip) {
      return this.playing ? (this.level[strip] ?? null) : null;
    },
  };
}

function setUp() {
  const frames = manualFrames();
  const source = fakeSource();
  const drawn: { strip: MixerStrip; frame: StripFrame }[] = [];
  const animator = new MeterAnimator(source, frames, (strip, frame) => drawn.push({ strip, frame }));
  let time = 0;
  const runFrames = (count: number) => {
    for (let i = 0; i < count && frames.pending > 0; i++) frames.run((time += 1000 / 60));
  };
  return { frames, source, drawn, animator, runFrames };
}

describe("keepAnimating", () => {
  it.each([
    ["an audition runs", true, STRIPS_AT_REST, true],
    ["nothing runs and every needle rests", false, STRIPS_AT_REST, false],
    ["nothing runs but the MIDI needle still falls", false, { ...STRIPS_AT_REST, midi: { ...NEEDLE_AT_REST, needle: 0.3, velocity: -2 } }, true],
    ["nothing runs but the master peak lamp still holds", false, { ...STRIPS_AT_REST, master: { ...NEEDLE_AT_REST, sinceOverSec: 0.05 } }, true],
  ])("%s → %s", (_name, running, states, keep) => {
    expect(keepAnimating(running, states)).toBe(keep);
  });
});

describe("MeterAnimator", () => {
  it("stays idle while nothing runs and nothing moves", () => {
    const { frames, animator } = setUp();
    animator.wake();
    expect(frames.pending).toBe(0);
    expect(animator.animating).toBe(false);
  });

  it("runs one loop while an audition plays, lets the needles fall after it stops, then stops itself", () => {
    const { frames, source, drawn, animator, runFrames } = setUp();
    source.playing = true;
    source.level = { loop: 0.7, master: 0.7 };
    animator.wake();
    animator.wake(); // a second wake never starts a second loop
    expect(frames.pending).toBe(1);
    runFrames(60);
    const last = (strip: MixerStrip) => drawn.filter((d) => d.strip === strip).at(-1)!.frame;
    expect(last("loop").needle).toBeGreaterThan(0.9);
    expect(last("loop").peakOpacity).toBe(1);
    expect(last("midi").needle).toBe(0);
    expect(frames.pending).toBe(1);

    source.playing = false;
    runFrames(600);
    expect(frames.pending).toBe(0);
    expect(animator.animating).toBe(false);
    // The last frame drawn is the resting face: needle at 0, lamp at its resting glow, peak out.
    expect(last("loop")).toEqual({ needle: 0, lampOpacity: 0.75, peakOpacity: 0.15 });
    const framesDrawn = drawn.length / 3;
    expect(framesDrawn).toBeGreaterThan(60 + 60); // the fall took more than a second
    expect(framesDrawn).toBeLessThan(60 + 240);

    source.playing = true;
    animator.wake();
    expect(frames.pending).toBe(1);
  });

  it("cancels its frame when disposed and ignores later wakes", () => {
    const { frames, source, animator } = setUp();
    source.playing = true;
    animator.wake();
    animator.dispose();
    expect(frames.pending).toBe(0);
    animator.wake();
    expect(frames.pending).toBe(0);
  });
});
