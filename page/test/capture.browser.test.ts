// The capture flow in Chromium with a fake native side: the capture button, meter and status
// line follow the status pushes, a finished capture is cut to a loop once, and the loop-length
// bar and the "Try" menu load what they say.
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { makeClip } from "../src/audio/clip.ts";
import { clipToWav } from "../src/audio/wav.ts";
import { renderHits, rockBeat } from "../src/analysis/testSignals.ts";
import { useBuiltPage } from "./builtPage.ts";
import { fakeBackendScript } from "./harness.ts";

const built = useBuiltPage();

/** A rock beat at the given tempo, starting half a bar in, as a capture of a playing track. */
function drumTake(bpm: number, seconds: number): Uint8Array {
  const halfBar = 2 * (60 / bpm);
  const hits = rockBeat(bpm, Math.ceil(seconds / (4 * (60 / bpm))) + 1)
    .map((h) => ({ ...h, timeSec: h.timeSec - halfBar }))
    .filter((h) => h.timeSec >= 0);
  return clipToWav(makeClip(44100, [renderHits(hits, seconds)]));
}

async function open(): Promise<{ page: Page; close(): Promise<void> }> {
  const context = await built.browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript({ content: fakeBackendScript() });
  await page.goto(`${built.server.origin}/`);
  await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("-1");
  // The starter loop's load ends with its audio sent, in slices after the panels are drawn;
  // a check of the last message sent must not meet that instead.
  await page.waitForFunction(() => (window as any).__emitted.some((e: any) => e.payload.type === "sourceAudio"));
  return { page, close: () => context.close() };
}

const push = (page: Page, fields: Record<string, unknown>) =>
  page.evaluate((f) => {
    (window as any).__fire("tnFromNative", { capturing: false, seconds: 0, hostBpm: 0, captureId: 0, previewPlaying: false, previewEnded: 0, ...f });
  }, fields);
const emittedTypes = (page: Page) => page.evaluate(() => (window as any).__emitted.map((e: any) => e.payload.type));
// The text as written; the style sheet shows some of it upper case.
const text = async (page: Page, selector: string) => (await page.locator(selector).textContent()) ?? "";
const sourceName = (page: Page) => text(page, '[data-role="source-name"]');

describe("capturing from the track", () => {
  it("shows the capture on the button, the status line and the meter, and redraws only those", async () => {
    const { page, close } = await open();
    const button = page.locator('[data-tour="capture"]');
    expect(await button.innerText()).toBe("● Capture from track");
    await button.click();
    expect((await emittedTypes(page)).at(-1)).toBe("startCapture");

    // Anything re-rendered outside the top bar while the status streams in shows as a mutation.
    await page.evaluate(() => {
      (window as any).__mutations = "";
      new MutationObserver((records) => ((window as any).__mutations += records.map((r) => `${r.type} ${((r.target as Element).className ?? (r.target.parentElement?.className + ":" + r.oldValue + "→" + r.target.textContent))} ${r.attributeName ?? ""}`).join("; "))).observe(document.querySelector("main.extractor")!, {
        subtree: true,
        childList: true,
        attributes: true,
        characterData: true,
        characterDataOldValue: true,
      });
    });
    for (let i = 1; i <= 10; i++) await push(page, { capturing: true, seconds: i * 0.1234, peaks: Array.from({ length: i }, (_, j) => j / 10) });
    expect(await button.innerText()).toBe("■ Stop · 1.2s");
    expect(await button.getAttribute("class")).toContain("capturing");
    expect(await text(page, ".status-line")).toBe("listening to the track…");
    const bars = await page.locator(".capture-meter rect").evaluateAll((rects) => rects.map((r) => [r.getAttribute("x"), r.getAttribute("fill")]));
    expect(bars).toHaveLength(10);
    expect(bars.slice(-3).map(([, fill]) => fill)).toEqual(["#E0A43B", "#F0574A", "#F0574A"]);
    expect(await page.locator(".capture-meter-dot").getAttribute("cx")).toBe("53");
    expect(await page.evaluate(() => (window as any).__mutations)).toBe("");

    await button.click();
    expect((await emittedTypes(page)).at(-1)).toBe("stopCapture");
    await close();
  });

  it("cuts a finished capture to a loop once, at the host's tempo, and re-cuts it from the loop-length bar", async () => {
    built.server.routes.set("capture.wav", drumTake(120, 14));
    const { page, close } = await open();
    for (let i = 0; i < 8; i++) await push(page, { captureId: 1, hostBpm: 120 });
    await expect.poll(() => sourceName(page), { timeout: 20_000 }).toMatch(/^DAW capture 1 · auto-loop [248] bars$/);
    expect(built.server.requests.filter((r) => r === "capture.wav")).toHaveLength(1);
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-state")).toBe("analysed");
    expect(await text(page, ".loop-length-info")).toMatch(/^cut @ \d+\.\d\ds · seam crossfaded · (9\d|100)% match$/);
    expect(await text(page, ".status-line")).toBe("host tempo 120 BPM");
    expect(await text(page, ".loop-length-button.current")).toMatch(/^[248] bars$/);

    await page.getByRole("button", { name: "Full take" }).click();
    await expect.poll(() => sourceName(page)).toBe("DAW capture 1 (full take)");
    expect(await text(page, ".loop-length-info")).toBe("untrimmed · 14.0s");
    await page.getByRole("button", { name: "2 bars" }).click();
    await expect.poll(() => sourceName(page)).toBe("DAW capture 1 · 2 bars");
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("1.02");
    await close();
  });

  it("enables only the lengths that fit a short take (4.5 s at 120 BPM)", async () => {
    built.server.routes.set("capture.wav", drumTake(120, 4.5));
    const { page, close } = await open();
    await push(page, { captureId: 1, hostBpm: 120 });
    await expect.poll(() => page.locator(".loop-length-button").count(), { timeout: 20_000 }).toBe(4);
    const enabled = await page.locator(".loop-length-button").evaluateAll((buttons) => buttons.map((b) => !(b as HTMLButtonElement).disabled));
    expect(enabled).toEqual([true, false, false, true]);
    await close();
  });

  it("keeps what was loaded when the capture cannot be fetched", async () => {
    const { page, close } = await open();
    await push(page, { captureId: 4 });
    await expect.poll(() => built.server.requests.includes("capture.wav")).toBe(true);
    await expect.poll(() => text(page, ".status-line")).toBe("starter loop loaded — capture your track to steal its pocket");
    expect(await sourceName(page)).toBe("Demo Loop 94");
    expect(await page.locator(".loop-length-bar").count()).toBe(0);
    await close();
  });
});

describe("the \"Try\" menu", () => {
  it("lists the starter loops and loads the same one twice under new ids", async () => {
    const { page, close } = await open();
    const select = page.locator(".try-menu select");
    expect(await select.locator("option").allInnerTexts()).toEqual([
      "starter loops…",
      "Demo Loop 94 · 94",
      "Demo Loop 128 · 128",
      "Demo Shuffle 82 · 82",
      "Demo Loop 82 · 82",
    ]);
    expect(await page.locator(".try-menu").getAttribute("title")).toBe("starter loops — real Vandery grooves the extractor converts perfectly");
    await select.selectOption({ label: "Demo Loop 128 · 128" });
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("-11");
    expect(await select.inputValue()).toBe("");
    await select.selectOption({ label: "Demo Loop 128 · 128" });
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("-21");
    expect(await sourceName(page)).toBe("Demo Loop 128");
    await close();
  });
});
