import { describe, expect, it } from "vitest";
import { makeClip } from "../../audio/clip";
import { mixNativeLoop } from "./nativeMix";
import { bufferOffsetSec, playheadSec, startPosition } from "./position";
import { auditionRate, isIdentityRate, stretchCacheKey } from "./rate";
import { restartDelayMs, type RestartCause } from "./restarts";
import type { AuditionMode } from "./mode";

describe("audition rate", () => {
  it.each([
    { audition: null, loop: 100, rate: 1 },
    { audition: 120, loop: 0, rate: 1 },
    { audition: 120, loop: 100, rate: 1.2 },
    { audition: 240, loop: 100, rate: 2 },
    { audition: 30, loop: 100, rate: 0.5 },
    { audition: 75, loop: 100, rate: 0.75 },
  ])("$audition BPM over a $loop BPM loop runs at $rate", ({ audition, loop, rate }) => {
    expect(auditionRate(audition, loop)).toBeCloseTo(rate, 12);
  });

  it("plays rates within 0.001 of 1 unstretched and keys the rest with four decimals", () => {
    expect([0.9995, 1, 1.0009].map(isIdentityRate)).toEqual([true, true, true]);
    expect([0.998, 1.0015, 2].map(isIdentityRate)).toEqual([false, false, false]);
    expect(stretchCacheKey(1.2)).toBe("1.2000");
    expect(stretchCacheKey(110 / 97)).toBe("1.1340");
    expect(stretchCacheKey(1.23456)).toBe(stretchCacheKey(1.23458));
  });
});

describe("positions", () => {
  it.each([
    { mode: "loop", restart: false, at: 3.2 },
    { mode: "groove", restart: false, at: 1.5 },
    { mode: "both", restart: false, at: 1.5 },
    { mode: "groove", restart: true, at: 3.2 },
  ] as { mode: AuditionMode; restart: boolean; at: number }[])("$mode (restart $restart) starts at $at", ({ mode, restart, at }) => {
    expect(startPosition(mode, restart, 3.2, 1.5)).toBe(at);
  });

  it("advances the playhead at the rate, not before the start time, and wraps at the clip's end", () => {
    // anchor 1 s, started at 10 s on the audio clock, 4 s clip
    expect(playheadSec(1, 10, 9.98, 2, 4)).toBe(1);
    expect(playheadSec(1, 10, 11, 1, 4)).toBe(2);
    expect(playheadSec(1, 10, 11, 2, 4)).toBe(3);
    expect(playheadSec(1, 10, 12, 2, 4)).toBeCloseTo(1, 12);
    expect(playheadSec(1, 10, 11, 1, 0)).toBe(0);
  });

  it("maps a source position into a buffer stretched to the rate", () => {
    // A 4 s loop at rate 2 lasts 2 s: source 3 s is 1.5 s into it; source 5 s wraps.
    expect(bufferOffsetSec(3, 2, 2)).toBe(1.5);
    expect(bufferOffsetSec(5, 2, 2)).toBe(0.5);
    expect(bufferOffsetSec(1, 0.5, 8)).toBe(2);
  });
});

describe("native loop mix", () => {
  const levels = { loop: 0.5, midi: 1.5, master: 0.8 };

  it("scales each buffer by its strip and the master, mono feeding both sides", () => {
    const loop = makeClip(44100, [new Float32Array([0.1, 0.2, 0.3]), new Float32Array([-0.1, 0, 0.1])]);
    const kit = makeClip(44100, [new Float32Array([0.2, 0, 0.1])]);
    const mix = mixNativeLoop([{ clip: loop, strip: "loop" }, { clip: kit, strip: "midi" }], levels)!;
    expect(mix.sampleRate).toBe(44100);
    expect(mix.channels.length).toBe(2);
    const expectLeft = [0.1 * 0.4 + 0.2 * 1.2, 0.2 * 0.4, 0.3 * 0.4 + 0.1 * 1.2];
    const expectRight = [-0.1 * 0.4 + 0.2 * 1.2, 0, 0.1 * 0.4 + 0.1 * 1.2];
    expectLeft.forEach((v, i) => expect(mix.channels[0][i]).toBeCloseTo(v, 6));
    expectRight.forEach((v, i) => expect(mix.channels[1][i]).toBeCloseTo(v, 6));
  });

  it("scales the whole loop so its loudest sample is 0.98 when above, and leaves quieter mixes alone", () => {
    const loud = makeClip(44100, [new Float32Array([0.9, 0.45]), new Float32Array([-0.3, 0.1])]);
    const mixed = mixNativeLoop([{ clip: loud, strip: "loop" }], { loop: 1.5, midi: 1, master: 1 })!;
    // peak 1.35 → 0.98; everything else keeps its proportion
    expect(mixed.channels[0][0]).toBeCloseTo(0.98, 6);
    expect(mixed.channels[0][1]).toBeCloseTo(0.49, 6);
    expect(mixed.channels[1][0]).toBeCloseTo(-0.98 / 3, 6);
    const quiet = mixNativeLoop([{ clip: loud, strip: "loop" }], { loop: 1, midi: 1, master: 1 })!;
    expect(quiet.channels[0][0]).toBeCloseTo(0.9, 6);
  });

  it("gives nothing without buffers", () => {
    expect(mixNativeLoop([], levels)).toBeNull();
  });
});

describe("restarts while playing", () => {
  it.each([
    { cause: "rate", loop: 220, groove: 220, both: 220 },
    { cause: "mix", loop: 250, groove: 250, both: 250 },
    { cause: "kit", loop: null, groove: 180, both: 180 },
    { cause: "exportGroove", loop: null, groove: 180, both: 180 },
  ] as { cause: RestartCause; loop: number | null; groove: number | null; both: number | null }[])(
    "$cause: loop $loop, groove $groove, both $both",
    ({ cause, loop, groove, both }) => {
      expect([restartDelayMs(cause, "loop"), restartDelayMs(cause, "groove"), restartDelayMs(cause, "both")]).toEqual([loop, groove, both]);
      expect(restartDelayMs(cause, null)).toBeNull();
    },
  );
});
