// Driving the page in the real Tindle window as a person would: values read from the page by
// script, and the real X pointer moved and clicked with xdotool at the elements' places.
import { execFileSync } from "node:child_process";
import type { TindleApp } from "./tindleApp.ts";
import { windowLayout } from "./x11.ts";

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Evaluates `script` (an expression giving JSON text) until `accept` takes its value; fails with the last value. */
export async function pageValue<T>(app: TindleApp, script: string, accept: (value: T) => boolean, what: string, timeoutMs = 30_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = JSON.parse(await app.evaluate(script)) as T;
    if (accept(value)) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(value)}`);
    await sleep(100);
  }
}

/** The element's box in screen pixels (scrolled into view first): its place in the page plus the web view's place on the screen. */
export async function screenBox(app: TindleApp, selector: string, timeoutMs = 10_000): Promise<Box> {
  const box = await pageValue<Box | null>(
    app,
    `JSON.stringify((() => { const e = document.querySelector(${JSON.stringify(selector)}); if (!e) return null;
      e.scrollIntoView({ block: "center" }); const r = e.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height }; })())`,
    (b) => b !== null && b.width > 0,
    `the element ${selector}`,
    timeoutMs,
  );
  const layout = windowLayout();
  if (!layout) throw new Error("the Tindle window is not on the screen");
  const { x, y, width, height } = box!;
  return { width, height, x: x + layout.host.absX, y: y + layout.host.absY };
}

/** Moves the real pointer there and clicks. */
export function clickAt(x: number, y: number) {
  execFileSync("xdotool", ["mousemove", "--sync", String(Math.round(x)), String(Math.round(y)), "click", "1"]);
}
