import { describe, expect, it } from "vitest";
import { groupBy, rectsPath, verticalLinesPath } from "./paths";

describe("shapes as one path", () => {
  it("rectangles become closed subpaths with the same corners", () => {
    expect(rectsPath([{ x: 0, y: 2, width: 179.8, height: 108 }, { x: 180, y: 55.5, width: 0.5, height: 1 }])).toBe(
      "M0 2h179.8v108h-179.8zM180 55.5h0.5v1h-0.5z",
    );
    expect(rectsPath([])).toBe("");
  });

  it("vertical lines span y1 to y2", () => {
    expect(verticalLinesPath([0, 90.5], 0, 120)).toBe("M0 0V120M90.5 0V120");
  });

  it("groups keep the order of first appearance and of the items within", () => {
    expect(groupBy(["a1", "b1", "a2", "c1", "b2"], (s) => s[0])).toEqual([
      ["a", ["a1", "a2"]],
      ["b", ["b1", "b2"]],
      ["c", ["c1"]],
    ]);
  });
});
