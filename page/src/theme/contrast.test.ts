import { describe, expect, it } from "vitest";
import { composite, contrastRatio, parseColour } from "./contrast.ts";

describe("parseColour", () => {
  it.each([
    ["#0D0A07", { r: 13, g: 10, b: 7, a: 1 }],
    ["#fff", { r: 255, g: 255, b: 255, a: 1 }],
    ["13 10 7", { r: 13, g: 10, b: 7, a: 1 }],
    ["rgba(237, 230, 218, 0.58)", { r: 237, g: 230, b: 218, a: 0.58 }],
    ["rgb(224 164 59 / 60%)", { r: 224, g: 164, b: 59, a: 0.6 }],
    ["rgb(100%, 0%, 0%)", { r: 255, g: 0, b: 0, a: 1 }],
  ])("reads %j", (text, colour) => {
    expect(parseColour(text)).toEqual(colour);
  });

  it.each(["", "gold", "#12345", "1 2", "rgb(1, 2, x)"])("refuses %j", (text) => {
    expect(parseColour(text)).toBeNull();
  });
});

describe("contrastRatio", () => {
  const white = parseColour("#ffffff")!;
  const black = parseColour("#000000")!;

  it.each([
    // Reference figures of the WCAG definition.
    ["#000000", "#ffffff", 21],
    ["#ffffff", "#ffffff", 1],
    ["#777777", "#ffffff", 4.48],
    ["#767676", "#ffffff", 4.54],
  ])("%s on %s is %d:1", (text, ground, ratio) => {
    expect(contrastRatio(parseColour(text)!, parseColour(ground)!)).toBeCloseTo(ratio, 2);
  });

  it("lays a translucent text colour over its ground first", () => {
    expect(composite({ ...white, a: 0.5 }, black)).toEqual({ r: 127.5, g: 127.5, b: 127.5, a: 1 });
    expect(contrastRatio({ ...white, a: 0 }, black)).toBe(1);
    expect(contrastRatio({ ...white, a: 0.5 }, black)).toBeCloseTo(contrastRatio(parseColour("rgb(127.5 127.5 127.5)")!, black), 10);
  });
});
