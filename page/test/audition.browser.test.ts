// Audition in the extraction view, in Chromium against the built page and a fake native side:
// the play buttons and Space send the preview messages in order, changes while playing restart
// after their quiet spells (timed on the page's clock), the kits and the custom kit panel, the
// mixer's meters, and the audio exports.

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { ROOT, fakeBackendScript, launchChromium, startServer, type StaticServer } from "./harness.ts";

let browser: Browser;
let server: StaticServer;

/** A small one-shot catalogue: two kicks (one not free), one snare, no hat. */
const CATALOGUE = {
  samples: [
    { slug: "backbeat-essentials", voice: "kick", file: "Kick 01.wav", label: "Deep Kick", pack: "Backbeat Essentials", free: true },
    { slug: "pocket-funk-vol-2", voice: "kick", file: "kick-tight.wav", label: "Tight Kick", pack: "Pocket Funk Vol 2", free: false },
    { slug: "backbeat-essentials", voice: "snare", file: "snare.wav", label: "Crack Snare", pack: "Backbeat Essentials", free: true },
  ],
};

beforeAll(async () => {
  execFileSync(join(ROOT, "scripts/build-page.sh"), { stdio: "ignore" });
  server = await startServer();
  server.routes.set("ostrelapi/plugin/oneshots", new TextEncoder().encode(JSON.stringify(CATALOGUE)));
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

/** A message the page sent, with the page-clock time it arrived at the fake backend. */
interface Sent {
  payload: Payload;
  at: number;
}

interface View {
  page: Page;
  errors: string[];
  close(): Promise<void>;
}

const PREVIEW = ["previewBuffer", "previewPlay", "previewStop"];

async function openView(storage: Record<string, string> = {}): Promise<View> {
  const context = await browser.newContext({ viewport: { width: 1100, height: 1400 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript((items) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  await page.addInitScript({ content: fakeBackendScript() });
  await page.goto(`${server.origin}/`);
  await page.waitForSelector('.extractor-view[data-state="analysed"]');
  return { page, errors, close: () => context.close() };
}

const control = (page: Page, name: string) => page.locator(`[data-control="${name}"]`);

const forget = (page: Page) => page.evaluate(() => ((window as any).__emitted.length = 0));

const emitted = (page: Page): Promise<Sent[]> =>
  page.evaluate(() => (window as any).__emitted.map((e: any) => ({ payload: e.payload, at: e.at })));

/** The preview messages since the last forget, in order. */
async function previews(page: Page): Promise<Payload[]> {
  return (await emitted(page)).map((e) => e.payload).filter((p) => PREVIEW.includes(p.type));
}

/** Waits until `count` messages of the type have been sent since the last forget. */
async function waitSent(page: Page, type: string, count = 1): Promise<Sent[]> {
  await page.waitForFunction(
    ([t, n]) => (window as any).__emitted.filter((e: any) => e.payload.type === t).length >= (n as number),
    [type, count] as const,
  );
  return (await emitted(page)).filter((e) => e.payload.type === type);
}

/** The preview messages an action sends, once the last expected one has arrived. */
async function previewsAfter(page: Page, action: () => Promise<unknown>, until: string): Promise<string[]> {
  await forget(page);
  await action();
  await waitSent(page, until);
  return (await previews(page)).map((p) => p.type);
}

/** Seconds of a 16-bit PCM WAV, from its format and data chunks. */
function wavSeconds(wav: Buffer): number {
  let at = 12;
  let bytesPerSecond = 0;
  while (at + 8 <= wav.length) {
    const id = wav.subarray(at, at + 4).toString();
    const size = wav.readUInt32LE(at + 4);
    if (id === "fmt ") bytesPerSecond = wav.readUInt32LE(at + 16);
    if (id === "data") return size / bytesPerSecond;
    at += 8 + size + (size % 2);
  }
  return NaN;
}

/** The starter loop's length: the source clip of every test here. */
const DEMO_SECONDS = wavSeconds(readFileSync(join(ROOT, "resources/demo-loop-94.wav")));

describe("play buttons and Space", () => {
  let view: View;
  beforeAll(async () => {
    view = await openView();
  });
  afterAll(() => view.close());

  it("each button sends its buffer and play, shows Pause, and stops on a second click", async () => {
    const { page } = view;
    const loop = control(page, "play-loop");
    expect(await loop.isDisabled()).toBe(false);
    expect(await previewsAfter(page, () => loop.click(), "previewPlay")).toEqual(["previewBuffer", "previewPlay"]);
    const [buffer] = await waitSent(page, "previewBuffer");
    const wav = Buffer.from(buffer.payload.base64 as string, "base64");
    expect([wav.subarray(0, 4).toString(), wav.readUInt16LE(22)]).toEqual(["RIFF", 2]);
    expect(buffer.payload.loopEndSec).toBeCloseTo(wavSeconds(wav), 3);
    expect(buffer.payload.loopEndSec).toBeCloseTo(DEMO_SECONDS, 2);
    expect((await waitSent(page, "previewPlay"))[0].payload).toEqual({ type: "previewPlay", offsetSec: 0 });
    expect(await loop.textContent()).toBe("⏸ Pause");
    expect(await previewsAfter(page, () => loop.click(), "previewStop")).toEqual(["previewStop"]);
    expect(await loop.textContent()).toBe("▶ Play loop");

    const midi = control(page, "play-midi");
    const both = control(page, "play-both");
    expect(await previewsAfter(page, () => midi.click(), "previewPlay")).toEqual(["previewBuffer", "previewPlay"]);
    expect([await midi.textContent(), await both.textContent()]).toEqual(["⏸ Pause", "♪♪ Play Both"]);
    // Another mode stops the running one first.
    expect(await previewsAfter(page, () => both.click(), "previewPlay")).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
    expect([await midi.textContent(), await both.textContent()]).toEqual(["♪ Play MIDI", "⏸ Pause"]);
    expect(await previewsAfter(page, () => both.click(), "previewStop")).toEqual(["previewStop"]);
    expect(await page.locator('[data-tour="audition"]').count()).toBe(1);
    expect(view.errors).toEqual([]);
  });

  it("Space plays the last mode and stops it, and does nothing in the Source or the tempo field", async () => {
    const { page } = view;
    await page.locator(".stats-row").click();
    expect(await previewsAfter(page, () => page.keyboard.press(" "), "previewPlay")).toEqual(["previewBuffer", "previewPlay"]);
    expect(await control(page, "play-both").textContent()).toBe("⏸ Pause");
    expect(await previewsAfter(page, () => page.keyboard.press(" "), "previewStop")).toEqual(["previewStop"]);

    await forget(page);
    for (const field of ["source-tempo", "audition-tempo"]) {
      await control(page, field).focus();
      await page.keyboard.press(" ");
      await page.keyboard.press("Escape");
    }
    // Had a field's Space started audition, this Space would stop it instead of starting it.
    await page.locator(".stats-row").click();
    await page.keyboard.press(" ");
    await waitSent(page, "previewPlay");
    expect((await previews(page)).map((p) => p.type)).toEqual(["previewBuffer", "previewPlay"]);
    await page.keyboard.press(" ");
    await waitSent(page, "previewStop");
  });

  it("a click on empty Transients space while playing restarts at the start mark; a double-click goes to the top", async () => {
    const { page } = view;
    await control(page, "play-midi").click();
    await waitSent(page, "previewPlay");
    // Between the first two hits, high above their stems.
    const [a, b] = await Promise.all([0, 1].map(async (i) => (await page.locator(`[data-hit="${i}"]`).boundingBox())!));
    const at = { x: (a.x + a.width / 2 + b.x + b.width / 2) / 2, y: a.y + 4 };
    expect(await previewsAfter(page, () => page.mouse.click(at.x, at.y), "previewPlay")).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
    const mark = Number(await page.locator("[data-start-mark]").getAttribute("data-start-mark"));
    expect(mark).toBeGreaterThan(0);
    expect((await waitSent(page, "previewPlay"))[0].payload.offsetSec).toBeCloseTo(mark, 3);
    await forget(page);
    await page.mouse.dblclick(at.x, at.y);
    await page.waitForFunction(() => document.querySelector("[data-start-mark]") === null);
    await waitSent(page, "previewPlay");
    expect((await waitSent(page, "previewPlay")).at(-1)!.payload.offsetSec).toBe(0);
    await control(page, "play-midi").click();
    await waitSent(page, "previewStop", 3);
  });
});

/** Page-clock milliseconds from the last event of a kind (recorded on the window) to a message. */
async function recordLast(page: Page, type: string): Promise<void> {
  await page.evaluate((t) => {
    const w = window as any;
    w.__last = w.__last ?? {};
    window.addEventListener(t, () => (w.__last[t] = performance.now()), true);
  }, type);
}
const lastAt = (page: Page, type: string): Promise<number> => page.evaluate((t) => (window as any).__last[t] as number, type);

describe("restarts while playing", () => {
  it("a fader drag restarts once 250 ms after its last move; a tempo step 220 ms after the click", async () => {
    const { page, errors, close } = await openView();
    await recordLast(page, "pointermove");
    await recordLast(page, "click");
    await control(page, "play-loop").click();
    await waitSent(page, "previewPlay");

    const fader = page.locator('[data-strip="master"] [data-fader]');
    const box = (await fader.boundingBox())!;
    await forget(page);
    await page.mouse.move(box.x + box.width * 0.66, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2, { steps: 10 });
    await page.mouse.up();
    const [stop] = await waitSent(page, "previewStop");
    const [buffer] = await waitSent(page, "previewBuffer");
    const lastMove = await lastAt(page, "pointermove");
    expect(stop.at - lastMove).toBeGreaterThanOrEqual(245);
    expect(stop.at - lastMove).toBeLessThan(500);
    expect(buffer.at).toBeGreaterThanOrEqual(stop.at);
    await waitSent(page, "previewPlay");
    expect((await previews(page)).map((p) => p.type)).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("ostrel.tindle.mix")))!);
    expect(stored.master).toBeGreaterThan(0.5);
    expect(stored.master).toBeLessThan(0.7);
    expect(await page.locator('[data-strip="master"] [data-readout]').textContent()).toMatch(/^-\d+\.\d dB$/);

    // One BPM up: the loop is stretched (the native side answers empty, so locally) and restarts.
    await forget(page);
    await page.locator(".tempo-control").hover();
    await control(page, "tempo-up").click();
    const [request] = await waitSent(page, "stretchAudio");
    const [tempoStop] = await waitSent(page, "previewStop");
    const clicked = await lastAt(page, "click");
    expect(tempoStop.at - clicked).toBeGreaterThanOrEqual(215);
    expect(tempoStop.at - clicked).toBeLessThan(470);
    expect(request.payload.ratio).toBeCloseTo(95 / 94, 4);
    await page.evaluate((reqId) => (window as any).__fire("tnStretchResult", { reqId, base64: "" }), request.payload.reqId);
    const [stretched] = await waitSent(page, "previewBuffer");
    expect(stretched.payload.loopEndSec as number).toBeCloseTo((DEMO_SECONDS * 94) / 95, 2);
    await waitSent(page, "previewPlay");
    expect(await control(page, "audition-tempo").inputValue()).toBe("95");
    await control(page, "play-loop").click();
    await waitSent(page, "previewStop", 2);
    expect(errors).toEqual([]);
    await close();
  });
});

describe("the host tempo", () => {
  it("Host appears with the host's tempo and sets it; the loop then plays at twice its speed at most", async () => {
    const { page, errors, close } = await openView();
    expect(await control(page, "tempo-host").count()).toBe(0);
    await page.evaluate(() =>
      (window as any).__fire("tnFromNative", { capturing: false, seconds: 0, hostBpm: 240, captureId: 0, previewPlaying: false, previewEnded: 0 }),
    );
    const host = control(page, "tempo-host");
    await host.waitFor();
    expect(await host.getAttribute("title")).toBe("sync the audition to the host transport (240 BPM)");
    await host.click();
    expect(await control(page, "audition-tempo").inputValue()).toBe("240");
    expect(await host.getAttribute("aria-pressed")).toBe("true");
    await forget(page);
    await control(page, "play-loop").click();
    const [request] = await waitSent(page, "stretchAudio");
    expect(request.payload.ratio).toBe(2);
    await control(page, "play-loop").click();
    expect(errors).toEqual([]);
    await close();
  });
});

describe("kits", () => {
  it("A/B after start-up with a restored kit goes to the first catalogue kit and back, restarting the groove 180 ms later", async () => {
    const { page, errors, close } = await openView({ "ostrel.tindle.kit": "pocket-funk-vol-2" });
    await recordLast(page, "click");
    const select = control(page, "kit-select");
    expect(await select.inputValue()).toBe("pocket-funk-vol-2");
    await control(page, "play-midi").click();
    await waitSent(page, "previewPlay");
    expect(await previewsAfter(page, () => control(page, "kit-ab").click(), "previewPlay")).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
    const [stop] = await waitSent(page, "previewStop");
    const clicked = await lastAt(page, "click");
    expect(stop.at - clicked).toBeGreaterThanOrEqual(175);
    expect(stop.at - clicked).toBeLessThan(430);
    await control(page, "play-midi").click();
    await waitSent(page, "previewStop", 2);
    expect(await select.inputValue()).toBe("backbeat-essentials");
    expect(await page.evaluate(() => localStorage.getItem("ostrel.tindle.kit"))).toBe("backbeat-essentials");
    await control(page, "kit-ab").click();
    expect(await select.inputValue()).toBe("pocket-funk-vol-2");
    expect(errors).toEqual([]);
    await close();
  });

  it("the custom kit panel sits between MIDI Out and The Pocket and browses the catalogue", async () => {
    const { page, errors, close } = await openView();
    expect(await page.locator("[data-custom-kit]").count()).toBe(0);
    await control(page, "kit-select").selectOption({ label: "Custom MIDI Kit…" });
    const panel = page.locator("[data-custom-kit]");
    await panel.waitFor();
    expect(await panel.locator(".kit-panel-title").textContent()).toBe("Custom MIDI Kit");
    const order = await page.evaluate(() =>
      [...document.querySelectorAll('svg[data-panel="midiout"], [data-custom-kit], svg[data-panel="pocket"]')].map(
        (e) => e.getAttribute("data-panel") ?? "kit",
      ),
    );
    expect(order).toEqual(["midiout", "kit", "pocket"]);

    await panel.locator('[data-voice="kick"] .kit-sample').click();
    const rows = page.locator('[data-voice-browser="kick"] [data-browser-row]');
    await rows.first().waitFor();
    // Free entries first.
    expect(await rows.locator(".kit-row-label").allTextContents()).toEqual(["Deep Kick", "Tight Kick"]);
    expect(await page.locator('[data-voice-browser="kick"] .kit-browser-count').textContent()).toBe("2 kicks");
    await rows.first().locator(".kit-use").click();
    expect(await panel.locator('[data-voice="kick"] .kit-sample').textContent()).toBe("Deep Kick — Backbeat Essentials");
    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("ostrel.tindle.customkit")))!);
    expect(stored.kick.url).toBe("ostrelapi/plugin/oneshots/audio/backbeat-essentials/kick/Kick%2001.wav");
    expect(errors).toEqual([]);
    await close();
  });
});

describe("the mixer and the audio exports", () => {
  it("with an audio export selected and no clip loaded, nothing is exported and Space plays nothing", async () => {
    server.routes.set("demo-loop-94.wav", null);
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.addInitScript(() => localStorage.setItem("ostrel.tindle.map", "wav-both"));
    await page.addInitScript({ content: fakeBackendScript() });
    try {
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => performance.getEntriesByType("resource").some((e) => e.name.endsWith("demo-loop-94.wav")));
      expect(await control(page, "play-loop").isDisabled()).toBe(true);
      await page.keyboard.press(" ");
      // A later message in the same order as anything Space would have sent.
      await page.evaluate(() => (window as any).ostrelDesktop.saveMidi({ filename: "marker", base64: "" }));
      await waitSent(page, "saveExport");
      const types = (await emitted(page)).map((e) => e.payload.type);
      expect(types.filter((t) => t === "saveExport" || PREVIEW.includes(t))).toEqual(["saveExport"]);
      expect((await emitted(page)).filter((e) => e.payload.type === "exportState").map((e) => e.payload.base64)).toEqual([""]);
    } finally {
      server.routes.delete("demo-loop-94.wav");
      await context.close();
    }
  });

  it("three strips whose needles move while playing, with the groove panels left alone", async () => {
    const { page, errors, close } = await openView();
    expect(await page.locator(".audition-mixer .mixer-label").allTextContents()).toEqual(["LOOP", "MIDI", "MASTER"]);
    await page.evaluate(() => {
      const w = window as any;
      w.__panelMutations = 0;
      w.__needles = new Set<string>();
      const panels = document.querySelector(".groove-panels")!;
      // The playhead moves by attribute on its line and its two clip rects; anything else is a render.
      new MutationObserver((records) => {
        for (const r of records) {
          const target = r.target as Element;
          const playhead = target instanceof Element && (target.hasAttribute("data-playhead") || target.closest("clipPath"));
          if (!playhead) w.__panelMutations++;
        }
      }).observe(panels, { subtree: true, childList: true, attributes: true, characterData: true });
      const needle = document.querySelector('[data-strip="loop"] [data-needle]')!;
      new MutationObserver(() => w.__needles.add(needle.getAttribute("transform"))).observe(needle, { attributes: true });
    });
    await control(page, "play-both").click();
    await waitSent(page, "previewPlay");
    await page.waitForFunction(() => (window as any).__needles.size > 5);
    // The playhead moved meanwhile, by attribute only.
    expect(await page.locator("[data-playhead]").getAttribute("visibility")).toBe("visible");
    expect(await page.evaluate(() => (window as any).__panelMutations)).toBe(0);
    mkdirSync(join(ROOT, "build/test-results"), { recursive: true });
    await page.locator(".source-card").screenshot({ path: join(ROOT, "build/test-results/audition-card.png") });
    await control(page, "play-both").click();
    await waitSent(page, "previewStop");
    expect(errors).toEqual([]);
    await close();
  });

  it("an audio export reports nothing until its WAV is rendered; then Export saves that WAV", async () => {
    const { page, errors, close } = await openView();
    await forget(page);
    await control(page, "export-map").selectOption("wav-both");
    const states = await waitSent(page, "exportState", 2);
    expect(states[0].payload).toEqual({ type: "exportState", filename: "", base64: "" });
    const { filename, base64 } = states[1].payload;
    expect(filename).toBe("demo-loop-94-loop-plus-midi.wav");
    const wav = Buffer.from(base64 as string, "base64");
    expect([wav.subarray(0, 4).toString(), wav.readUInt16LE(22), wav.readUInt32LE(24)]).toEqual(["RIFF", 2, 44100]);
    expect(wavSeconds(wav)).toBeCloseTo(DEMO_SECONDS, 2);
    await forget(page);
    await control(page, "export").click();
    expect((await waitSent(page, "saveExport"))[0].payload).toEqual({ type: "saveExport", filename, base64 });

    // A level change drops the WAV at once and reports the new one.
    await forget(page);
    await page.locator('[data-strip="midi"] [data-fader]').press("ArrowLeft");
    const changed = await waitSent(page, "exportState", 2);
    expect(changed.map((s) => s.payload.filename)).toEqual(["", filename]);
    expect(changed[1].payload.base64).not.toBe(base64);
    expect(errors).toEqual([]);
    await close();
  });
});
