// The "Ostrel Library" tab in Chromium against the built page, a fake native side and a fake
// catalogue service: the grid's filter and order, an opened pack's rows, failures, the streamed
// audition with its button and Space, and "Extract groove" handing the loop to the extractor.

import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Browser, JSHandle, Page, Route } from "playwright-core";
import { CURATED_FIRST_SLUGS, CURATED_LAST_SLUGS, PRODUCT_SERIES_WORDS } from "../../service/catalogue-config.ts";
import { ROOT, clickWav, fakeBackendScript, launchChromium, startServer, type StaticServer } from "./harness.ts";

let browser: Browser;
let server: StaticServer;
const results = join(ROOT, "build/test-results");

const json = (value: unknown) => new TextEncoder().encode(JSON.stringify(value));
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
const LOOP_WAV = clickWav(2);

const [FUNK, BACKBEAT, , GHOST] = CURATED_FIRST_SLUGS;
const [LATE, STADIUM] = CURATED_LAST_SLUGS;
const release = (id: number, slug: string, title: string, extra: Record<string, unknown> = {}) => ({
  id,
  slug,
  title,
  artist: `${title} Artist`,
  genre: "Loops and Samples",
  artworkUrlSm: `art/${slug}.png?width=160&fit=crop`,
  ...extra,
});

/** The service's order; the grid shows the curated packs first and last and hides the rest. */
const RELEASES = [
  release(1, STADIUM, "Stadium Rock Stomps"),
  release(2, "plain-one", "Plain One"),
  release(3, "midi-pack", "Funk Grooves MIDI Pack"),
  release(4, FUNK, "Pocket Funk Vol. 2"),
  release(5, LATE, "Late Night Lo-Fi"),
  release(6, "keys", "Keys Expansion", { genre: "Virtual Instruments" }),
  release(7, BACKBEAT, "Backbeat Essentials"),
  release(8, "midilands", "Midilands Breaks", { artworkUrlSm: undefined }),
  release(9, GHOST, "Ghost Note Grooves"),
  release(10, "series", `${PRODUCT_SERIES_WORDS[0]}: Jazz Trio`),
  release(11, "locked", "Locked Grooves: Stems"),
];
const GRID_TITLES = ["Pocket Funk Vol. 2", "Backbeat Essentials", "Ghost Note Grooves", "Plain One", "Midilands Breaks", "Late Night Lo-Fi", "Stadium Rock Stomps"];

const FUNK_ASSETS = [
  { id: 40, type: "midi", title: "Greasy 96 (MIDI)", filename: "greasy.mid" },
  { id: 41, type: "audio", title: "Greasy 96", filename: "greasy_96.wav", bpm: 96, waveform: { peaks: Array.from({ length: 144 }, (_, i) => (i % 8) / 8), tone: Array.from({ length: 144 }, () => 0.5) } },
  { id: 42, type: "audio", filename: "bare_loop.wav" },
  { id: 43, type: "audio", title: "Broken Stream", bpm: 90 },
];

function serveCatalogue(releases: unknown = RELEASES) {
  server.routes.set("ostrelapi/releases", json(releases));
  server.routes.set("ostrelapi/releases/4", json({ ...RELEASES[3], assets: FUNK_ASSETS }));
  server.routes.set("ostrelapi/releases/7", json({ ...RELEASES[6], assets: [{ id: 50, type: "midi", title: "Only MIDI" }] }));
  server.routes.set("ostrelapi/releases/9", new TextEncoder().encode("<html>not json</html>"));
  // Pack 2 has no detail at all (404).
  server.routes.set(`ostrelapi/assets/41/preview-audio`, LOOP_WAV);
  for (const r of RELEASES) if (r.slug !== STADIUM) server.routes.set(`art/${r.slug}.png`, PNG);
}

beforeAll(async () => {
  execFileSync(join(ROOT, "scripts/build-page.sh"), { stdio: "ignore" });
  mkdirSync(results, { recursive: true });
  server = await startServer();
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});
beforeEach(() => {
  server.requests.length = 0;
  server.routes.clear();
  for (const name of ["demo-loop-94.wav", "demo-loop-128.wav", "demo-shuffle-82.wav", "demo-loop-82.wav"]) server.routes.set(name, clickWav(1));
});

interface Opened {
  page: Page;
  console: string[];
  errors: string[];
  /** Audition streams the page asked the service for, as full URLs. */
  streams: string[];
  close(): Promise<void>;
}

/** The page on the library tab; `hold` delays the release list until its promise settles. */
async function openLibrary(options: { deviceScaleFactor?: number; hold?: Promise<void>; width?: number } = {}): Promise<Opened> {
  const context = await browser.newContext({ viewport: { width: options.width ?? 1100, height: 900 }, deviceScaleFactor: options.deviceScaleFactor ?? 1 });
  const page = await context.newPage();
  const console: string[] = [];
  const errors: string[] = [];
  const streams: string[] = [];
  page.on("console", (m) => console.push(m.text()));
  page.on("pageerror", (e) => errors.push(e.message));
  // The audition streams straight from the service's own address: answered here, not by the resource server.
  await page.route(/^https?:\/\/[^/]+\/assets\/\d+\/preview-audio/, async (route: Route) => {
    const url = route.request().url();
    streams.push(url);
    if (url.includes("/assets/43/")) await route.fulfill({ status: 404, body: "" });
    else await route.fulfill({ status: 200, contentType: "audio/wav", body: Buffer.from(LOOP_WAV) });
  });
  if (options.hold) {
    const hold = options.hold;
    await page.route("**/ostrelapi/releases", async (route) => {
      await hold;
      await route.continue();
    });
  }
  await page.addInitScript({ content: fakeBackendScript() });
  await page.goto(`${server.origin}/?tour=0&tab=ostrel`);
  return { page, console, errors, streams, close: () => context.close() };
}

const gridTitles = (page: Page) => page.locator(".pack-tile .pack-title").allTextContents();
const note = (page: Page) => page.locator(".library-note").allTextContents();
const row = (page: Page, id: number) => page.locator(`.asset-row[data-asset-id="${id}"]`);
const playButton = (page: Page, id: number) => row(page, id).locator(".asset-play");
const player = (page: Page) => page.locator("audio.library-player");
const playerState = (page: Page) =>
  player(page).evaluate((a: HTMLAudioElement) => ({ paused: a.paused, src: a.src, loop: a.loop }));
const openPack = (page: Page, title: string) => page.locator(".pack-tile", { hasText: title }).click();
const emittedTypes = (page: Page): Promise<string[]> => page.evaluate(() => (window as any).__emitted.map((e: any) => e.payload.type));

describe("the pack grid", () => {
  it("shows the listed packs in the curated order, the same for a bare list and an object", async () => {
    for (const answer of [RELEASES, { releases: RELEASES }]) {
      serveCatalogue(answer);
      let release!: () => void;
      const { page, errors, close } = await openLibrary({ deviceScaleFactor: 2, hold: new Promise<void>((r) => (release = r)) });
      await expect.poll(() => note(page)).toEqual(["Opening the Ostrel…"]);
      expect(await page.locator(".library-header").textContent()).toMatch(/^The Ostrel · \S/);
      release();
      await expect.poll(() => gridTitles(page)).toEqual(GRID_TITLES);
      expect(await note(page)).toEqual([]);
      expect(await page.locator(".pack-tile").first().locator(".pack-artist").textContent()).toBe("Pocket Funk Vol. 2 Artist");
      // Artwork at twice 160 px for this screen; a missing picture is hidden, an absent URL draws none.
      const artwork = await page.locator(".pack-tile").evaluateAll((tiles) =>
        tiles.map((t) => {
          const img = t.querySelector("img");
          return img ? { src: img.getAttribute("src"), hidden: img.hidden } : null;
        }),
      );
      await expect
        .poll(() => page.locator(".pack-tile img").evaluateAll((imgs) => imgs.map((i) => (i as HTMLImageElement).hidden)))
        .toEqual([false, false, false, false, false, true]);
      expect(artwork[0]!.src).toBe(`art/${FUNK}.png?width=320&fit=crop`);
      expect(artwork[4]).toBeNull();
      expect(errors).toEqual([]);
      if (answer === RELEASES) await page.screenshot({ path: join(results, "library-grid.browser.png") });
      await close();
    }
  });

  it("lays the grid out in three, five and six columns by window width", async () => {
    serveCatalogue();
    for (const [width, columns] of [[700, 3], [800, 5], [1100, 6]] as const) {
      const { page, close } = await openLibrary({ width });
      await expect.poll(() => gridTitles(page)).toEqual(GRID_TITLES);
      const columnCount = await page.locator(".pack-grid").evaluate((g) => getComputedStyle(g).gridTemplateColumns.split(" ").length);
      expect(columnCount, `${width} px`).toBe(columns);
      await close();
    }
  });

  it.each([
    ["the service unreachable", "abort"],
    ["an error status", 503],
    ["an answer that is not JSON", "<html>"],
    ["an object whose releases is not a list", { releases: { 1: {} } }],
  ] as const)("shows only the connection error for %s", async (_what, answer) => {
    serveCatalogue();
    const context = await browser.newContext();
    const page = await context.newPage();
    const console: string[] = [];
    page.on("console", (m) => console.push(m.text()));
    await page.route("**/ostrelapi/releases", (route) =>
      answer === "abort"
        ? route.abort("connectionrefused")
        : typeof answer === "number"
          ? route.fulfill({ status: answer, body: "" })
          : route.fulfill({ status: 200, contentType: "application/json", body: typeof answer === "string" ? answer : JSON.stringify(answer) }),
    );
    await page.addInitScript({ content: fakeBackendScript() });
    await page.goto(`${server.origin}/?tour=0&tab=ostrel`);
    await expect.poll(() => note(page)).toEqual(["Couldn't reach the Ostrel — check your connection."]);
    expect(await page.locator(".pack-grid, .pack-view").count()).toBe(0);
    expect(console.filter((line) => line.startsWith("ostrel browse failed:"))).toHaveLength(1);
    await context.close();
  });
});

describe("an opened pack", () => {
  it("lists its audio loops with what each has, and goes back to the grid", async () => {
    serveCatalogue();
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    const { page, close } = await openLibrary();
    await expect.poll(() => gridTitles(page)).toEqual(GRID_TITLES);
    await page.route("**/ostrelapi/releases/4", async (route) => {
      await held;
      await route.continue();
    });
    await openPack(page, "Pocket Funk");
    // The grid is disabled while the pack opens.
    await expect.poll(() => page.locator(".pack-tile:disabled").count()).toBe(GRID_TITLES.length);
    release();
    await page.waitForSelector(".pack-view");
    expect(await page.locator(".pack-back").textContent()).toBe("← All packs");
    expect(await page.locator(".pack-header-title").textContent()).toBe("Pocket Funk Vol. 2");
    expect(await page.locator(".pack-header-artist").textContent()).toBe("Pocket Funk Vol. 2 Artist");
    expect(await page.locator(".pack-header-artwork img").getAttribute("src")).toBe(`art/${FUNK}.png?width=56&fit=crop`);
    const rows = await page.locator(".asset-row").evaluateAll((rows) =>
      rows.map((r) => ({
        id: r.getAttribute("data-asset-id"),
        play: r.querySelector(".asset-play")?.textContent,
        name: r.querySelector(".asset-name")?.textContent,
        bars: r.querySelectorAll(".library-strip rect").length,
        stripHeight: r.querySelector(".library-strip svg")?.getBoundingClientRect().height ?? null,
        bpm: r.querySelector(".asset-bpm")?.textContent,
        extract: r.querySelector(".extract-button")?.textContent,
      })),
    );
    expect(rows).toEqual([
      { id: "41", play: "▶", name: "Greasy 96", bars: 72, stripHeight: 22, bpm: "96 BPM", extract: "Extract groove" },
      { id: "42", play: "▶", name: "bare_loop.wav", bars: 0, stripHeight: null, bpm: "", extract: "Extract groove" },
      { id: "43", play: "▶", name: "Broken Stream", bars: 0, stripHeight: null, bpm: "90 BPM", extract: "Extract groove" },
    ]);
    await page.screenshot({ path: join(results, "library-pack.browser.png") });
    // Below 640 px the strips are hidden.
    await page.setViewportSize({ width: 600, height: 900 });
    await expect.poll(() => page.locator(".library-strip").isVisible()).toBe(false);

    await page.locator(".pack-back").click();
    await expect.poll(() => gridTitles(page)).toEqual(GRID_TITLES);
    await openPack(page, "Backbeat Essentials");
    await expect.poll(() => note(page)).toEqual(["No audio loops in this pack."]);
    await close();
  });

  it.each([
    ["an answer that is not JSON", "Ghost Note Grooves"],
    ["no detail at all", "Plain One"],
  ])("shows \"Couldn't load that pack.\" for %s and keeps the grid usable", async (_what, title) => {
    serveCatalogue();
    server.routes.set("ostrelapi/releases/2", null);
    const { page, close } = await openLibrary();
    await expect.poll(() => gridTitles(page)).toEqual(GRID_TITLES);
    await openPack(page, title);
    await expect.poll(() => page.locator(".library-error").textContent()).toBe("Couldn't load that pack.");
    expect(await gridTitles(page)).toEqual(GRID_TITLES);
    await expect.poll(() => page.locator(".pack-tile:disabled").count()).toBe(0);
    await openPack(page, "Pocket Funk");
    await page.waitForSelector(".asset-row");
    await close();
  });
});

describe("the audition", () => {
  /** The opened Pocket Funk pack. */
  async function funkPack(): Promise<Opened> {
    serveCatalogue();
    const opened = await openLibrary();
    await expect.poll(() => gridTitles(opened.page)).toEqual(GRID_TITLES);
    await openPack(opened.page, "Pocket Funk");
    await opened.page.waitForSelector(".asset-row");
    return opened;
  }

  it("plays one looping stream; Space pauses and resumes it; the grid keeps it going; leaving the tab stops it; no Space reaches the other tab", async () => {
    const { page, streams, close } = await funkPack();
    expect(await player(page).count()).toBe(0);
    await playButton(page, 41).click();
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false, loop: true });
    const { src } = await playerState(page);
    expect(src).toMatch(/^https?:\/\/[^/]+(\/[^/]+)*\/assets\/41\/preview-audio$/);
    expect(src).not.toContain("//assets");
    expect(streams[0]).toBe(src);
    expect(await playButton(page, 41).textContent()).toBe("⏸");

    // Space with the focus still on the row's button: pauses, then resumes the same loop.
    await page.keyboard.press(" ");
    await expect.poll(() => playerState(page)).toMatchObject({ paused: true, src });
    expect(await playButton(page, 41).textContent()).toBe("▶");
    await page.keyboard.press(" ");
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false, src });
    expect(await playButton(page, 41).textContent()).toBe("⏸");

    // Another row takes over the one player.
    await playButton(page, 42).click();
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false, src: src.replace("/41/", "/42/") });
    expect([await playButton(page, 41).textContent(), await playButton(page, 42).textContent()]).toEqual(["▶", "⏸"]);
    expect(await player(page).count()).toBe(1);

    // Back to the grid: still playing; Space there pauses it and never starts the extractor's audition.
    await page.locator(".pack-back").click();
    await page.waitForSelector(".pack-grid");
    expect((await playerState(page)).paused).toBe(false);
    await page.locator(".library-header").click();
    await page.keyboard.press(" ");
    await expect.poll(() => playerState(page)).toMatchObject({ paused: true });
    await page.keyboard.press(" ");
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false });
    expect(await emittedTypes(page)).not.toContain("previewPlay");

    // Leaving the tab stops it, and Space on the extractor leaves it stopped.
    const element: JSHandle<HTMLAudioElement> = await player(page).evaluateHandle((a) => a as HTMLAudioElement);
    await page.locator(".tab-button", { hasText: "Extractor" }).click();
    await expect.poll(() => element.evaluate((a) => a.paused)).toBe(true);
    expect(await element.evaluate((a) => a.isConnected)).toBe(false);
    await page.waitForSelector('.extractor-view[data-state="analysed"]');
    await page.locator(".stats-row").click();
    await page.keyboard.press(" ");
    await expect.poll(() => emittedTypes(page)).toContain("previewPlay");
    expect(await element.evaluate((a) => a.paused)).toBe(true);
    await close();
  });

  it("Space does nothing before any audition or while typing in a field", async () => {
    const { page, close } = await funkPack();
    await page.locator(".library-header").click();
    await page.keyboard.press(" ");
    expect(await player(page).count()).toBe(0);
    await playButton(page, 41).click();
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false });
    const field = await page.evaluateHandle(() => {
      const input = document.createElement("input");
      document.querySelector(".library-browser")!.append(input);
      input.focus();
      return input;
    });
    await page.keyboard.press(" ");
    expect(await field.evaluate((i) => i.value)).toBe(" ");
    expect((await playerState(page)).paused).toBe(false);
    await close();
  });

  it("a stream that fails to play keeps its button at ⏸ until pressed again", async () => {
    const { page, errors, close } = await funkPack();
    await playButton(page, 43).click();
    await expect.poll(() => player(page).evaluate((a: HTMLAudioElement) => a.error !== null)).toBe(true);
    expect(await playButton(page, 43).textContent()).toBe("⏸");
    await playButton(page, 43).click();
    expect(await playButton(page, 43).textContent()).toBe("▶");
    expect(errors).toEqual([]);
    await close();
  });

  it("\"Extract groove\" pauses the loop and loads it into the extractor as library load 1000001", async () => {
    const { page, close } = await funkPack();
    await playButton(page, 41).click();
    await expect.poll(() => playerState(page)).toMatchObject({ paused: false });
    const element = await player(page).evaluateHandle((a) => a as HTMLAudioElement);
    await row(page, 41).locator(".extract-button").click();
    await expect.poll(() => page.locator(".tab-button.current").textContent()).toBe("Extractor");
    expect(await element.evaluate((a) => a.paused)).toBe(true);
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("1000001");
    await page.waitForSelector('.extractor-view[data-state="analysed"]');
    expect(await page.locator("[data-role=source-name]").textContent()).toBe("Greasy 96");
    expect(server.requests).toContain("ostrelapi/assets/41/preview-audio");
    await close();
  });
});
