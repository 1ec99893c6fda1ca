// The guided tour in Chromium with a fake native side: it opens by itself on a first start,
// frames each step's target, places its card by the room left under the target, closes on
// Skip, "Let's go" or a press outside its card (storing the seen flag), and comes back at
// step 1 from the "?" button.
import { describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { MANUAL_URL } from "../src/tour/GuidedTour.tsx";
import { useBuiltPage } from "./builtPage.ts";
import { fakeBackendScript } from "./harness.ts";

const built = useBuiltPage();

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

async function open(query = "", viewport = { width: 1280, height: 900 }): Promise<{ page: Page; close(): Promise<void> }> {
  const context = await built.browser.newContext({ viewport });
  const page = await context.newPage();
  await page.addInitScript({ content: fakeBackendScript() });
  await page.goto(`${built.server.origin}/${query}`);
  // The starter loop analysed: every target of the tour is in the page.
  await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("-1");
  await page.locator('[data-tour="audition"]').waitFor();
  return { page, close: () => context.close() };
}

const card = (page: Page) => page.locator('[data-role="tour-card"]');
const box = (page: Page, selector: string) =>
  page.evaluate((s) => {
    const r = document.querySelector(s)?.getBoundingClientRect();
    return r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
  }, selector);
const grown = (b: Box, by: number): Box => ({ left: b.left - by, top: b.top - by, right: b.right + by, bottom: b.bottom + by });
const stored = (page: Page) => page.evaluate(() => localStorage.getItem("ostrel.tindle.tour"));
const windowSize = (page: Page) => page.evaluate(() => ({ width: innerWidth, height: innerHeight }));

/** Waits until the frame (after its 200 ms move) sits 6 px outside the target on every side. */
async function expectFramed(page: Page, target: string): Promise<{ frame: Box; target: Box }> {
  await expect
    .poll(async () => {
      const [frame, element] = await Promise.all([box(page, '[data-role="tour-frame"]'), box(page, `[data-tour="${target}"]`)]);
      return frame && element && JSON.stringify(frame) === JSON.stringify(grown(element, 6));
    })
    .toBe(true);
  return { frame: (await box(page, '[data-role="tour-frame"]'))!, target: (await box(page, `[data-tour="${target}"]`))! };
}

async function showsStep(page: Page, n: number, title: string) {
  await expect.poll(() => card(page).getAttribute("data-step")).toBe(String(n));
  expect(await card(page).locator(".tour-title").textContent()).toBe(title);
  expect(await card(page).locator(".tour-count").textContent()).toBe(`${n} / 7`);
}

describe("the guided tour", () => {
  it("opens on a first start at step 1 without a highlight, then frames the capture button with the card below", async () => {
    const { page, close } = await open();
    await showsStep(page, 1, "Steal the pocket");
    expect(await page.locator('[data-role="tour-frame"]').count()).toBe(0);
    expect(await page.locator('[data-role="tour-dim"]').evaluate((e) => getComputedStyle(e).backgroundColor)).toBe("rgba(13, 10, 7, 0.6)");
    // Centred, 64 px above the window's bottom.
    const size = await windowSize(page);
    const first = (await box(page, '[data-role="tour-card"]'))!;
    expect(first.bottom).toBe(size.height - 64);
    expect(first.left + first.right).toBe(size.width);
    expect(first.right - first.left).toBe(416);
    expect(await card(page).getByRole("button", { name: "Back" }).count()).toBe(0);
    expect(await card(page).getByRole("button", { name: /^step \d$/ }).count()).toBe(7);

    await card(page).getByRole("button", { name: "Next" }).click();
    await showsStep(page, 2, "Get audio in");
    const { frame } = await expectFramed(page, "capture");
    const style = await page.locator('[data-role="tour-frame"]').evaluate((e) => {
      const s = getComputedStyle(e);
      return { shadow: s.boxShadow, border: `${s.borderTopWidth} ${s.borderTopColor}`, pointer: s.pointerEvents };
    });
    expect(style).toEqual({ shadow: "rgba(13, 10, 7, 0.72) 0px 0px 0px 9999px", border: "2px rgba(224, 164, 59, 0.8)", pointer: "none" });
    expect((await box(page, '[data-role="tour-card"]'))!.top).toBe(frame.bottom + 12);
    expect(await stored(page)).toBeNull();
    await close();
  });

  it("puts the card above a target near the window's bottom, and closes with \"Let's go\"", async () => {
    const { page, close } = await open("", { width: 900, height: 560 });
    await card(page).getByRole("button", { name: "step 7" }).click();
    await showsStep(page, 7, "Take it home");
    const { frame } = await expectFramed(page, "export");
    const size = await windowSize(page);
    expect(frame.bottom + 260).toBeGreaterThanOrEqual(size.height);
    expect((await box(page, '[data-role="tour-card"]'))!.bottom).toBe(frame.top - 12);
    expect(await card(page).locator(".tour-body").textContent()).toMatch(/DAW timeline\. The OSTREL LIBRARY tab holds the full catalog\.$/);

    await card(page).getByRole("button", { name: "Let's go" }).click();
    await expect.poll(() => card(page).count()).toBe(0);
    expect(await stored(page)).toBe("1");
    await close();
  });

  it("follows its target when the page scrolls, and steps back and forth", async () => {
    const { page, close } = await open("", { width: 1000, height: 600 });
    await card(page).getByRole("button", { name: "step 4" }).click();
    await showsStep(page, 4, "Reshape the feel");
    const before = await expectFramed(page, "pocket");
    // The step scrolled the panel into view; scrolling back moves it 80 px down.
    expect(await page.evaluate(() => window.scrollY)).toBeGreaterThan(80);
    await page.evaluate(() => window.scrollBy(0, -80));
    const after = await expectFramed(page, "pocket");
    expect(after.target.top).toBe(before.target.top + 80);
    await card(page).getByRole("button", { name: "Back" }).click();
    await showsStep(page, 3, "Fix the detection");
    await expectFramed(page, "transients");
    await card(page).getByRole("button", { name: "Next" }).click();
    await card(page).getByRole("button", { name: "Next" }).click();
    await showsStep(page, 5, "Edit the MIDI");
    await expectFramed(page, "midiout");
    await close();
  });

  it("shows a step whose target is missing centred at the bottom, without a highlight", async () => {
    const { page, close } = await open();
    await page.evaluate(() => document.querySelector('[data-tour="audition"]')!.removeAttribute("data-tour"));
    await card(page).getByRole("button", { name: "step 6" }).click();
    await showsStep(page, 6, "Trust your ears");
    expect(await page.locator('[data-role="tour-frame"]').count()).toBe(0);
    expect(await page.locator('[data-role="tour-dim"]').count()).toBe(1);
    expect((await box(page, '[data-role="tour-card"]'))!.bottom).toBe((await windowSize(page)).height - 64);
    await close();
  });

  it("closes on a click outside its card, not inside; the \"?\" button brings it back at step 1", async () => {
    const { page, close } = await open();
    await card(page).getByRole("button", { name: "step 3" }).click();
    await card(page).locator(".tour-body").click();
    await showsStep(page, 3, "Fix the detection");

    await page.mouse.click(640, 400);
    await expect.poll(() => card(page).count()).toBe(0);
    expect(await stored(page)).toBe("1");

    const tourButton = page.getByRole("button", { name: "Product tour" });
    expect([await tourButton.textContent(), await tourButton.getAttribute("title")]).toEqual(["?", "Product tour"]);
    const buttonBox = (await box(page, ".tour-button"))!;
    expect([buttonBox.right - buttonBox.left, buttonBox.bottom - buttonBox.top]).toEqual([32, 32]);
    await tourButton.click();
    await showsStep(page, 1, "Steal the pocket");

    // Pressing "?" while the tour is open starts it over too.
    await card(page).getByRole("button", { name: "Next" }).click();
    await showsStep(page, 2, "Get audio in");
    await tourButton.click();
    await showsStep(page, 1, "Steal the pocket");
    await close();
  });

  it("stays closed with tour=0, and after Skip", async () => {
    const skipped = await open("?tour=0");
    expect(await card(skipped.page).count()).toBe(0);
    await skipped.close();

    const { page, close } = await open();
    await card(page).getByRole("button", { name: "Skip" }).click();
    await expect.poll(() => card(page).count()).toBe(0);
    expect(await stored(page)).toBe("1");
    await page.reload();
    await expect.poll(() => page.locator(".extractor-view").getAttribute("data-load-id")).toBe("-1");
    expect(await card(page).count()).toBe(0);
    await close();
  });

  it("\"manual ↗\" asks the native side to open the manual and keeps the tour open", async () => {
    const { page, close } = await open();
    const manual = card(page).getByRole("button", { name: "manual ↗" });
    expect(await manual.getAttribute("title")).toBe("Open the full manual in your browser");
    await manual.click();
    const sent = await page.evaluate(() => (window as any).__emitted.map((e: any) => e.payload).filter((p: any) => p.type === "openExternal"));
    expect(sent).toEqual([{ type: "openExternal", url: MANUAL_URL }]);
    expect(MANUAL_URL).toMatch(/^https:\/\//);
    await showsStep(page, 1, "Steal the pocket");
    await close();
  });

  it("dims with the ground of the theme in force", async () => {
    const { page, close } = await open("?theme=cool-light");
    await card(page).getByRole("button", { name: "Next" }).click();
    await expectFramed(page, "capture");
    expect(await page.locator('[data-role="tour-frame"]').evaluate((e) => getComputedStyle(e).boxShadow)).toBe("rgba(236, 238, 241, 0.72) 0px 0px 0px 9999px");
    await close();
  });
});
