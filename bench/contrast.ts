// WCAG contrast of the text colours against the page's grounds, per theme, read from theme.css.
// Translucent text colours are first laid over the ground they are measured on.
// Prints a table and flags any ratio below 3:1; never fails.
//   npx tsx bench/contrast.ts

import { readFileSync } from "node:fs";
import { contrastRatio, parseColour, type Rgba } from "../page/src/theme/contrast";
import { rootDeclarations } from "../page/src/theme/themeCss";

const THEMES = ["dark", "aurora", "cool-light"];
const TEXTS = ["--c-text", "--c-muted", "--c-faint"];
const GROUNDS = ["--c-bg", "--c-panel", "--c-panel2"];
const FLOOR = 3;

const css = readFileSync(new URL("../page/src/styles/theme.css", import.meta.url), "utf8");

function colourOf(declarations: Map<string, string>, token: string): Rgba {
  const colour = parseColour(declarations.get(token) ?? "");
  if (!colour) throw new Error(`theme.css: ${token} is not a colour`);
  return colour;
}

const pad = (text: string, width: number) => text.padEnd(width);
console.log(pad("theme", 12) + pad("text", 11) + GROUNDS.map((ground) => pad(ground, 14)).join(""));
const flagged: string[] = [];
for (const theme of THEMES) {
  const declarations = rootDeclarations(css, theme);
  for (const text of TEXTS) {
    const cells = GROUNDS.map((ground) => {
      const ratio = contrastRatio(colourOf(declarations, text), colourOf(declarations, ground));
      const low = ratio < FLOOR;
      if (low) flagged.push(`${theme} ${text} on ${ground}: ${ratio.toFixed(2)}:1`);
      return pad(`${ratio.toFixed(2)}:1${low ? " !" : ""}`, 14);
    });
    console.log(pad(theme, 12) + pad(text, 11) + cells.join(""));
  }
}
console.log(flagged.length ? `\nBelow ${FLOOR}:1 (!):\n  ${flagged.join("\n  ")}` : `\nAll at or above ${FLOOR}:1.`);
