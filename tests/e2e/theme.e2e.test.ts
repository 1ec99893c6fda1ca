// The theme picker in the real Tindle window, used with the real X pointer: the gear opens the
// panel, a row repaints the whole window in that theme, and the choice outlives a restart.
// Screenshots of the analysed extraction screen in each theme go to build/test-results.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { e2eAppPath, repoRoot, TindleApp } from "./tindleApp.ts";
import { colours, windowLayout } from "./x11.ts";
import { clickAt, pageValue, screenBox, type Box } from "./pageInput.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const results = join(repoRoot, "build/test-results");

/** The page ground of each picker theme. */
const THEMES = [
  { key: "dark", ground: [13, 10, 7] },
  { key: "aurora", ground: [10, 14, 26] },
  { key: "cool-light", ground: [236, 238, 241] },
];

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the theme picker in the Tindle window", () => {
  let home = "";
  let app: TindleApp;

  const analysed = () =>
    pageValue<string>(app, `JSON.stringify(document.querySelector(".extractor-view")?.dataset.state ?? "")`, (s) => s === "analysed", "the analysed screen");
  const start = async () => {
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    await analysed();
  };

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-theme-"));
    await start();
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  const theme = () => pageValue<{ root: string | null; stored: string | null }>(
    app,
    `JSON.stringify({ root: document.documentElement.getAttribute("data-theme"), stored: localStorage.getItem("ostrel.theme") })`,
    () => true,
    "the theme",
  );
  const panelOpen = () => app.evaluate(`JSON.stringify(document.querySelectorAll(".theme-panel .theme-row").length)`).then((text) => JSON.parse(text) as number);

  /** A strip of bare page ground on the screen: left of the top bar, beside its first row. */
  const groundStrip = async (): Promise<Box> => {
    await app.evaluate(`window.scrollTo(0, 0), "0"`);
    const bar = await screenBox(app, ".top-bar");
    const { host } = windowLayout()!;
    return { x: host.absX + 2, y: bar.y + 8, width: Math.max(4, bar.x - host.absX - 6), height: 20 };
  };

  /** The share of a screen rectangle's pixels within 3 of the colour, from a fresh screenshot. */
  const shareOf = (shot: string, box: Box, rgb: number[]) => {
    execFileSync("import", ["-window", "root", shot], { timeout: 20_000 });
    const counts = colours(shot, Math.round(box.x), Math.round(box.y), Math.round(box.width), Math.round(box.height));
    const total = counts.reduce((n, c) => n + c.count, 0);
    const matching = counts.filter((c) => c.rgb.every((v, i) => Math.abs(v - rgb[i]) <= 3)).reduce((n, c) => n + c.count, 0);
    return total ? matching / total : 0;
  };

  /** Screenshots until the rectangle is mostly the colour (the web view paints a moment after the DOM changes). */
  const waitForGround = async (shot: string, box: Box, rgb: number[]) => {
    const deadline = Date.now() + 5_000;
    let share = shareOf(shot, box, rgb);
    while (share < 0.9 && Date.now() < deadline) share = shareOf(shot, box, rgb);
    return share;
  };

  /** Opens the picker with a real click on the gear and chooses a row with a real click. */
  const choose = async (key: string) => {
    const gear = await screenBox(app, 'button[aria-label="Theme settings"]');
    clickAt(gear.x + gear.width / 2, gear.y + gear.height / 2);
    await pageValue<number>(app, `JSON.stringify(document.querySelectorAll(".theme-panel .theme-row").length)`, (n) => n === 3, "the theme panel");
    const row = await screenBox(app, `.theme-panel .theme-row[data-theme-key="${key}"]`);
    clickAt(row.x + row.width / 2, row.y + row.height / 2);
  };

  test("the gear opens the picker; Cool Light turns the window light and stays after a restart", async () => {
    const shot = join(results, "theme-switch.png");
    expect(await theme()).toEqual({ root: "dark", stored: "dark" });
    const strip = await groundStrip();
    expect(await waitForGround(shot, strip, THEMES[0].ground)).toBeGreaterThan(0.9);

    const gear = await screenBox(app, 'button[aria-label="Theme settings"]');
    const { host } = windowLayout()!;
    expect([gear.x - host.absX, host.absY + host.height - (gear.y + gear.height), gear.width, gear.height]).toEqual([12, 12, 32, 32]);
    clickAt(gear.x + gear.width / 2, gear.y + gear.height / 2);
    const labels = await pageValue<string[]>(
      app,
      `JSON.stringify(Array.from(document.querySelectorAll(".theme-panel .theme-row"), (row) => row.textContent))`,
      (rows) => rows.length === 3,
      "the theme panel",
    );
    expect(labels).toEqual(["Original✓", "Aurora", "Cool Light"]);

    const row = await screenBox(app, '.theme-panel .theme-row[data-theme-key="cool-light"]');
    clickAt(row.x + row.width / 2, row.y + row.height / 2);
    await pageValue<string | null>(app, `JSON.stringify(document.documentElement.getAttribute("data-theme"))`, (key) => key === "cool-light", "the light theme");
    expect(await theme()).toEqual({ root: "cool-light", stored: "cool-light" });
    expect(await panelOpen()).toBe(0);
    expect(await waitForGround(shot, await groundStrip(), THEMES[2].ground), `light page ground in ${shot}`).toBeGreaterThan(0.9);

    // A click outside closes an open panel and changes nothing.
    clickAt(gear.x + gear.width / 2, gear.y + gear.height / 2);
    await pageValue<number>(app, `JSON.stringify(document.querySelectorAll(".theme-panel").length)`, (n) => n === 1, "the theme panel again");
    clickAt(host.absX + host.width / 2, host.absY + 300);
    await pageValue<number>(app, `JSON.stringify(document.querySelectorAll(".theme-panel").length)`, (n) => n === 0, "the panel closed by a click outside");
    expect((await theme()).root).toBe("cool-light");

    await app.quit();
    await start();
    expect(await theme()).toEqual({ root: "cool-light", stored: "cool-light" });
    expect(await waitForGround(shot, await groundStrip(), THEMES[2].ground), `light page ground after restart in ${shot}`).toBeGreaterThan(0.9);
  });

  test("the analysed extraction screen in each theme (screenshots)", async () => {
    for (const { key, ground } of THEMES) {
      await choose(key);
      await pageValue<string | null>(app, `JSON.stringify(document.documentElement.getAttribute("data-theme"))`, (k) => k === key, `the ${key} theme`);
      // A restarted app reloads its saved session after the first analysis.
      await analysed();
      const shot = join(results, `theme-${key}.png`);
      const screen = join(results, `theme-${key}-screen.png`);
      expect(await waitForGround(screen, await groundStrip(), ground), `page ground in ${screen}`).toBeGreaterThan(0.9);
      const { host } = windowLayout()!;
      execFileSync("convert", [screen, "-crop", `${host.width}x${host.height}+${host.absX}+${host.absY}`, "+repage", shot]);
      rmSync(screen);
    }
  });
});
