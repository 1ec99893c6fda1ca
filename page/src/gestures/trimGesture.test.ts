import { describe, expect, it } from "vitest";
import { TRIM_IDLE, moveTrim, pressTrim, releaseTrim, type TrimGestureState, type TrimHandleMove } from "./trimGesture";

// A 7.2 s clip: x = 100 · t in drawing units.
const durationSec = 7.2;
const trim = { inSec: 1, outSec: 3 };

describe("trim handle press", () => {
  it.each([
    { x: 150, move: { handle: "in", timeSec: 1.5 } },
    { x: 250, move: { handle: "out", timeSec: 2.5 } },
    { x: 200, move: { handle: "in", timeSec: 2 } }, // equally near: the in handle
    { x: 20, move: { handle: "in", timeSec: 0.2 } },
    { x: 700, move: { handle: "out", timeSec: 7 } },
    { x: -40, move: { handle: "in", timeSec: 0 } }, // clamped to the clip
    { x: 900, move: { handle: "out", timeSec: 7.2 } },
  ])("at x $x moves $move.handle to $move.timeSec", ({ x, move }) => {
    const step = pressTrim(trim, durationSec, { x });
    expect(step.move?.handle).toBe(move.handle);
    expect(step.move?.timeSec).toBeCloseTo(move.timeSec, 9);
    expect(step.state).toEqual({ kind: "dragging", handle: move.handle });
  });
});

describe("trim handle drag", () => {
  type Event = { press: number } | { move: number } | "release";
  function run(events: Event[]): (TrimHandleMove | undefined)[] {
    let state: TrimGestureState = TRIM_IDLE;
    return events.map((event) => {
      const step =
        event === "release"
          ? releaseTrim()
          : "press" in event
            ? pressTrim(trim, durationSec, { x: event.press })
            : moveTrim(state, durationSec, { x: event.move });
      state = step.state;
      return step.move && { handle: step.move.handle, timeSec: Math.round(step.move.timeSec * 1e9) / 1e9 };
    });
  }

  it("follows the pressed handle until release, even across the other handle, then does nothing", () => {
    expect(run([{ press: 110 }, { move: 250 }, { move: 400 }, "release", { move: 500 }])).toEqual([
      { handle: "in", timeSec: 1.1 },
      { handle: "in", timeSec: 2.5 },
      { handle: "in", timeSec: 4 },
      undefined,
      undefined,
    ]);
  });

  it("ignores moves before any press", () => {
    expect(run([{ move: 300 }, "release"])).toEqual([undefined, undefined]);
  });
});
