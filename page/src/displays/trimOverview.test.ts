import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import {
  TRIM_COLUMNS,
  insideColumns,
  trimColumnBar,
  trimColumnValues,
  trimLengthText,
  trimSelectionShapes,
  trimTimeAtX,
} from "./trimOverview";

describe("trim overview columns", () => {
  it("reads every 16th sample of each column from the first channel and normalises", () => {
    const cl = 40;
    const first = new Float32Array(TRIM_COLUMNS * cl);
    first[0 * cl + 16] = -0.5; // read: offset 16
    first[0 * cl + 17] = 0.9; // skipped: not a multiple of 16
    first[1 * cl + 32] = 0.25; // read: offset 32
    first[2 * cl + 39] = 1; // skipped: offset 39
    first[3 * cl] = 0.125; // read: the column's first sample
    const second = new Float32Array(first.length).fill(1); // other channels are ignored
    const values = trimColumnValues(makeClip(44100, [first, second]));
    expect(values.length).toBe(TRIM_COLUMNS);
    expect(Array.from(values.slice(0, 5))).toEqual([1, 0.5, 0, 0.25, 0]);
  });

  it("gives a clip shorter than 360 samples one sample per column and zeros after its end", () => {
    const x = Float32Array.from({ length: 100 }, (_, i) => (i === 7 ? -0.8 : i === 99 ? 0.4 : 0));
    const values = trimColumnValues(makeClip(44100, [x]));
    expect(values[7]).toBeCloseTo(1, 6);
    expect(values[99]).toBeCloseTo(0.5, 6);
    expect(Array.from(values.slice(100)).every((v) => v === 0)).toBe(true);
  });

  it("ignores the samples beyond 360 whole columns and leaves silence at zero", () => {
    const cl = 20;
    const x = new Float32Array(TRIM_COLUMNS * cl + 7);
    x[TRIM_COLUMNS * cl + 2] = 1; // in the remainder: not part of any column
    x[5 * cl] = 0.3;
    const values = trimColumnValues(makeClip(44100, [x]));
    expect(values[5]).toBeCloseTo(1, 6);
    expect(values[TRIM_COLUMNS - 1]).toBe(0);
    expect(Array.from(trimColumnValues(makeClip(44100, [new Float32Array(5000)])))).toEqual(new Array(TRIM_COLUMNS).fill(0));
    expect(Array.from(trimColumnValues(makeClip(44100, [])))).toEqual(new Array(TRIM_COLUMNS).fill(0));
  });

  it.each([
    { k: 0, value: 1, bar: { x: 0, y: 4, width: 1.8, height: 56 } },
    { k: 10, value: 0.5, bar: { x: 20, y: 18, width: 1.8, height: 28 } },
    { k: 359, value: 0, bar: { x: 718, y: 31.5, width: 1.8, height: 1 } },
  ])("column $k with value $value is the bar $bar", ({ k, value, bar }) => {
    expect(trimColumnBar(k, value)).toEqual(bar);
  });
});

describe("trim overview selection", () => {
  // A 360 s clip puts column k at exactly k seconds.
  const durationSec = 360;

  it.each([
    { trim: { inSec: 50, outSec: 100 }, first: 50, last: 100 },
    { trim: { inSec: 49.5, outSec: 99.9 }, first: 50, last: 99 },
    { trim: { inSec: 0, outSec: 360 }, first: 0, last: 359 },
    { trim: { inSec: 10.2, outSec: 10.9 }, first: 360, last: -1 },
  ])("columns inside $trim are $first to $last", ({ trim, first, last }) => {
    expect(insideColumns(trim, durationSec)).toEqual({ first, last });
  });

  it("clips gold to the inside columns' bars and hair to the others, shades outside, places the handles", () => {
    const shapes = trimSelectionShapes({ inSec: 50, outSec: 100 }, durationSec);
    expect(shapes.insideClip).toEqual({ x: 100, y: 0, width: 102, height: 64 });
    expect(shapes.outsideClips).toEqual([
      { x: 0, y: 0, width: 100, height: 64 },
      { x: 202, y: 0, width: 518, height: 64 },
    ]);
    expect(shapes.shadeBefore).toEqual({ x: 0, y: 0, width: 100, height: 64 });
    expect(shapes.shadeAfter).toEqual({ x: 200, y: 0, width: 520, height: 64 });
    expect([shapes.inX, shapes.outX]).toEqual([100, 200]);
    expect(shapes.inTab).toEqual({ x: 100, y: 0, width: 6, height: 12 });
    expect(shapes.outTab).toEqual({ x: 194, y: 0, width: 6, height: 12 });
  });

  it("with no column inside, draws every bar hair", () => {
    const shapes = trimSelectionShapes({ inSec: 10.2, outSec: 10.9 }, durationSec);
    expect(shapes.insideClip.width).toBe(0);
    expect(shapes.outsideClips[0]).toEqual({ x: 0, y: 0, width: 720, height: 64 });
  });

  it.each([
    { x: 360, timeSec: 180 },
    { x: -20, timeSec: 0 },
    { x: 900, timeSec: 360 },
  ])("x $x is time $timeSec, clamped to the clip", ({ x, timeSec }) => {
    expect(trimTimeAtX(x, durationSec)).toBe(timeSec);
  });
});

describe("trim length reading", () => {
  it.each([
    { trim: { inSec: 0, outSec: 4 }, tempoBpm: 120, text: "4.00s · 2.00 bars @ 120 BPM" },
    { trim: { inSec: 0.5, outSec: 2.125 }, tempoBpm: 93.5, text: "1.63s · 0.63 bars @ 94 BPM" },
  ])("$trim at $tempoBpm BPM reads $text", ({ trim, tempoBpm, text }) => {
    expect(trimLengthText(trim, tempoBpm)).toBe(text);
  });
});
