// The guided tour in the real Tindle window, used as a new user would: a first start (private
// HOME, no `tour=0`) opens it at step 1; real pointer clicks (xdotool) step it on to the capture
// button and skip it; the next start of the application with the same HOME keeps it closed.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { e2eAppPath, repoRoot, TindleApp } from "./tindleApp.ts";
import { clickAt, pageValue, type Box } from "./pageInput.ts";
import { colours, windowLayout } from "./x11.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const results = join(repoRoot, "build/test-results");

interface Card {
  step: number;
  title: string;
}

const cardScript = `JSON.stringify((() => { const card = document.querySelector('[data-role="tour-card"]');
  return card ? { step: Number(card.dataset.step), title: card.querySelector(".tour-title").textContent } : null; })())`;

/** An element's box in window (page) pixels, without scrolling: the tour's card is fixed to the window. */
const boxScript = (selector: string) => `JSON.stringify((() => { const e = document.querySelector(${JSON.stringify(selector)});
  if (!e) return null; const r = e.getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; })())`;

async function pageBox(app: TindleApp, selector: string): Promise<Box> {
  return (await pageValue<Box | null>(app, boxScript(selector), (b) => b !== null && b.width > 0, selector))!;
}

/** A real click in the middle of a control of the tour's card. */
async function clickCardButton(app: TindleApp, label: string) {
  const box = await pageValue<Box | null>(
    app,
    `JSON.stringify((() => { const b = Array.from(document.querySelectorAll('[data-role="tour-card"] button')).find((e) => e.textContent.trim() === ${JSON.stringify(label)});
      if (!b) return null; const r = b.getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height }; })())`,
    (b) => b !== null && b.width > 0,
    `the tour's "${label}" button`,
  );
  const { host } = windowLayout()!;
  clickAt(host.absX + box!.x + box!.width / 2, host.absY + box!.y + box!.height / 2);
}

const storedFlag = (app: TindleApp) => app.evaluate(`JSON.stringify(localStorage.getItem("ostrel.tindle.tour"))`).then((t: string) => JSON.parse(t));

async function analysedScreen(app: TindleApp) {
  await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
  await pageValue<string | null>(app, `JSON.stringify(document.querySelector(".extractor-view")?.dataset.state ?? null)`, (s) => s === "analysed", "the analysed starter loop");
}

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("the guided tour in the Tindle window", () => {
  let home = "";
  let app: TindleApp | undefined;

  beforeAll(() => {
    mkdirSync(results, { recursive: true });
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-tour-"));
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  test("a first start opens the tour; Next frames the capture button (screenshot); Skip closes it", async () => {
    app = await TindleApp.launch({ home, startPath: "", firstStart: true });
    await analysedScreen(app);
    expect(await pageValue<Card | null>(app, cardScript, (c) => c !== null, "the tour's card")).toEqual({ step: 1, title: "Steal the pocket" });
    expect(await app.evaluate(`JSON.stringify(document.querySelectorAll('[data-role="tour-frame"]').length)`)).toBe("0");

    await clickCardButton(app, "Next");
    await pageValue<Card | null>(app, cardScript, (c) => c?.step === 2 && c.title === "Get audio in", "step 2");
    // The frame settles (after its 200 ms move) 6 px outside the capture button on every side.
    const framed = await pageValue<{ frame: Box | null; button: Box | null }>(
      app,
      `JSON.stringify({ frame: JSON.parse(${boxScript('[data-role="tour-frame"]')}), button: JSON.parse(${boxScript('[data-tour="capture"]')}) })`,
      ({ frame, button }) =>
        !!frame && !!button && frame.x === button.x - 6 && frame.y === button.y - 6 && frame.width === button.width + 12 && frame.height === button.height + 12,
      "the frame around the capture button",
    );
    const frame = framed.frame!;

    const shot = join(results, "tour-step2.png");
    execFileSync("import", ["-window", "root", shot], { timeout: 20_000 });
    const { host } = windowLayout()!;
    // The frame's gold border, as drawn on the screen: a run along its top edge.
    const border = colours(shot, Math.round(host.absX + frame.x + 8), Math.round(host.absY + frame.y), Math.round(frame.width - 16), 2);
    const gold = border.filter(({ rgb: [r, g, b] }) => r > 150 && g > 100 && b < 90 && r > b + 80).reduce((n, c) => n + c.count, 0);
    expect(gold, `gold frame border in ${shot}`).toBeGreaterThan(frame.width);
    const card = await pageBox(app, '[data-role="tour-card"]');
    expect(card.y).toBe(frame.y + frame.height + 12);

    await clickCardButton(app, "Skip");
    await pageValue<Card | null>(app, cardScript, (c) => c === null, "the tour closed");
    expect(await storedFlag(app)).toBe("1");
  });

  test("the next start with the same HOME keeps the tour closed", async () => {
    await app!.quit();
    app = await TindleApp.launch({ home, startPath: "", firstStart: true });
    await analysedScreen(app);
    expect(await storedFlag(app)).toBe("1");
    expect(JSON.parse(await app.evaluate(cardScript))).toBeNull();
    // A real click on "?" brings it back at step 1.
    const button = await pageBox(app, '.tour-button[aria-label="Product tour"]');
    const { host } = windowLayout()!;
    clickAt(host.absX + button.x + button.width / 2, host.absY + button.y + button.height / 2);
    expect(await pageValue<Card | null>(app, cardScript, (c) => c !== null, "the tour's card")).toEqual({ step: 1, title: "Steal the pocket" });
  });
});
