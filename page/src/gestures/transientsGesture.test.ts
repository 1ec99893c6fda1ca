import { describe, expect, it } from "vitest";
import { hitMarks, transientsGridLines } from "../displays/transients";
import { testDerived } from "../displays/testGroove";
import type { PointerRecord } from "./pointer";
import { runGesture } from "./pointer";
import { TRANSIENTS_IDLE, transientsStep, type TransientsContext } from "./transientsGesture";

// Two hits in a 2-second clip: x 180 (velocity 100) and x 540 (velocity 126).
const { derived } = testDerived(
  [
    { time: 0.5, voices: ["low"], velocity: 100 },
    { time: 1.5, voices: ["high"], velocity: 126 },
  ],
  { duration: 2 },
);
const hits = derived.muted.onsets;
const ctx: TransientsContext = {
  hits,
  marks: hitMarks(hits, 2, { overrides: {} }, null),
  gridLines: transientsGridLines({ gridPhase: 0, stepSec: 0.125, steps: 16, gridDiv: 4 }, 2),
  durationSec: 2,
};

const at = (kind: PointerRecord["kind"], x: number, y: number, pxToUnits?: number): PointerRecord => ({ kind, x, y, pxToUnits });
const run = (records: PointerRecord[]) =>
  runGesture(transientsStep, TRANSIENTS_IDLE, records, ctx).ops.filter((op) => op.op !== "hover");

describe("Transients gestures", () => {
  it.each<[string, PointerRecord[], unknown[]]>([
    ["press and release on a hit cycles its voice, no velocity", [at("down", 180, 80), at("up", 180, 80)], [{ op: "cycleVoice", hit: hits[0] }]],
    ["a 2-pixel jitter is still a click", [at("down", 180, 80), at("move", 181, 78), at("move", 180, 82), at("up", 180, 82)], [{ op: "cycleVoice", hit: hits[0] }]],
    [
      "nothing until the change reaches 3, then every movement; the ending click does nothing else",
      [at("down", 180, 80), at("move", 180, 78), at("move", 180, 76.6), at("move", 180, 70), at("move", 180, 90), at("up", 180, 90)],
      [
        { op: "setVelocity", hit: hits[0], velocity: 103 },
        { op: "setVelocity", hit: hits[0], velocity: 109 },
        { op: "setVelocity", hit: hits[0], velocity: 91 },
      ],
    ],
    [
      "once past the dead zone, small changes count",
      [at("down", 180, 80), at("move", 180, 76), at("move", 180, 79), at("move", 180, 80), at("up", 180, 80)],
      [
        { op: "setVelocity", hit: hits[0], velocity: 104 },
        { op: "setVelocity", hit: hits[0], velocity: 101 },
        { op: "setVelocity", hit: hits[0], velocity: 100 },
      ],
    ],
    [
      "velocity is clamped to 127, repeats are not sent",
      [at("down", 540, 80), at("move", 540, 60), at("move", 540, 50), at("up", 540, 50)],
      [{ op: "setVelocity", hit: hits[1], velocity: 127 }],
    ],
    [
      "the dead zone is in screen pixels: a panel drawn twice as tall needs twice the units",
      [at("down", 180, 80, 2), at("move", 180, 76, 2), at("move", 180, 72, 2), at("up", 180, 72, 2)],
      [{ op: "setVelocity", hit: hits[0], velocity: 104 }],
    ],
    ["a click on empty space snaps to a grid line", [at("down", 364, 50), at("up", 364, 50)], [{ op: "setStartMark", timeSec: 1 }]],
    ["a click on empty space near the left edge is the top", [at("down", 6, 50), at("up", 6, 50)], [{ op: "setStartMark", timeSec: 0 }]],
    ["a double-click resets the start mark", [at("dblclick", 300, 50)], [{ op: "setStartMark", timeSec: 0 }]],
    ["moving without a press does nothing but hover", [at("move", 180, 50), at("move", 300, 50)], []],
  ])("%s", (_, records, want) => {
    expect(run(records)).toEqual(want);
  });

  it("hover follows the pointer and clears on leaving", () => {
    const { ops } = runGesture(transientsStep, TRANSIENTS_IDLE, [at("move", 182, 50), at("move", 300, 50), at("move", 538, 10), at("leave", 0, 0)], ctx);
    expect(ops).toEqual([
      { op: "hover", hit: 0 },
      { op: "hover", hit: null },
      { op: "hover", hit: 1 },
      { op: "hover", hit: null },
    ]);
  });

  it("a click on a hit never counts as a click on empty space", () => {
    expect(run([at("down", 183, 100), at("up", 400, 100)])).toEqual([{ op: "cycleVoice", hit: hits[0] }]);
  });
});
