import { describe, expect, it } from "vitest";
import { FACE_HEIGHT, FACE_WIDTH, meterFace, needleTransform, percentMarkDb, PIVOT, polar, SCALE_RADIUS } from "./face";

const face = meterFace();
const angleOf = (x: number, y: number) => (Math.atan2(x - PIVOT.x, PIVOT.y - y) * 180) / Math.PI;
const radiusOf = (x: number, y: number) => Math.hypot(x - PIVOT.x, PIVOT.y - y);

describe("meter face", () => {
  it("marks every dB of the scale at its needle angle, long where numbered", () => {
    const marks = face.ticks
      .filter((t) => t.size !== "percent")
      .map((t) => [t.db, t.size, t.tone, Math.round(angleOf(t.x2, t.y2) * 10) / 10]);
    expect(marks).toEqual([
      [-20, "major", "ink", -52],
      [-10, "major", "ink", -23.4],
      [-7, "major", "ink", -9.1],
      [-5, "major", "ink", 1.6],
      [-3, "major", "ink", 13.1],
      [-2, "major", "ink", 19.1],
      [-1, "major", "ink", 25.3],
      [0, "major", "ink", 31.7],
      [1, "major", "red", 38.3],
      [2, "major", "red", 45.1],
      [3, "major", "red", 52],
      [-18, "minor", "ink", -49.6],
      [-16, "minor", "ink", -45.1],
      [-14, "minor", "ink", -39],
      [-12, "minor", "ink", -31.8],
      [-9, "minor", "ink", -18.8],
      [-8, "minor", "ink", -14.1],
      [-6, "minor", "ink", -3.8],
      [-4, "minor", "ink", 7.3],
    ]);
    for (const t of face.ticks) expect(radiusOf(t.x1, t.y1)).toBeCloseTo(t.size === "percent" ? SCALE_RADIUS - 6 : SCALE_RADIUS, 1);
    const length = (size: string) => face.ticks.filter((t) => t.size === size).map((t) => radiusOf(t.x2, t.y2) - radiusOf(t.x1, t.y1));
    expect(Math.min(...length("major"))).toBeGreaterThan(Math.max(...length("minor")));
  });

  it("numbers the marks by absolute value, the positive ones with + in red", () => {
    const numbers = face.labels.filter((l) => l.role === "db").map((l) => `${l.text}:${l.tone}`);
    expect(numbers).toEqual(["20:ink", "10:ink", "7:ink", "5:ink", "3:ink", "2:ink", "1:ink", "0:ink", "+1:red", "+2:red", "+3:red"]);
  });

  it("places the percent row at 20·log10(n / 100) dB, 0 % at the scale's bottom", () => {
    expect(face.labels.filter((l) => l.role === "percent").map((l) => l.text)).toEqual(["0", "20", "40", "60", "80", "100"]);
    expect([0, 20, 40, 60, 80, 100].map((n) => Math.round(percentMarkDb(n) * 100) / 100)).toEqual([-20, -13.98, -7.96, -4.44, -1.94, 0]);
    const percentAngles = face.ticks.filter((t) => t.size === "percent").map((t) => Math.round(angleOf(t.x1, t.y1)));
    expect(percentAngles).toEqual([-52, -39, -14, 5, 20, 32]);
  });

  it("draws the arc dark up to 0 dB and red and thicker beyond", () => {
    const [ink, red] = face.arcs;
    expect(ink.tone).toBe("ink");
    expect(red.tone).toBe("red");
    expect(red.width).toBeGreaterThan(ink.width);
    const ends = (d: string) => d.match(/-?\d+(\.\d+)?/g)!.map(Number);
    const [ix0, iy0, , , , , , ix1, iy1] = ends(ink.d);
    expect([angleOf(ix0, iy0), angleOf(ix1, iy1)].map(Math.round)).toEqual([-52, 32]);
    const [rx0, ry0, , , , , , rx1, ry1] = ends(red.d);
    expect([angleOf(rx0, ry0), angleOf(rx1, ry1)].map(Math.round)).toEqual([32, 52]);
  });

  it("carries the legend, the maker and the signs", () => {
    const others = face.labels.filter((l) => l.role !== "db" && l.role !== "percent").map((l) => [l.role, l.text, l.tone]);
    expect(others).toEqual([
      ["legend", "VU", "ink"],
      ["brand", "VANDERY", "ink"],
      ["sign", "−", "ink"],
      ["sign", "+", "red"],
    ]);
    const [legend, brand, minus, plus] = face.labels.filter((l) => l.role !== "db" && l.role !== "percent");
    expect(brand.y).toBeGreaterThan(legend.y);
    expect(minus.x).toBeLessThan(PIVOT.x);
    expect(plus.x).toBeGreaterThan(PIVOT.x);
  });

  it("keeps everything inside the 300 × 196 view box", () => {
    const points = [...face.ticks.flatMap((t) => [[t.x1, t.y1], [t.x2, t.y2]]), ...face.labels.map((l) => [l.x, l.y])];
    for (const [x, y] of points) {
      expect(x).toBeGreaterThanOrEqual(10);
      expect(x).toBeLessThanOrEqual(FACE_WIDTH - 10);
      expect(y).toBeGreaterThanOrEqual(10);
      expect(y).toBeLessThanOrEqual(FACE_HEIGHT);
    }
  });

  it.each([
    [0, "rotate(-52 150 196)"],
    [0.5, "rotate(0 150 196)"],
    [1, "rotate(52 150 196)"],
    [1.06, "rotate(58.24 150 196)"],
  ])("needle at %s is drawn with %s", (position, transform) => {
    expect(needleTransform(position)).toBe(transform);
  });

  it("measures angles clockwise from straight up", () => {
    expect(polar(0, SCALE_RADIUS)).toEqual({ x: 150, y: 64 });
    expect(polar(90, 10)).toEqual({ x: 160, y: 196 });
  });
});
