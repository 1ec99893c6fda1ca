// The extraction screen in the real Tindle window, used as a person would: the end-to-end build
// shows the shipped page (started at the resource-provider root, with the test run's own
// catalogue service behind the pass-through), and the test moves the real X pointer and presses
// real keys with xdotool at positions it reads from the page.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { readMidi } from "../../page/src/writers/testing/readMidi.ts";
import { e2eAppPath, repoRoot, TindleApp, type Report } from "./tindleApp.ts";
import { colours, windowLayout } from "./x11.ts";
import { clickAt, pageValue, screenBox } from "./pageInput.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const results = join(repoRoot, "build/test-results");

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the extraction screen in the Tindle window", () => {
  let home = "";
  let app: TindleApp;

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-extractor-"));
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  const toNative = (type: string, fromSeq = 0) =>
    app.reports.filter((r) => r.seq >= fromSeq && r.op === "toNative" && r.payload.type === type);
  const nextToNative = (type: string, fromSeq: number, timeoutMs = 10_000): Promise<Report> =>
    app.waitFor((r) => r.op === "toNative" && r.payload.type === type, timeoutMs, fromSeq);

  const noteOns = (base64: string) => readMidi(Buffer.from(base64, "base64")).events.filter((e) => e.type === "noteOn").length;

  test("the default starter loop is analysed, drawn, and its export reaches the drag strip", async () => {
    const view = await pageValue<{ state: string; hits: number; name: string; panels: string[] }>(
      app,
      `JSON.stringify({ state: document.querySelector(".extractor-view")?.dataset.state,
        hits: Number(document.querySelector(".extractor-view")?.dataset.hits ?? 0),
        name: document.querySelector("[data-role=source-name]")?.textContent ?? "",
        panels: Array.from(document.querySelectorAll("svg[data-panel]"), (e) => e.dataset.panel) })`,
      (v) => v.state === "analysed" && v.hits > 0,
      "the analysed screen",
    );
    expect(view.panels).toEqual(["transients", "midiout", "pocket", "velocity", "dna"]);
    expect(view.name.length).toBeGreaterThan(1);

    const exported = await app.waitFor((r) => r.op === "toNative" && r.payload.type === "exportState" && r.payload.filename !== "", 10_000);
    expect(exported.payload.filename).toMatch(/-groove\.mid$/);
    expect(noteOns(exported.payload.base64)).toBeGreaterThan(0);

    // The native strip below the page now reads "DRAG TO YOUR DAW — <file name>" in gold.
    const shot = join(results, "extractor-strip.png");
    const goldInStrip = () => {
      execFileSync("import", ["-window", "root", shot], { timeout: 20_000 });
      const { host } = windowLayout()!;
      const strip = colours(shot, host.absX + 20, host.absY + host.height + 4, 600, 26);
      return strip.filter(({ rgb: [r, g, b] }) => r > 150 && g > 100 && b < 90 && r > b + 80).reduce((n, c) => n + c.count, 0);
    };
    const deadline = Date.now() + 5_000;
    let gold = goldInStrip();
    while (gold <= 50 && Date.now() < deadline) gold = goldInStrip();
    expect(gold, `gold text in the drag strip of ${shot}`).toBeGreaterThan(50);
  });

  test("a click with the real pointer on a hit in Transients pins its voice (next uiState)", async () => {
    const index = await pageValue<number>(
      app,
      `JSON.stringify(Array.from(document.querySelectorAll("svg[data-panel=transients] [data-hit]"))
        .findIndex((e) => !e.hasAttribute("data-pinned")))`,
      (i) => i >= 0,
      "an unpinned hit",
    );
    const hit = await pageValue<string>(
      app,
      `JSON.stringify(document.querySelectorAll("svg[data-panel=transients] [data-hit]")[${index}].getAttribute("data-hit"))`,
      (h) => h !== null,
      "the hit's index",
    );
    const before = toNative("uiState").at(-1)!;
    const pinsBefore = Object.keys(JSON.parse(before.payload.json).overrides ?? {}).length;
    const box = await screenBox(app, `svg[data-panel=transients] [data-hit="${hit}"]`);
    const mark = app.mark;
    clickAt(box.x + box.width / 2, box.y + box.height * 0.7);

    const after = await nextToNative("uiState", mark);
    expect(Object.keys(JSON.parse(after.payload.json).overrides).length).toBe(pinsBefore + 1);
    await pageValue<boolean>(
      app,
      `JSON.stringify(document.querySelector('svg[data-panel=transients] [data-hit="${hit}"]')?.hasAttribute("data-pinned"))`,
      (pinned) => pinned,
      "the hit drawn as pinned",
    );
  });

  test("a note selected with the real pointer and deleted with the Delete key is gone from the next export; Ctrl+Z brings it back (screenshot)", async () => {
    const before = toNative("exportState").at(-1)!;
    const notesBefore = noteOns(before.payload.base64);
    const key = await pageValue<string>(
      app,
      `JSON.stringify(document.querySelector("svg[data-panel=midiout] [data-note]")?.getAttribute("data-note"))`,
      (k) => typeof k === "string",
      "a note in MIDI Out",
    );
    const box = await screenBox(app, `svg[data-panel=midiout] [data-note="${key}"]`);
    clickAt(box.x + box.width / 2, box.y + box.height / 2);
    await pageValue<boolean>(
      app,
      `JSON.stringify(document.querySelector('svg[data-panel=midiout] [data-note="${key}"]')?.hasAttribute("data-selected"))`,
      (selected) => selected,
      "the note selected",
      10_000,
    );

    const mark = app.mark;
    execFileSync("xdotool", ["key", "Delete"]);
    const after = await nextToNative("exportState", mark);
    expect(noteOns(after.payload.base64)).toBe(notesBefore - 1);
    await pageValue<boolean>(
      app,
      `JSON.stringify(document.querySelector('svg[data-panel=midiout] [data-note="${key}"]') === null)`,
      (gone) => gone,
      "the note gone from MIDI Out",
      10_000,
    );
    // Ctrl+Z brings it back.
    const undoMark = app.mark;
    execFileSync("xdotool", ["key", "ctrl+z"]);
    const undone = await nextToNative("exportState", undoMark);
    expect(noteOns(undone.payload.base64)).toBe(notesBefore);

    // For a person to look at: the analysed screen after these edits.
    execFileSync("import", ["-window", "root", join(results, "extractor-window.png")], { timeout: 20_000 });
  });
});
