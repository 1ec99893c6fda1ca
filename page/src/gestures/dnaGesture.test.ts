import { describe, expect, it } from "vitest";
import { dnaCells } from "../displays/grooveDna";
import { DNA_IDLE, dnaStep } from "./dnaGesture";
import { runGesture, type PointerRecord } from "./pointer";

// 16 steps of 22 units; hits on steps 0 and 4 (step 4 muted).
const cells = dnaCells({ slots: [100, 0, 0, 0, 90, ...new Array(11).fill(0)], counts: [1, 0, 0, 0, 1, ...new Array(11).fill(0)] }, 4, { 4: true });
const at = (kind: PointerRecord["kind"], x: number, y = 50): PointerRecord => ({ kind, x, y });

describe("Groove DNA gesture", () => {
  it.each<[string, PointerRecord[], unknown[]]>([
    ["a click on a step with hits toggles it", [at("down", 10), at("up", 12)], [{ op: "toggleStepMute", step: 0 }]],
    ["a muted step can be unmuted", [at("down", 95), at("up", 95)], [{ op: "toggleStepMute", step: 4 }]],
    ["an empty step ignores clicks", [at("down", 30), at("up", 30)], []],
    ["releasing over another step is no click", [at("down", 10), at("up", 95)], []],
    ["outside the cells is no click", [at("down", 10, 5), at("up", 10, 5)], []],
  ])("%s", (_, records, want) => {
    expect(runGesture(dnaStep, DNA_IDLE, records, { cells }).ops).toEqual(want);
  });
});
