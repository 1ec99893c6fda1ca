import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { parseColour } from "./contrast.ts";
import { rootDeclarations } from "./themeCss.ts";
import { FIXED_COLOURS, PICKER_THEMES, THEME_TOKENS, tickedTheme, tokensFor, type ThemeTokens } from "./themes.ts";

const themeCss = readFileSync(new URL("../styles/theme.css", import.meta.url), "utf8");

/** Values compared as colours, so "#ede6da" and "rgb(237 230 218)" spellings cannot drift apart silently. */
function normalised(tokens: Iterable<[string, string]>): Record<string, unknown> {
  return Object.fromEntries([...tokens].map(([name, value]) => [name, parseColour(value) ?? value]));
}

const tokenEntries = (tokens: ThemeTokens) => Object.entries(tokens) as [string, string][];

describe("the themes", () => {
  it("offers Original, Aurora and Cool Light with their swatches, not Hybrid", () => {
    expect(PICKER_THEMES).toEqual([
      { key: "dark", label: "Original", ground: "#0D0A07", accent: "#E0A43B" },
      { key: "aurora", label: "Aurora", ground: "#0A0E1A", accent: "#818CF8" },
      { key: "cool-light", label: "Cool Light", ground: "#ECEEF1", accent: "#A87916" },
    ]);
  });

  it("a swatch shows its theme's page ground and accent", () => {
    for (const choice of PICKER_THEMES) {
      const tokens = tokensFor(choice.key);
      expect(parseColour(choice.ground)).toEqual(parseColour(tokens["--c-bg"]));
      expect(parseColour(choice.accent)).toEqual(parseColour(tokens["--c-gold"]));
    }
  });

  it.each([
    ["dark", "dark"],
    ["hybrid", null],
    ["aurora", "aurora"],
    ["cool-light", "cool-light"],
    ["neon", null],
    ["", null],
    ["toString", null],
  ])("theme %j ticks row %j and draws with its own or the dark tokens", (key, ticked) => {
    expect(tickedTheme(key)).toBe(ticked);
    const own = (THEME_TOKENS as Record<string, ThemeTokens | undefined>)[key];
    expect(tokensFor(key)).toEqual(Object.hasOwn(THEME_TOKENS, key) ? own : THEME_TOKENS.dark);
  });

  it("hybrid shares every dark token", () => {
    expect(THEME_TOKENS.hybrid).toEqual(THEME_TOKENS.dark);
  });
});

describe("theme.css", () => {
  it.each(["dark", "hybrid", "aurora", "cool-light", "neon"])("gives the root of data-theme %j its table's tokens", (key) => {
    const declared = rootDeclarations(themeCss, key);
    const themed = [...declared].filter(([name]) => name === "color-scheme" || name in THEME_TOKENS.dark);
    expect(normalised(themed)).toEqual(normalised(tokenEntries(tokensFor(key))));
  });

  it("gives every theme the same fixed colours", () => {
    for (const key of ["dark", "aurora", "cool-light", "neon"]) {
      const declared = rootDeclarations(themeCss, key);
      const fixed = Object.keys(FIXED_COLOURS).map((name) => [name, declared.get(name) ?? "missing"] as [string, string]);
      expect(normalised(fixed)).toEqual(normalised(Object.entries(FIXED_COLOURS)));
    }
  });
});
