// The extraction view in Chromium, driven by real pointer and keyboard input against the
// built page with a fake native side: every gesture must end in the right model change and
// the right "uiState" / "exportState" (and "sourceAudio", "saveExport", "dragExport").

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Locator, Page } from "playwright-core";
import { makeClip } from "../src/audio/clip.ts";
import { clipToWav } from "../src/audio/wav.ts";
import { ROOT, clickWav, fakeBackendScript, launchChromium, startServer, type StaticServer } from "./harness.ts";

let browser: Browser;
let server: StaticServer;

beforeAll(async () => {
  execFileSync(join(ROOT, "scripts/build-page.sh"), { stdio: "ignore" });
  server = await startServer();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

interface Payload {
  type: string;
  [field: string]: unknown;
}

interface View {
  page: Page;
  errors: string[];
  close(): Promise<void>;
}

/** A fresh page with the fake backend, the default starter loop analysed. */
async function openView(restore?: unknown): Promise<View> {
  const context = await browser.newContext({ viewport: { width: 1100, height: 1400 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript({ content: fakeBackendScript(restore) });
  await page.goto(`${server.origin}/`);
  await page.waitForSelector('.extractor-view[data-state="analysed"]');
  return { page, errors, close: () => context.close() };
}

const sent = (page: Page, type?: string): Promise<Payload[]> =>
  page.evaluate((t) => (window as any).__emitted.map((e: any) => e.payload).filter((p: Payload) => !t || p.type === t), type);

const forget = (page: Page) => page.evaluate(() => ((window as any).__emitted.length = 0));

/** Waits until `count` messages of the type have been sent since the last forget. */
async function waitSent(page: Page, type: string, count = 1): Promise<Payload[]> {
  await page.waitForFunction(
    ([t, n]) => (window as any).__emitted.filter((e: any) => e.payload.type === t).length >= (n as number),
    [type, count] as const,
  );
  return sent(page, type);
}

async function lastUiState(page: Page): Promise<Record<string, any>> {
  const states = await sent(page, "uiState");
  return JSON.parse(states.at(-1)!.json as string);
}

/** The edit state an action ends in (it must send at least one "uiState"). */
async function uiStateAfter(page: Page, action: () => Promise<unknown>): Promise<Record<string, any>> {
  await forget(page);
  await action();
  const states = await waitSent(page, "uiState");
  return JSON.parse(states.at(-1)!.json as string);
}

async function centre(locator: Locator): Promise<{ x: number; y: number }> {
  const box = (await locator.boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

/** Where on a range input the thumb sits for a value (Chromium's 14 px thumb). */
async function sliderPoint(slider: Locator, value: number): Promise<{ x: number; y: number }> {
  const box = (await slider.boundingBox())!;
  const [min, max] = await slider.evaluate((input: HTMLInputElement) => [Number(input.min), Number(input.max)]);
  const thumb = 14;
  return { x: box.x + thumb / 2 + ((value - min) / (max - min)) * (box.width - thumb), y: box.y + box.height / 2 };
}

async function dragSlider(page: Page, slider: Locator, from: number, to: number): Promise<void> {
  const start = await sliderPoint(slider, from);
  const end = await sliderPoint(slider, to);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(end.x, end.y, { steps: 6 });
  await page.mouse.up();
}

const control = (page: Page, name: string) => page.locator(`[data-control="${name}"]`);
const tile = (page: Page, caption: string) => page.locator(`.stat-tile[data-caption="${caption}"] .stat-value`);

describe("start-up with the default starter loop", () => {
  it("analyses the loop, shows every part and reports it", async () => {
    const { page, errors, close } = await openView();
    const types = (await sent(page)).map((p) => p.type);
    expect(types.slice(0, 3)).toEqual(["uiState", "exportState", "ready"]);
    const [exportState] = (await sent(page, "exportState")).slice(-1);
    expect(exportState.filename).toBe("demo-loop-94-groove.mid");
    expect(Buffer.from(exportState.base64 as string, "base64").subarray(0, 4).toString()).toBe("MThd");
    expect((await waitSent(page, "sourceAudio"))[0]).toEqual({ type: "sourceAudio", demo: true, name: "Demo Loop 94", bpm: 94 });
    expect(await lastUiState(page)).toMatchObject({ bpmOverride: 94, mapId: "gm" });
    expect(await page.locator('[data-role="badge"]').textContent()).toBe("Loop");
    expect(await page.locator('[data-role="source-name"]').textContent()).toBe("Demo Loop 94");
    expect(await control(page, "source-tempo").inputValue()).toBe("94");
    expect(await page.locator(".stat-tile .stat-caption").allTextContents()).toEqual([
      "BPM", "Hits", "Swing", expect.stringMatching(/^(Push|Drag)$/), "Tightness", "Bars",
    ]);
    expect(await tile(page, "BPM").textContent()).toBe("94");
    expect(Number(await tile(page, "Hits").textContent())).toBeGreaterThan(8);
    expect(await control(page, "play-loop").isDisabled()).toBe(false);
    expect(await control(page, "export").textContent()).toBe("⠿ ↓ Export .mid");
    for (const panel of ["transients", "midiout", "pocket", "velocity", "dna"]) {
      expect(await page.locator(`svg[data-panel="${panel}"] > *`).count(), panel).toBeGreaterThan(1);
    }
    const hits = await tile(page, "Hits").textContent();
    expect(String(await page.locator("[data-hit]").count())).toBe(hits);
    expect(String(await page.locator("[data-dot]").count())).toBe(hits);
    expect(await page.locator(".extractor-view").getAttribute("data-hits")).toBe(hits);
    expect(errors).toEqual([]);
    await close();
  });
});

describe("view states", () => {
  it("without a loop the view is empty: Loop, —, 120, Play disabled, the picker, no panels", async () => {
    server.routes.set("demo-loop-94.wav", null);
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript({ content: fakeBackendScript() });
    try {
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() =>
        performance.getEntriesByType("resource").some((e) => e.name.endsWith("demo-loop-94.wav")),
      );
      expect(await page.locator(".extractor-view").getAttribute("data-state")).toBe("empty");
      expect(await page.locator('[data-role="badge"]').textContent()).toBe("Loop");
      expect(await page.locator('[data-role="source-name"]').textContent()).toBe("—");
      expect(await control(page, "source-tempo").inputValue()).toBe("120");
      expect(await control(page, "play-loop").isDisabled()).toBe(true);
      expect(await page.locator("[data-file-picker]").isVisible()).toBe(true);
      expect(await page.locator(".stats-row, [data-panel], .bottom-bar, [data-control='trim']").count()).toBe(0);
    } finally {
      server.routes.delete("demo-loop-94.wav");
      await context.close();
    }
  });

  it("on the library tab the view keeps its state and leaves Space and Ctrl+Z alone", async () => {
    const { page, close } = await openView();
    await uiStateAfter(page, () => control(page, "single").click());
    await page.locator(".tab-button", { hasText: "Ostrel Library" }).click();
    await page.evaluate(() => {
      (window as any).__keys = [];
      document.addEventListener("keydown", (e) => (window as any).__keys.push(e.key));
    });
    await forget(page);
    await page.keyboard.press(" ");
    await page.keyboard.press("Control+z");
    expect(await page.evaluate(() => (window as any).__keys)).toEqual([" ", "Control", "z"]);
    await page.locator(".tab-button", { hasText: "Extractor" }).click();
    expect(await control(page, "single").getAttribute("class")).toContain("current");
    expect(await sent(page, "uiState")).toEqual([]);
    await close();
  });
});

describe("source card and bottom bar", () => {
  let view: View;
  beforeAll(async () => {
    view = await openView();
  });
  afterAll(() => view.close());

  it("each control sets its field, and undo and redo walk through them", async () => {
    const { page } = view;
    const steps: [string, () => Promise<unknown>, (s: Record<string, any>) => unknown, unknown][] = [
      ["Single", () => control(page, "single").click(), (s) => s.layered, false],
      ["Grid 8th", () => control(page, "grid-8th").click(), (s) => s.gridDiv, 2],
      ["KICK drag", () => dragSlider(page, control(page, "gain-kick"), 100, 150), (s) => s.gains.kick > 1.3, true],
      ["Pocket drag", () => dragSlider(page, control(page, "pocket"), 100, 40), (s) => s.feelTiming < 60, true],
      ["Export Map", () => control(page, "export-map").selectOption("bfd"), (s) => s.mapId, "bfd"],
      ["Adaptive", () => control(page, "engine-adaptive").click(), (s) => s.engine, "adaptive"],
    ];
    const states: Record<string, any>[] = [await lastUiState(page)];
    // The classic engine is the edit state without an engine field.
    expect(states[0]).not.toHaveProperty("engine");
    for (const [name, act, read, expected] of steps) {
      const state = await uiStateAfter(page, act);
      expect(read(state), name).toBe(expected);
      states.push(state);
    }
    // The slider readings follow the model; the export follows the map.
    expect(await page.locator(".slider-value").first().textContent()).toBe(`${states[4].feelTiming}%`);
    expect((await sent(page, "exportState")).at(-1)!.filename).toBe("demo-loop-94-groove-bfd.mid");
    expect(await page.evaluate(() => localStorage.getItem("ostrel.tindle.map"))).toBe("bfd");

    // Back through every step (each drag is one), then forward again; each sends its export too.
    await page.locator(".stats-row").click();
    const walked: Record<string, any>[] = [];
    await forget(page);
    for (let i = 0; i < steps.length; i++) walked.push(await uiStateAfter(page, () => page.keyboard.press("Control+z")));
    expect(walked).toEqual(states.slice(0, -1).reverse());
    expect(walked[0]).not.toHaveProperty("engine");
    expect(await control(page, "engine-classic").getAttribute("class")).toContain("current");
    expect(await page.locator(".extractor-view").getAttribute("data-undo")).toBe("0");
    expect(await control(page, "layered").getAttribute("class")).toContain("current");
    const forward = [
      await uiStateAfter(page, () => page.keyboard.press("Control+Shift+z")),
      await uiStateAfter(page, () => page.keyboard.press("Control+y")),
    ];
    expect(forward).toEqual([states[1], states[2]]);
    await forget(page);
    await page.keyboard.press("Control+z");
    await waitSent(page, "exportState");
  });

  it("a double-click sets Pocket and Dynamics back to 100", async () => {
    const { page } = view;
    for (const name of ["pocket", "dynamics"]) {
      await dragSlider(page, control(page, name), 100, 130);
      await page.waitForFunction((n) => (document.querySelector(`[data-control="${n}"]`) as HTMLInputElement).value !== "100", name);
      await control(page, name).dblclick();
      await page.waitForFunction((n) => (document.querySelector(`[data-control="${n}"]`) as HTMLInputElement).value === "100", name);
      const state = await lastUiState(page);
      expect(name === "pocket" ? state.feelTiming : state.feelDynamics, name).toBe(100);
    }
    expect(await page.locator(".slider-value").allTextContents()).toEqual(["100%", "100%"]);
  });

  it("Reset brings back gains and Layered and keeps grid, feel and map", async () => {
    const { page } = view;
    await control(page, "single").click();
    await uiStateAfter(page, () => dragSlider(page, control(page, "gain-hat"), 100, 40));
    await uiStateAfter(page, () => dragSlider(page, control(page, "pocket"), 100, 70));
    const before = await lastUiState(page);
    expect(before).toMatchObject({ layered: false, feelTiming: expect.any(Number) });
    expect(before.feelTiming).not.toBe(100);
    const state = await uiStateAfter(page, () => control(page, "reset").click());
    expect(state).toEqual({ ...before, gains: { kick: 1, snare: 1, hat: 1 }, layered: true });
  });

  it("the Export button saves on click and hands the file over on drag", async () => {
    const { page } = view;
    await control(page, "export-map").selectOption("gm");
    await page.waitForFunction(() => (window as any).__emitted.filter((e: any) => e.payload.type === "exportState").at(-1).payload.filename === "demo-loop-94-groove.mid");
    const current = (await sent(page, "exportState")).at(-1)!;
    await forget(page);
    await control(page, "export").click();
    expect((await waitSent(page, "saveExport"))[0]).toEqual({ type: "saveExport", filename: current.filename, base64: current.base64 });
    const from = await centre(control(page, "export"));
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(from.x - 80, from.y - 60, { steps: 5 });
    await page.mouse.up();
    expect((await waitSent(page, "dragExport"))[0]).toEqual({ type: "dragExport", filename: current.filename, base64: current.base64 });
  });

  it("without the head shim the Export button downloads, and its drag carries a DownloadURL", async () => {
    const { page } = view;
    await forget(page);
    await control(page, "export-map").selectOption("bfd");
    const [current] = await waitSent(page, "exportState");
    expect(current.filename).toBe("demo-loop-94-groove-bfd.mid");
    await page.evaluate(() => {
      const w = window as any;
      w.__shim = w.ostrelDesktop;
      delete w.ostrelDesktop;
      w.__dragData = [];
      window.addEventListener("dragstart", (e) => w.__dragData.push([e.dataTransfer!.getData("DownloadURL"), e.dataTransfer!.effectAllowed]));
    });
    try {
      await forget(page);
      const [download] = await Promise.all([page.waitForEvent("download"), control(page, "export").click()]);
      expect(download.suggestedFilename()).toBe(current.filename);
      const from = await centre(control(page, "export"));
      await drag(page, from, -80, -60);
      await page.waitForFunction(() => (window as any).__dragData.length > 0);
      expect(await page.evaluate(() => (window as any).__dragData[0])).toEqual([
        `audio/midi:${current.filename}:data:audio/midi;base64,${current.base64}`,
        "copy",
      ]);
      expect((await sent(page)).map((p) => p.type)).not.toContain("saveExport");
    } finally {
      await page.evaluate(() => ((window as any).ostrelDesktop = (window as any).__shim));
    }
  });

  it("an audio export reports nothing to export until its WAV is rendered", async () => {
    const { page } = view;
    await forget(page);
    await control(page, "export-map").selectOption("wav-loop");
    const [pending, rendered] = await waitSent(page, "exportState", 2);
    expect(pending).toEqual({ type: "exportState", filename: "", base64: "" });
    expect(rendered.filename).toBe("demo-loop-94-loop.wav");
    expect(Buffer.from(rendered.base64 as string, "base64").subarray(0, 4).toString()).toBe("RIFF");
    expect(await control(page, "export").textContent()).toBe("⠿ ↓ Export .wav");
    expect(await page.locator("label:has(> .map-select)").getAttribute("title")).toBe(
      "render audio: the loop, the MIDI groove through the current kit, or both together",
    );
    await uiStateAfter(page, () => control(page, "export-map").selectOption("gm"));
  });

  it("the Source field: cleared is 120, typed tempi in 40-220 apply, others are held back with a note", async () => {
    const { page } = view;
    const field = control(page, "source-tempo");
    const note = page.locator('[data-role="tempo-note"]');
    const cases: [string, number | null, boolean][] = [
      ["", null, false],
      ["0", null, false],
      ["96", 96, false],
      ["39", 96, true],
      ["221", 96, true],
      // The number field reads letters as no number at all.
      ["abc", null, false],
    ];
    for (const [typed, bpm, noted] of cases) {
      await field.click();
      await page.keyboard.press("Control+a");
      if (typed === "") await page.keyboard.press("Backspace");
      else await page.keyboard.type(typed);
      expect((await lastUiState(page)).bpmOverride, typed).toBe(bpm);
      expect(await tile(page, "BPM").textContent(), typed).toBe(String(bpm ?? 120));
      expect(await note.isVisible(), typed).toBe(noted);
      await page.keyboard.press("Tab");
      expect(await field.inputValue(), typed).toBe(String(bpm ?? 120));
    }
    // The whole visit to the field is one undo step.
    expect((await uiStateAfter(page, () => page.keyboard.press("Control+z"))).bpmOverride).toBe(96);
  });

  it("Space is taken from the page outside text fields and left alone inside them", async () => {
    const { page } = view;
    await page.evaluate(() => {
      (window as any).__spaces = [];
      document.addEventListener("keydown", (e) => e.key === " " && (window as any).__spaces.push((e.target as Element).tagName));
    });
    await page.locator(".stats-row").click();
    await page.keyboard.press(" ");
    await control(page, "source-tempo").click();
    await page.keyboard.press(" ");
    const { gridDiv } = await lastUiState(page);
    await control(page, gridDiv === 8 ? "grid-8th" : "grid-32nd").focus();
    await page.keyboard.press(" ");
    // Only the field's Space reached the page; the focused grid button was not pressed by it.
    expect(await page.evaluate(() => (window as any).__spaces)).toEqual(["INPUT"]);
    expect((await lastUiState(page)).gridDiv).toBe(gridDiv);
  });
});

const clickAt = (page: Page, at: { x: number; y: number }) => page.mouse.click(at.x, at.y);

/** Presses at one point, moves by (dx, dy) in a few steps, and releases. */
async function drag(page: Page, from: { x: number; y: number }, dx: number, dy: number): Promise<void> {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + dx, from.y + dy, { steps: 8 });
  await page.mouse.up();
}

const hitArea = (page: Page, index: number) => page.locator(`[data-hit="${index}"]`);
const note = (page: Page, key: string) => page.locator(`[data-note="${key}"]`);
const noteKeys = (page: Page): Promise<string[]> =>
  page.locator("[data-note]").evaluateAll((notes) => notes.map((n) => n.getAttribute("data-note")!));
const selectedKeys = (page: Page): Promise<string[]> =>
  page.locator("[data-note][data-selected]").evaluateAll((notes) => notes.map((n) => n.getAttribute("data-note")!));

/** A point in a hit's area near the top of its stem, where the dot is. */
async function hitPoint(page: Page, index: number): Promise<{ x: number; y: number }> {
  const box = (await hitArea(page, index).boundingBox())!;
  return { x: box.x + box.width / 2, y: box.y + box.height * 0.5 };
}

/** A point on MIDI Out's row of `lane`, halfway between two notes of that row, so on empty space. */
async function emptyMidiPoint(page: Page, lane: string): Promise<{ x: number; y: number }> {
  const boxes = await page.locator(`[data-note$=":${lane}"]`).evaluateAll((notes) =>
    notes.map((n) => n.getBoundingClientRect()).map((r) => ({ x: r.x, y: r.y, width: r.width, height: r.height })),
  );
  boxes.sort((a, b) => a.x - b.x);
  const gap = boxes.findIndex((b, i) => i > 0 && b.x - (boxes[i - 1].x + boxes[i - 1].width) > 24);
  const left = boxes[gap - 1];
  return { x: (left.x + left.width + boxes[gap].x) / 2, y: left.y + left.height / 2 };
}

describe("gestures on the groove panels", () => {
  let view: View;
  beforeAll(async () => {
    view = await openView();
  });
  afterAll(() => view.close());

  it("each gesture makes its edit, and undo and redo walk the mixed series", async () => {
    const { page, errors } = view;
    const initial = await lastUiState(page);
    const hitsBefore = Number(await tile(page, "Hits").textContent());
    const states: Record<string, any>[] = [];
    const step = async (name: string, act: () => Promise<unknown>, check: (s: Record<string, any>) => void) => {
      const state = await uiStateAfter(page, act);
      check(state);
      states.push(state);
    };

    await step("Transients click pins", async () => clickAt(page, await hitPoint(page, 2)), (s) =>
      expect(s.overrides).toEqual({ 2: "low" }),
    );
    expect(await hitArea(page, 2).getAttribute("data-pinned")).toBe("");
    expect(await page.locator('[data-role="pin-note"]').textContent()).toBe("wrong voice? click the hit in Transients to pin it · 1 pinned");

    // 40 px up is a change of round(40 · 0.9) = 36 on the velocity at the press (read from the hover text).
    await page.mouse.move((await hitPoint(page, 3)).x, (await hitPoint(page, 3)).y);
    const hoverText = await page.locator('svg[data-panel="transients"] [data-hover-text]').textContent();
    const pressed = Number(/vel (\d+)/.exec(hoverText!)![1]);
    await step("Transients drag sets the velocity", async () => drag(page, await hitPoint(page, 3), 0, -40), (s) =>
      expect(s.velOverrides).toEqual({ 3: Math.min(127, pressed + 36) }),
    );
    await step("Pocket drag nudges the timing", async () => drag(page, await centre(page.locator('[data-dot="4"]')), 0, 12), (s) =>
      expect(s.timeOverrides[4]).toBeGreaterThan(0),
    );

    const [first, second] = (await noteKeys(page)).filter((key) => key.endsWith(":high"));
    await note(page, first).click();
    await note(page, second).click({ modifiers: ["Shift"] });
    expect(await selectedKeys(page)).toEqual([first, second]);
    await step("MIDI Out drag moves the selection", async () => drag(page, await centre(note(page, second)), 25, 0), (s) =>
      expect(Object.keys(s.timeOverrides).sort()).toEqual([first.split(":")[0], "4", second.split(":")[0]].sort()),
    );

    await step("double-click on empty space adds a note", async () => {
      const at = await emptyMidiPoint(page, "mid");
      await page.mouse.dblclick(at.x, at.y);
    }, (s) => expect(s.addedNotes).toEqual([expect.objectContaining({ id: 1, band: "mid", velocity: 100 })]));
    await step("double-click on the added note removes it", () => note(page, "a1:mid").dblclick(), (s) => expect(s.addedNotes).toEqual([]));

    // A lasso over the start of the lanes, then Delete.
    const svg = (await page.locator('svg[data-panel="midiout"]').boundingBox())!;
    const lassoFrom = { x: svg.x + 2, y: svg.y + 2 };
    await drag(page, lassoFrom, svg.width * 0.3, svg.height - 4);
    const lassoed = await selectedKeys(page);
    expect(lassoed.length).toBeGreaterThan(2);
    await step("Delete removes the selection", () => page.keyboard.press("Delete"), (s) =>
      expect(Object.keys(s.removedNotes).length + Object.keys(s.removedVoices).length).toBeGreaterThan(0),
    );
    expect(await selectedKeys(page)).toEqual([]);

    const step0 = page.locator('[data-panel="dna"] [data-state="hits"]').first();
    const muted = await step0.getAttribute("data-step");
    await step("Groove DNA click mutes a step", () => step0.click(), (s) => expect(s.muteSteps).toEqual({ [muted!]: true }));
    expect(Number(await tile(page, "Hits").textContent())).toBeLessThan(hitsBefore);

    // A click on empty Transients space sets the start mark; a double-click clears it. Neither is an edit.
    await forget(page);
    const between = await hitPoint(page, 0);
    const next = await hitPoint(page, 1);
    await page.mouse.click((between.x + next.x) / 2, between.y - 40);
    expect(await page.locator("[data-start-mark]").count()).toBe(1);
    await page.mouse.dblclick((between.x + next.x) / 2, between.y - 40);
    expect(await page.locator("[data-start-mark]").count()).toBe(0);
    expect(await sent(page, "uiState")).toEqual([]);

    const back: Record<string, any>[] = [];
    for (let i = 0; i < states.length; i++) back.push(await uiStateAfter(page, () => page.keyboard.press("Control+z")));
    expect(back).toEqual([...states.slice(0, -1).reverse(), initial]);
    const forward: Record<string, any>[] = [];
    for (let i = 0; i < states.length; i++) forward.push(await uiStateAfter(page, () => page.keyboard.press("Control+y")));
    expect(forward).toEqual(states);
    expect(errors).toEqual([]);
  });
});

describe("edge cases of the groove panels", () => {
  it("a single-row map: Delete removes whole hits and a drag never changes a lane", async () => {
    const { page, errors, close } = await openView();
    await control(page, "export-map").selectOption("template");
    await page.waitForSelector('svg[data-panel="midiout"][data-rows="1"]');
    const keys = await noteKeys(page);
    expect(keys.every((key) => key.endsWith(":all"))).toBe(true);
    const moved = await uiStateAfter(page, async () => drag(page, await centre(note(page, keys[1])), 20, 30));
    expect([Object.keys(moved.timeOverrides), moved.overrides]).toEqual([[keys[1].split(":")[0]], {}]);
    // A note well away from the moved one.
    const far = keys[keys.length - 2];
    await note(page, far).click();
    const removed = await uiStateAfter(page, () => page.keyboard.press("Delete"));
    expect([removed.removedNotes, removed.removedVoices]).toEqual([{ [far.split(":")[0]]: true }, {}]);
    expect(errors).toEqual([]);
    await close();
  });

  it("Delete in the same task as a new selection removes that selection; the hover hit stays on its hit", async () => {
    const { page, errors, close } = await openView();
    await control(page, "export-map").selectOption("template");
    await page.waitForSelector('svg[data-panel="midiout"][data-rows="1"]');
    const keys = await noteKeys(page);
    await note(page, keys[2]).click();
    // A press and release on another note, then Delete, before the page gets to render or paint.
    const removed = await uiStateAfter(page, () =>
      note(page, keys[5]).evaluate((target) => {
        const box = target.getBoundingClientRect();
        const at = { clientX: box.x + box.width / 2, clientY: box.y + box.height / 2, pointerId: 1, isPrimary: true, bubbles: true, button: 0 };
        target.dispatchEvent(new PointerEvent("pointerdown", { ...at, buttons: 1 }));
        target.dispatchEvent(new PointerEvent("pointerup", at));
        document.body.dispatchEvent(new KeyboardEvent("keydown", { key: "Delete", bubbles: true, cancelable: true }));
      }),
    );
    expect(removed.removedNotes).toEqual({ [keys[5].split(":")[0]]: true });

    // Hover a later Pocket dot, then delete an earlier hit: the hover text still names the same hit.
    await note(page, keys[0]).click();
    const dot = await centre(page.locator('[data-dot="8"]'));
    await page.mouse.move(dot.x, dot.y);
    const hoverText = page.locator('svg[data-panel="pocket"] [data-hover-text]');
    const before = await hoverText.textContent();
    await uiStateAfter(page, () => page.keyboard.press("Delete"));
    expect(await hoverText.textContent()).toBe(before);
    expect(await page.locator('[data-dot="7"]').getAttribute("r")).toBe("6");
    expect(errors).toEqual([]);
    await close();
  });

  it("Reset after pins, a deleted hat and a mute brings back detection and keeps Pocket and Dynamics", async () => {
    const { page, close } = await openView();
    for (const index of [0, 1, 2]) await uiStateAfter(page, async () => clickAt(page, await hitPoint(page, index)));
    const keys = await noteKeys(page);
    const layeredHat = keys.find((key) => key.endsWith(":high") && keys.some((k) => k !== key && k.split(":")[0] === key.split(":")[0]))!;
    const hatGone = await uiStateAfter(page, () => note(page, layeredHat).dblclick());
    expect(hatGone.removedVoices).toEqual({ [layeredHat.split(":")[0]]: ["high"] });
    await uiStateAfter(page, () => page.locator('[data-panel="dna"] [data-state="hits"]').first().click());
    await uiStateAfter(page, () => dragSlider(page, control(page, "pocket"), 100, 50));
    await uiStateAfter(page, () => dragSlider(page, control(page, "dynamics"), 100, 120));
    const before = await lastUiState(page);
    expect(Object.keys(before.overrides)).toHaveLength(3);
    const reset = await uiStateAfter(page, () => control(page, "reset").click());
    expect(reset).toEqual({ ...before, overrides: {}, removedVoices: {}, muteSteps: {} });
    expect(await noteKeys(page)).toContain(layeredHat);
    expect(await page.locator("[data-pinned]").count()).toBe(0);
    expect(await page.locator('[data-role="pin-note"]').textContent()).toBe("wrong voice? click the hit in Transients to pin it");
    await close();
  });
});

describe("the trim panel", () => {
  it("applies a one-bar trim: the cut is analysed, reported with its audio and starts a new history", async () => {
    const { page, errors, close } = await openView();
    await uiStateAfter(page, () => control(page, "grid-8th").click());
    await control(page, "trim").click();
    expect(await control(page, "trim").getAttribute("class")).toContain("open");
    await page.locator("[data-trim-bars='1']").click();
    await forget(page);
    await page.locator("[data-trim-apply]").click();
    const [report] = await waitSent(page, "sourceAudio");
    expect(report).toMatchObject({ type: "sourceAudio", demo: false, name: "Demo Loop 94", bpm: 94 });
    const wavBytes = Buffer.from(report.wavBase64 as string, "base64").length;
    expect(Math.abs((wavBytes - 44) / 2 / 44100 - 240 / 94)).toBeLessThan(0.01);
    await page.waitForSelector('.extractor-view[data-state="analysed"]');
    expect(await page.locator("[data-trim-panel]").count()).toBe(0);
    expect(await page.locator(".extractor-view").getAttribute("data-undo")).toBe("0");
    expect(await tile(page, "Bars").textContent()).toBe("1×8");
    expect(errors).toEqual([]);
    await close();
  });
});

describe("loading files and bad input", () => {
  const silentWav = (frames: number) => clipToWav(makeClip(44100, [new Float32Array(frames)]));

  async function pick(page: Page, name: string, bytes: Uint8Array, mimeType = "audio/wav"): Promise<void> {
    await page.locator("[data-file-input]").setInputFiles({ name, mimeType, buffer: Buffer.from(bytes) });
    await page.waitForFunction((n) => document.querySelector('[data-role="source-name"]')?.textContent === n, name);
    await page.waitForSelector('.extractor-view:not([data-state="loading"])');
  }

  it("badges, decode errors, silence, a few samples and a drop without audio each get their own screen", async () => {
    const { page, errors, close } = await openView();
    // Every screen the view passes through: its state, the busy text, whether panels show.
    await page.evaluate(() => {
      const seen: string[] = ((window as any).__screens = []);
      const view = document.querySelector(".extractor-view")!;
      new MutationObserver(() => {
        const busy = [...view.querySelectorAll(".view-note")].some((n) => n.textContent === "Listening for transients…");
        seen.push(`${view.getAttribute("data-state")}|${busy}|${view.querySelector("[data-panel]") !== null}`);
      }).observe(view, { subtree: true, childList: true, attributes: true, characterData: true });
    });
    const state = () => page.locator(".extractor-view").getAttribute("data-state");
    const badge = () => page.locator('[data-role="badge"]').textContent();
    const message = () => page.locator('[data-role="message"]').textContent();
    const loads: [string, Uint8Array, string, string, string | null][] = [
      // name, bytes, badge, state, hits
      ["DAW capture 3 · auto-loop 4 bars.wav", clickWav(2), "DAW Capture", "analysed", null],
      ["daw capture 3.wav", clickWav(2), "Loop", "analysed", null],
      ["silence.wav", silentWav(44100), "Loop", "analysed", "0"],
      ["five-samples.wav", silentWav(5), "Loop", "analysed", "0"],
      ["notes.txt", new TextEncoder().encode("just some text"), "Loop", "error", null],
    ];
    for (const [name, bytes, expectedBadge, expectedState, hits] of loads) {
      await pick(page, name, bytes);
      expect([await badge(), await state()], name).toEqual([expectedBadge, expectedState]);
      if (hits !== null) expect(await tile(page, "Hits").textContent(), name).toBe(hits);
    }
    expect(await message()).toBe('Couldn\'t decode "notes.txt" — is it an audio file?');
    const screens = new Set(await page.evaluate(() => (window as any).__screens as string[]));
    expect([...screens].filter((s) => s.startsWith("loading"))).toEqual(["loading|true|false"]);
    expect(await page.locator(".stats-row, [data-panel], [data-control='trim']").count()).toBe(0);
    expect((await sent(page, "exportState")).at(-1)).toEqual({ type: "exportState", filename: "", base64: "" });

    // A good file again, then a drop of text only: the message joins, the clip stays.
    await pick(page, "loop.wav", clickWav(2));
    expect(await page.locator('[data-role="message"]').count()).toBe(0);
    await page.locator(".source-card").evaluate((target) => {
      const data = new DataTransfer();
      data.items.add(new File(["plain text"], "readme.txt", { type: "text/plain" }));
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    });
    await page.waitForSelector('[data-role="message"]');
    expect(await message()).toBe("Drop an audio file (wav, aiff, mp3, m4a, flac…).");
    expect([await state(), await page.locator('[data-role="source-name"]').textContent()]).toEqual(["analysed", "loop.wav"]);
    expect(errors).toEqual([]);
    await close();
  });

  it("a restore document with indices beyond the hits keeps its settings and shows the loop", async () => {
    const uiState = JSON.stringify({ sensitivity: 0.5, feelTiming: 80, mapId: "bfd", overrides: { 999: "low" }, velOverrides: { 1000: 3 } });
    const { page, errors, close } = await openView({ uiState, name: "Demo Loop 94", bpm: 94, demo: true });
    await page.waitForFunction(() => document.querySelector(".extractor-view")?.getAttribute("data-load-id") === "500000");
    await page.waitForSelector('.extractor-view[data-state="analysed"]');
    await page.waitForFunction(() => (document.querySelector('[data-control="pocket"]') as HTMLInputElement | null)?.value === "80");
    expect(await lastUiState(page)).toMatchObject({ feelTiming: 80, mapId: "bfd", overrides: { 999: "low" } });
    expect(await page.locator('[data-role="pin-note"]').textContent()).toBe("wrong voice? click the hit in Transients to pin it");
    expect(errors).toEqual([]);
    await close();
  });
});
