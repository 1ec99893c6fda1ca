// The theme picker and the theme layer in Chromium, against the built page with a fake native
// side: the gear opens the panel, a row changes the whole page's colours and is remembered,
// "hybrid" and unknown keys draw as dark, and the range sliders wear the theme's thumb.

import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { parseColour, relativeLuminance } from "../src/theme/contrast.ts";
import { ROOT, fakeBackendScript, launchChromium, startServer, type StaticServer } from "./harness.ts";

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

const VIEWPORT = { width: 1100, height: 900 };
const TOKENS = ["--c-bg", "--c-panel", "--c-panel2", "--c-text", "--c-muted", "--c-faint", "--c-hair", "--c-gold", "--c-goldsoft", "--c-onaccent"];
const PANELS = ".top-bar, .extractor-view .panel, .groove-panel";

/** The page as a returning user opens it (tour seen), the default starter loop analysed. */
async function open(query = "", context?: BrowserContext): Promise<{ page: Page; context: BrowserContext }> {
  const ownContext = context ?? (await browser.newContext({ viewport: VIEWPORT }));
  const page = await ownContext.newPage();
  await page.addInitScript({ content: fakeBackendScript() });
  await page.goto(`${server.origin}/?tour=0${query}`);
  await page.waitForSelector('.extractor-view[data-state="analysed"]');
  await page.waitForSelector(".groove-panel");
  return { page, context: ownContext };
}

const rootTheme = (page: Page) => page.evaluate(() => document.documentElement.getAttribute("data-theme"));
const storedTheme = (page: Page) => page.evaluate(() => localStorage.getItem("ostrel.theme"));

/** The root's computed colour tokens and colour scheme. */
const computedTokens = (page: Page) =>
  page.evaluate((names) => {
    const style = getComputedStyle(document.documentElement);
    return { scheme: style.colorScheme, ...Object.fromEntries(names.map((name) => [name, style.getPropertyValue(name).trim()])) };
  }, TOKENS);

/** Computed backgrounds of the page and of every panel, by class list. */
const grounds = (page: Page) =>
  page.evaluate((selector) => {
    const panels = Array.from(document.querySelectorAll(selector), (element) => [element.className, getComputedStyle(element).backgroundColor]);
    return { body: getComputedStyle(document.body).backgroundColor, panels };
  }, PANELS);

const luminance = (css: string) => relativeLuminance(parseColour(css)!);

/** The picker's rows as shown: label and tick. */
const rows = (page: Page) =>
  page.locator(".theme-row").evaluateAll((elements) =>
    elements.map((row) => ({
      label: row.querySelector(".theme-row-label")!.textContent,
      tick: row.querySelector(".theme-row-tick")!.textContent,
      pressed: row.getAttribute("aria-pressed"),
    })),
  );

const gear = (page: Page) => page.getByRole("button", { name: "Theme settings" });

/** The RGB of a screen pixel, read from a 1 × 1 screenshot. */
async function pixel(page: Page, x: number, y: number): Promise<number[]> {
  const png = await page.screenshot({ clip: { x, y, width: 1, height: 1 } });
  const text = execFileSync("convert", ["png:-", "-depth", "8", "txt:-"], { input: png, encoding: "utf8" });
  const match = /^0,0: \((\d+),(\d+),(\d+)/m.exec(text);
  if (!match) throw new Error(`no pixel in: ${text}`);
  return [Number(match[1]), Number(match[2]), Number(match[3])];
}

/** The pixel at a slider's thumb centre and one in its ground ring (value in mid-range). */
async function thumbPixels(page: Page, control: string): Promise<{ fill: number[]; ring: number[] }> {
  const slider = page.locator(`input[type="range"][data-control="${control}"]`);
  await slider.scrollIntoViewIfNeeded();
  const box = (await slider.boundingBox())!;
  const x = Math.floor(box.x + box.width / 2);
  const y = Math.floor(box.y + box.height / 2);
  return { fill: await pixel(page, x, y), ring: await pixel(page, x, y - 8) };
}

const near = (actual: number[], expected: number[]) => actual.every((value, i) => Math.abs(value - expected[i]) <= 2);

describe("the theme picker", () => {
  it("the gear in the bottom-left corner opens a panel of three themes, the current one ticked, and turns gold", async () => {
    const { page, context } = await open();
    const button = gear(page);
    expect(await button.getAttribute("title")).toBe("Theme");
    const box = (await button.boundingBox())!;
    expect(box).toEqual({ x: 12, y: VIEWPORT.height - 12 - 32, width: 32, height: 32 });
    const closedColour = await button.evaluate((element) => getComputedStyle(element).color);
    expect(await page.locator(".theme-panel").count()).toBe(0);

    await button.click();
    expect(await page.locator(".theme-panel-heading").textContent()).toBe("Theme");
    expect(await rows(page)).toEqual([
      { label: "Original", tick: "✓", pressed: "true" },
      { label: "Aurora", tick: "", pressed: "false" },
      { label: "Cool Light", tick: "", pressed: "false" },
    ]);
    const panel = (await page.locator(".theme-panel").boundingBox())!;
    expect(panel.y + panel.height).toBeLessThanOrEqual(box.y);
    const openColour = await button.evaluate((element) => getComputedStyle(element).color);
    expect(openColour).toBe("rgb(224, 164, 59)");
    expect(openColour).not.toBe(closedColour);

    // Each swatch: 14 px round ground with a 4 px accent dot.
    const swatches = await page.locator(".theme-swatch").evaluateAll((elements) =>
      elements.map((swatch) => {
        const dot = swatch.firstElementChild as HTMLElement;
        const s = getComputedStyle(swatch);
        const d = getComputedStyle(dot);
        return [s.width, s.height, s.borderRadius, s.backgroundColor, d.width, d.backgroundColor];
      }),
    );
    expect(swatches).toEqual([
      ["14px", "14px", "50%", "rgb(13, 10, 7)", "4px", "rgb(224, 164, 59)"],
      ["14px", "14px", "50%", "rgb(10, 14, 26)", "4px", "rgb(129, 140, 248)"],
      ["14px", "14px", "50%", "rgb(236, 238, 241)", "4px", "rgb(168, 121, 22)"],
    ]);
    await context.close();
  });

  it("choosing Cool Light closes the panel, stores the theme, inverts the logo and lights every panel; it is kept on reload", async () => {
    const { page, context } = await open();
    const dark = await grounds(page);
    expect(luminance(dark.body)).toBeLessThan(0.02);
    expect(await page.locator(".top-bar-logo").evaluate((element) => getComputedStyle(element).filter)).toBe("none");

    await gear(page).click();
    await page.getByRole("button", { name: "Cool Light" }).click();
    expect(await page.locator(".theme-panel").count()).toBe(0);
    expect(await rootTheme(page)).toBe("cool-light");
    expect(await storedTheme(page)).toBe("cool-light");
    expect(await page.locator(".top-bar-logo").evaluate((element) => getComputedStyle(element).filter)).toBe("invert(0.82)");

    const light = await grounds(page);
    expect(luminance(light.body)).toBeGreaterThan(0.8);
    expect(light.panels.length).toBeGreaterThanOrEqual(dark.panels.length);
    expect(light.panels.map(([name]) => name)).toEqual(expect.arrayContaining(["top-bar", "source-card panel", "groove-panel"]));
    for (const [name, background] of light.panels) expect(luminance(background), name).toBeGreaterThan(0.85);
    expect((await computedTokens(page)).scheme).toBe("light");

    const reloaded = await open("", context);
    expect(await rootTheme(reloaded.page)).toBe("cool-light");
    await gear(reloaded.page).click();
    expect((await rows(reloaded.page)).map((row) => row.tick)).toEqual(["", "", "✓"]);
    await context.close();
  });

  it("a press outside the picker closes the panel and keeps the theme; so does Escape", async () => {
    const { page, context } = await open("&theme=aurora");
    await gear(page).click();
    await page.mouse.click(600, 300);
    expect(await page.locator(".theme-panel").count()).toBe(0);
    expect(await rootTheme(page)).toBe("aurora");

    await gear(page).click();
    await page.keyboard.press("Escape");
    expect(await page.locator(".theme-panel").count()).toBe(0);

    // The gear itself toggles.
    await gear(page).click();
    await gear(page).click();
    expect(await page.locator(".theme-panel").count()).toBe(0);
    expect(await rootTheme(page)).toBe("aurora");
    await context.close();
  });
});

describe("themes that are not offered", () => {
  it.each(["hybrid", "neon"])("%s keeps its key, draws exactly as dark and ticks no row", async (key) => {
    const dark = await open();
    const expected = { tokens: await computedTokens(dark.page), grounds: await grounds(dark.page) };
    await dark.context.close();

    const { page, context } = await open(`&theme=${key}`);
    expect(await rootTheme(page)).toBe(key);
    expect(await computedTokens(page)).toEqual(expected.tokens);
    expect(await grounds(page)).toEqual(expected.grounds);
    await gear(page).click();
    expect(await rows(page)).toEqual([
      { label: "Original", tick: "", pressed: "false" },
      { label: "Aurora", tick: "", pressed: "false" },
      { label: "Cool Light", tick: "", pressed: "false" },
    ]);
    await context.close();
  });
});

describe("the theme layer", () => {
  it.each([
    ["dark", [224, 164, 59], [13, 10, 7]],
    ["aurora", [129, 140, 248], [10, 14, 26]],
    ["cool-light", [168, 121, 22], [236, 238, 241]],
  ])("in %s a range slider's thumb is the accent ringed with the page ground; a voice slider keeps its own colour", async (key, accent, ground) => {
    const { page, context } = await open(`&theme=${key}`);
    const sensitivity = await thumbPixels(page, "sensitivity");
    expect(near(sensitivity.fill, accent), `thumb ${sensitivity.fill}`).toBe(true);
    expect(near(sensitivity.ring, ground), `ring ${sensitivity.ring}`).toBe(true);

    const kickColour = await page.locator('input[data-control="gain-kick"]').evaluate((element) => getComputedStyle(element.parentElement!).color);
    const kick = await thumbPixels(page, "gain-kick");
    const [r, g, b] = [parseColour(kickColour)!.r, parseColour(kickColour)!.g, parseColour(kickColour)!.b];
    expect(near(kick.fill, [r, g, b]), `kick thumb ${kick.fill} vs ${kickColour}`).toBe(true);
    await context.close();
  });

  it("the page ground fills the window under a short page, in the theme's colour", async () => {
    const { page, context } = await open("&theme=cool-light");
    await page.setViewportSize({ width: 1100, height: 3000 });
    expect(await pixel(page, 1090, 2990)).toEqual([236, 238, 241]);
    await context.close();
  });
});
