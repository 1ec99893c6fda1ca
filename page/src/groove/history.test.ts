import { describe, expect, it } from "vitest";
import { HISTORY_LIMIT, canRedo, canUndo, pushHistory, redo, startHistory, undo, type EditHistory } from "./history";

const pushAll = (history: EditHistory<string>, states: [string, number?][]) =>
  states.reduce((h, [state, gesture]) => pushHistory(h, state, gesture), history);

describe("edit history", () => {
  it("walks back and forth through a mixed series of steps", () => {
    let h = pushAll(startHistory("a"), [["b"], ["c"], ["d"]]);
    const seen: string[] = [h.present];
    for (let i = 0; i < 4; i++) seen.push((h = undo(h)).present);
    for (let i = 0; i < 4; i++) seen.push((h = redo(h)).present);
    // Past the ends, undo and redo change nothing.
    expect(seen).toEqual(["d", "c", "b", "a", "a", "b", "c", "d", "d"]);
    expect([canUndo(h), canRedo(h)]).toEqual([true, false]);
  });

  it("coalesces one gesture into one step, and tells successive gestures apart", () => {
    const cases: { pushes: [string, number?][]; undone: string[] }[] = [
      { pushes: [["b", 1], ["c", 1], ["d", 1]], undone: ["a"] },
      { pushes: [["b", 1], ["c", 1], ["d", 2], ["e", 2]], undone: ["c", "a"] },
      { pushes: [["b", 1], ["c"], ["d", 1]], undone: ["c", "b", "a"] },
      { pushes: [["b"], ["c"]], undone: ["b", "a"] },
    ];
    for (const { pushes, undone } of cases) {
      let h = pushAll(startHistory("a"), pushes);
      const walk: string[] = [];
      while (canUndo(h)) walk.push((h = undo(h)).present);
      expect(walk, JSON.stringify(pushes)).toEqual(undone);
    }
  });

  it("drops the redo branch on a new step, also within a gesture resumed after undo", () => {
    let h = pushAll(startHistory("a"), [["b"], ["c"]]);
    h = pushHistory(undo(h), "x");
    expect([h.present, canRedo(h), undo(h).present]).toEqual(["x", false, "b"]);
    // After an undo the same token starts a new step instead of rewriting an old one.
    h = pushAll(startHistory("a"), [["b", 7], ["c", 7]]);
    h = pushHistory(redo(undo(h)), "d", 7);
    expect(undo(h).present).toBe("c");
  });

  it("ignores a push of the unchanged state", () => {
    const h = startHistory({ n: 1 });
    expect(pushHistory(h, h.present)).toBe(h);
  });

  it(`keeps the latest ${HISTORY_LIMIT} steps`, () => {
    let h = startHistory(0);
    for (let i = 1; i <= HISTORY_LIMIT + 50; i++) h = pushHistory(h, i);
    let steps = 0;
    while (canUndo(h)) {
      h = undo(h);
      steps++;
    }
    expect([steps, h.present]).toEqual([HISTORY_LIMIT, 50]);
  });
});
