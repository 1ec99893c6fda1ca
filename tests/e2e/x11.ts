// The Tindle window seen from the X server: where the top-level window and the web view's
// embedded host window sit, and the colours of a screenshot's rectangle.
import { execFileSync } from "node:child_process";

export const editorHeight = 810;

export interface Geometry {
  id: string;
  width: number;
  height: number;
  x: number;
  y: number;
}

const geometryLine = /^\s*(0x[0-9a-f]+) .*?\s(\d+)x(\d+)([+-]\d+)([+-]\d+)\s+([+-]\d+)([+-]\d+)\s*$/;

function parseTree(text: string): (Geometry & { line: string; absX: number; absY: number })[] {
  return text.split("\n").flatMap((line) => {
    const m = geometryLine.exec(line);
    if (!m) return [];
    return [{ line, id: m[1], width: +m[2], height: +m[3], x: +m[4], y: +m[5], absX: +m[6], absY: +m[7] }];
  });
}

/** The application's top-level window (named "Tindle", larger than the editor) and the embedded web view's host inside it. */
export function windowLayout() {
  const top = parseTree(windowTree(["-root", "-tree"])).find(
    (w) => w.line.includes('"Tindle"') && w.height > editorHeight && w.width > 1000,
  );
  if (!top) return undefined;
  const children = parseTree(windowTree(["-tree", "-id", top.id]));
  const host = children.find((w) => w.width > 1000 && w.height > 700 && !w.line.includes('"Tindle"'));
  return host ? { top, host } : undefined;
}

/** For a failure message: the named windows on the screen, with their sizes and places. */
export function namedWindows(): string[] {
  return windowTree(["-root", "-tree"])
    .split("\n")
    .filter((line) => /"[^"]+"/.test(line) && geometryLine.test(line))
    .map((line) => line.trim().replace(/\s+/g, " "))
    .slice(0, 20);
}

/** xwininfo's tree, or nothing when a window went away while it was being read (a closing app's). */
function windowTree(args: string[]): string {
  try {
    return execFileSync("xwininfo", args, { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  } catch {
    return "";
  }
}

/** Colour counts in a rectangle of a screenshot, from ImageMagick's histogram. */
export function colours(png: string, x: number, y: number, width: number, height: number): { rgb: number[]; count: number }[] {
  const text = execFileSync("convert", [png, "-crop", `${width}x${height}+${x}+${y}`, "+repage", "-format", "%c", "histogram:info:-"], { encoding: "utf8" });
  return text.split("\n").flatMap((line) => {
    const m = /^\s*(\d+): \((\d+),(\d+),(\d+)/.exec(line);
    return m ? [{ count: +m[1], rgb: [+m[2], +m[3], +m[4]] }] : [];
  });
}

