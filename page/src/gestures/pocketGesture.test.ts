import { describe, expect, it } from "vitest";
import { pocketDots, pocketScaleMs } from "../displays/pocket";
import { testDerived } from "../displays/testGroove";
import { runGesture, type PointerRecord } from "./pointer";
import { POCKET_IDLE, pocketStep, type PocketContext } from "./pocketGesture";

// 120 BPM sixteenths: a step is 125 ms, so deviations stop at ±61.25 ms.
const { derived } = testDerived([
  { time: 0.5, voices: ["low"] },
  { time: 1.02, voices: ["mid"] },
]);
const hits = derived.muted.onsets;
const scaleMs = pocketScaleMs(hits); // 1.15 · 20 = 23 ms over 41 units
const dots = pocketDots(derived.muted, scaleMs, null);
const ctx: PocketContext = { hits, dots, scaleMs, stepSec: 0.125 };
const at = (kind: PointerRecord["kind"], x: number, y: number): PointerRecord => ({ kind, x, y });
const run = (records: PointerRecord[]) => runGesture(pocketStep, POCKET_IDLE, records, ctx).ops.filter((op) => op.op !== "hover");

describe("Pocket gestures", () => {
  const { x, y } = dots[1];
  const msPerUnit = 23 / 41;

  it("no dead zone: every vertical movement sets the deviation; down is later", () => {
    const ops = run([at("down", x, y), at("move", x, y + 1), at("move", x + 5, y - 10), at("up", x, y - 10)]);
    expect(ops.map((op) => op.op)).toEqual(["nudgeTiming", "nudgeTiming"]);
    expect(ops.map((op) => (op.op === "nudgeTiming" ? op.devMs : NaN))).toEqual([20 + msPerUnit, 20 - 10 * msPerUnit].map((v) => expect.closeTo(v, 9)));
    expect(ops[0]).toMatchObject({ hit: hits[1] });
  });

  it.each([
    [1000, 61.25],
    [-1000, -61.25],
  ])("a drag of %s units is held to ±0.49 of a step", (dy, want) => {
    const ops = run([at("down", x, y), at("move", x, y + dy)]);
    expect(ops).toEqual([{ op: "nudgeTiming", hit: hits[1], devMs: expect.closeTo(want, 9) }]);
  });

  it("press and release, or a horizontal slide, changes nothing", () => {
    expect(run([at("down", x, y), at("up", x, y)])).toEqual([]);
    expect(run([at("down", x, y), at("move", x + 3, y), at("up", x + 3, y)])).toEqual([]);
  });

  it("a press off the dots does nothing; hover names the dot", () => {
    expect(run([at("down", 10, 100), at("move", 10, 20), at("up", 10, 20)])).toEqual([]);
    const { ops } = runGesture(pocketStep, POCKET_IDLE, [at("move", x, y), at("leave", 0, 0)], ctx);
    expect(ops).toEqual([{ op: "hover", hit: 1 }, { op: "hover", hit: null }]);
  });
});
