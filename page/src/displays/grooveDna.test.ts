import { describe, expect, it } from "vitest";
import { colourRamp } from "./colour";
import { dnaCells, dnaStepAt } from "./grooveDna";
import { testDerived } from "./testGroove";

describe("Groove DNA", () => {
  it("triplets: 12 cells, beat numbers 1-4 under cells 0, 3, 6 and 9", () => {
    const { derived } = testDerived([{ time: 0, voices: ["low"] }], { gridDiv: 3 });
    const cells = dnaCells(derived.dna, 3, {});
    expect(cells).toHaveLength(12);
    expect(cells.filter((c) => c.beat !== undefined).map((c) => [c.step, c.beat])).toEqual([[0, 1], [3, 2], [6, 3], [9, 4]]);
    expect(cells[1]).toMatchObject({ x: 352 / 12 + 1, y: 14, width: 352 / 12 - 2, height: 70 });
  });

  it("sounding, muted and empty steps; counts above sounding steps with several hits", () => {
    const dna = { slots: [127, 64, 0, 100], counts: [2, 1, 0, 3] };
    const cells = dnaCells(dna, 1, { 3: true });
    expect(cells.map((c) => c.state)).toEqual(["hits", "hits", "empty", "muted"]);
    expect(cells[0]).toMatchObject({ fill: colourRamp(0), opacity: 1, count: 2 });
    expect(cells[1].opacity).toBeCloseTo(0.25 + (0.75 * 64) / 127);
    expect(cells[1].count).toBeUndefined();
    expect(cells[3]).toMatchObject({ opacity: 0.9, count: undefined });
    expect([10, 100, 200, 300, 300].map((x, i) => dnaStepAt(cells, x, i === 4 ? 90 : 50))).toEqual([0, 1, null, 3, null]);
  });
});
