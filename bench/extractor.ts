// Extraction screen benchmarks in Debian's Chromium, on the built page: a load request of an
// 8-bar 120 BPM stereo loop (~250 hits) to all five panels painted; one pointer-move step of
// a MIDI Out note drag, a Transients velocity drag and a Pocket drag; one Sensitivity step
// (re-analysis and redraw); a trim handle step; and a ten-minute WAV dropped on the view,
// with the longest main-thread block while it loads (until every panel is drawn and its audio
// is sent), then a trim handle step on it.
// Prints figures; never fails on timing.
// Run: npx tsx bench/extractor.ts [--load]   (builds the page first when needed; --load: the loads only)

import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { makeClip, type AudioClip } from "../page/src/audio/clip.ts";
import { clipToWav } from "../page/src/audio/wav.ts";
import { ROOT, clickWav, launchChromium, startServer, type StaticServer } from "../page/test/harness.ts";

const LOAD_RUNS = 7;
const STEPS = 25;
import { BPM, LOOP_BARS, RATE, benchLoop } from "./benchLoop.ts";
const LONG_SECONDS = 600;
const LOOP_FILE = "bench-loop-120.wav";
const LONG_FILE = "bench-ten-minutes.wav";

// The screen's handles, as the extraction view and the groove panels write them.
const VIEW = ".extractor-view";
const PANEL_SVGS = ["transients", "midiout", "pocket", "velocity", "dna"].map((name) => `svg[data-panel="${name}"]`);
const TRANSIENT_HIT = 'svg[data-panel="transients"] [data-hit]';
const MIDI_NOTE = 'svg[data-panel="midiout"] [data-note]';
const POCKET_DOT = 'svg[data-panel="pocket"] [data-dot]';
const SENSITIVITY = 'input[data-control="sensitivity"]';
const TRIM_TOGGLE = '[data-control="trim"]';
const TRIM_OVERVIEW = "[data-trim-overview]";

// tsx keeps function names through a helper that the browser side of evaluate() lacks.
const NAME_HELPER = "window.__name = (f) => f;";

const median = (xs: number[]) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : Number.NaN);
const max = (xs: number[]) => (xs.length ? Math.max(...xs) : Number.NaN);
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;

// ---- Test audio: the shared bench loop (benchLoop.ts) ----


function tiled(clip: AudioClip, seconds: number): AudioClip {
  const length = Math.round(seconds * RATE);
  return makeClip(
    RATE,
    clip.channels.map((source) => {
      const out = new Float32Array(length);
      for (let at = 0; at < length; at += source.length) out.set(source.subarray(0, Math.min(source.length, length - at)), at);
      return out;
    }),
  );
}

// ---- In-page instruments ----

/**
 * A native side that answers "ready" like the dispatcher and, like JUCE's bridge, serialises
 * every payload to JSON; it keeps only the message types.
 */
const BACKEND = `(() => {
  const listeners = [];
  window.__emitted = [];
  window.__JUCE__ = { backend: {
    emitEvent(id, payload) {
      JSON.stringify({ eventId: id, payload });
      window.__emitted.push({ id, type: payload && payload.type, at: performance.now() });
      if (id === "tnToNative" && payload && payload.type === "ready") {
        setTimeout(() => { for (const [eventId, fn] of listeners) if (eventId === "tnFromNative")
          fn({ capturing: false, seconds: 0, hostBpm: 0, captureId: 0, previewPlaying: false, previewEnded: 0 }); }, 0);
      }
    },
    addEventListener(id, fn) { listeners.push([id, fn]); return [id, listeners.length - 1]; },
    removeEventListener() {},
  } };
})();`;

/**
 * window.__paintedAt: the time just after the first frame that shows the analysed view with
 * all panels drawn. window.__steps: for each measured input (pointermove, keydown while
 * window.__measure is set): the handlers' time including the view's re-render (from the
 * window's capture listener to its bubble listener, or to the input event a key causes), the rendering of the next frame (style,
 * layout, paint), and the time from the input to just after that frame.
 */
function instruments(selectors: { view: string; panels: string[] }) {
  const w = window as unknown as Record<string, unknown>;
  w.__paintedAt = null;
  w.__steps = [];
  w.__measure = false;
  const afterNextFrame = (done: (rafAt: number, after: number) => void) =>
    requestAnimationFrame(() => {
      const rafAt = performance.now();
      setTimeout(() => done(rafAt, performance.now()), 0);
    });
  const painted = () =>
    document.querySelector(`${selectors.view}[data-state="analysed"]`) !== null &&
    selectors.panels.every((s) => document.querySelector(s)?.firstElementChild);
  const watch = new MutationObserver(() => {
    if (w.__paintedAt !== null || !painted()) return;
    w.__paintedAt = -1;
    watch.disconnect();
    afterNextFrame((_, after) => (w.__paintedAt = after));
  });
  watch.observe(document, { subtree: true, childList: true, attributes: true });
  // The view re-renders in microtasks that run before the event reaches the window again.
  let current: { t0: number; handled: number } | null = null;
  const begin = () => {
    if (!w.__measure) return;
    const step = { t0: performance.now(), handled: Number.NaN };
    current = step;
    afterNextFrame((rafAt, after) =>
      (w.__steps as object[]).push({ script: step.handled - step.t0, render: after - rafAt, total: after - step.t0 }),
    );
  };
  const handled = () => {
    const step = current;
    if (step) queueMicrotask(() => (step.handled = performance.now()));
    current = null;
  };
  addEventListener("pointermove", begin, true);
  addEventListener("keydown", begin, true);
  addEventListener("pointermove", handled);
  // A key changes a slider in its default action, after the keydown: its input event ends the step.
  addEventListener("input", handled);
}

interface Step {
  script: number;
  render: number;
  total: number;
}

async function openView(browser: Browser, server: StaticServer) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  await page.addInitScript({ content: NAME_HELPER + BACKEND });
  await page.addInitScript(instruments, { view: VIEW, panels: PANEL_SVGS });
  await page.goto(server.origin + "/");
  await page.waitForFunction(() => ((window as any).__paintedAt ?? -1) > 0, undefined, { timeout: 60_000 });
  return { page, close: () => context.close() };
}

/**
 * From the loop's arrival (the end of its response, well after the page's start-up) to the
 * frame showing every panel: the shell's hand-over of the bytes, decoding, analysis, the
 * view's render and that frame's painting; the server's time is not in it.
 */
async function loadToPaint(page: Page): Promise<LoadSteps> {
  return page.evaluate((file) => {
    const entry = performance.getEntriesByType("resource").find((e) => e.name.endsWith(file)) as PerformanceResourceTiming;
    const at = (step: string) => performance.getEntriesByName(`tindle:load:${step}`).at(-1)?.startTime ?? Number.NaN;
    const painted = (window as any).__paintedAt;
    return {
      total: painted - entry.responseEnd,
      handOver: at("start") - entry.responseEnd,
      decode: at("decoded") - at("start"),
      analysis: at("analysed") - at("decoded"),
      drawing: painted - at("analysed"),
    };
  }, LOOP_FILE);
}

/** A load's time from the loop's arrival to the painted frame, and its steps. */
type LoadSteps = { total: number; handOver: number; decode: number; analysis: number; drawing: number };

async function measuredSteps(page: Page, moves: () => Promise<void>): Promise<Step[]> {
  await page.evaluate(() => {
    (window as any).__steps = [];
    (window as any).__measure = true;
  });
  await moves();
  await page.waitForFunction((n) => (window as any).__steps.length >= n, STEPS, { timeout: 30_000 }).catch(() => undefined);
  return page.evaluate(() => {
    (window as any).__measure = false;
    return (window as any).__steps as Step[];
  });
}

/** Presses on the n-th element of `selector`, moves past the gesture's threshold, then measures STEPS moves. */
async function dragSteps(page: Page, selector: string, index: number, path: (step: number) => { dx: number; dy: number }) {
  const target = page.locator(selector).nth(index);
  // A panel below the fold gets no pointer events at its page coordinates.
  await target.scrollIntoViewIfNeeded();
  const box = await target.boundingBox();
  if (!box) throw new Error(`nothing to press at ${selector}`);
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  const start = path(0);
  await page.mouse.move(x + start.dx, y + start.dy);
  const steps = await measuredSteps(page, async () => {
    for (let s = 1; s <= STEPS; s++) {
      const { dx, dy } = path(s);
      await page.mouse.move(x + dx, y + dy);
      await page.waitForFunction((n) => (window as any).__steps.length >= n, s, { timeout: 10_000 });
    }
  });
  await page.mouse.up();
  return steps;
}

/** Opens the trim panel and drags a handle from the overview's middle. */
async function trimSteps(page: Page) {
  await page.locator(TRIM_TOGGLE).click();
  await page.locator(TRIM_OVERVIEW).waitFor();
  const steps = await dragSteps(page, TRIM_OVERVIEW, 0, (s) => ({ dx: s % 2 === 0 ? 0 : 4, dy: 0 }));
  await page.locator(TRIM_TOGGLE).click();
  return steps;
}

/**
 * "model update + re-render" is the target figure: from the input event to the end of the
 * view's commit (handlers, store, derive, reports, Preact render). "frame rendering" is the
 * browser's style, layout and paint of the next frame; "input to painted" adds the wait
 * for that frame, which depends on where the input fell in the display's refresh.
 */
function stepLine(name: string, steps: Step[]): string {
  if (steps.length === 0) return `${name}: no steps measured`;
  return (
    `${name}: median model update + re-render ${fmt(median(steps.map((s) => s.script)))}, frame rendering ${fmt(median(steps.map((s) => s.render)))}, ` +
    `input to painted ${fmt(median(steps.map((s) => s.total)))} (max ${fmt(max(steps.map((s) => s.total)))}, ${steps.length} steps)`
  );
}

/** Drops the ten-minute WAV on the view as a file drag; reports the longest main-thread blocks. */
async function longDrop(page: Page) {
  await page.evaluate(async (file) => {
    const w = window as any;
    const blob = await (await fetch(file)).blob();
    w.__longFile = new File([blob], file, { type: "audio/wav" });
  }, LONG_FILE);
  await page.evaluate(() => {
    const w = window as any;
    const monitor = { tasks: [] as number[], maxGap: 0, last: performance.now(), running: true, observer: null as PerformanceObserver | null };
    w.__monitor = monitor;
    try {
      monitor.observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) monitor.tasks.push(entry.duration);
      });
      monitor.observer.observe({ type: "longtask" });
    } catch {
      // No long-task timing here: the frame-gap monitor still answers.
    }
    const tick = (now: number) => {
      monitor.maxGap = Math.max(monitor.maxGap, now - monitor.last);
      monitor.last = now;
      if (monitor.running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const transfer = new DataTransfer();
    transfer.items.add(w.__longFile);
    const zone = document.querySelector("[data-drop-zone]") ?? document.querySelector(".extractor-view")!;
    w.__dropAt = performance.now();
    for (const type of ["dragenter", "dragover", "drop"]) {
      zone.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    }
  });
  // Done when the clip's panels are all drawn (a long groove draws them one by one) and its
  // audio has gone to the native side (that encoding runs after the first paint).
  await page.waitForFunction(
    ({ view, file, panels }) => {
      const w = window as any;
      const name = document.querySelector('[data-role="source-name"]')?.textContent ?? "";
      const state = document.querySelector(view)?.getAttribute("data-state");
      if (!name.toLowerCase().includes(file.toLowerCase())) return false;
      if (state === "error") return true;
      const sentAudio = w.__emitted.some((e: { type?: string; at: number }) => e.type === "sourceAudio" && e.at > w.__dropAt);
      return state === "analysed" && sentAudio && panels.every((p: string) => document.querySelector(p)?.firstElementChild);
    },
    { view: VIEW, file: LONG_FILE, panels: PANEL_SVGS },
    { timeout: 600_000, polling: 100 },
  );
  return page.evaluate(() => {
    const w = window as any;
    const monitor = w.__monitor;
    const doneAt = performance.now();
    monitor.running = false;
    monitor.observer?.disconnect();
    return {
      seconds: (doneAt - w.__dropAt) / 1000,
      state: document.querySelector(".extractor-view")?.getAttribute("data-state") ?? "",
      longestTask: monitor.tasks.length ? Math.max(...monitor.tasks) : Number.NaN,
      longTasks: monitor.tasks.length as number,
      blockedMs: (monitor.tasks as number[]).reduce((a, b) => a + b, 0),
      maxFrameGap: monitor.maxGap as number,
    };
  });
}

async function main() {
  execFileSync(join(ROOT, "scripts/build-page.sh"), { stdio: "inherit" });
  const loop = benchLoop();
  const server = await startServer();
  for (const name of ["demo-loop-94.wav", "demo-loop-128.wav", "demo-shuffle-82.wav", "demo-loop-82.wav"]) {
    if (!readdirSync(join(ROOT, "resources")).includes(name)) server.routes.set(name, clickWav(1));
  }
  // The service's starter list names the bench loop first, so it is the default load request.
  server.routes.set(
    "ostrelapi/plugin/starterloops",
    new TextEncoder().encode(JSON.stringify({ loops: [{ label: "Bench Loop 120", bpm: BPM, file: LOOP_FILE }] })),
  );
  server.routes.set(`ostrelapi/plugin/starterloops/audio/${LOOP_FILE}`, clipToWav(loop));
  server.routes.set(LONG_FILE, clipToWav(tiled(loop, LONG_SECONDS)));

  const browser = await launchChromium();
  try {
    const loads: LoadSteps[] = [];
    for (let r = 0; r < LOAD_RUNS; r++) {
      const { page, close } = await openView(browser, server);
      loads.push(await loadToPaint(page));
      await close();
    }
    const totals = loads.map((l) => l.total);
    const steps = ["handOver", "decode", "analysis", "drawing"] as const;
    console.log(`load request to all panels painted: median ${fmt(median(totals))} (min ${fmt(Math.min(...totals))}, ${loads.length} runs)`);
    console.log(`  of which (medians): ${steps.map((k) => `${k} ${fmt(median(loads.map((l) => l[k])))}`).join(", ")}`);
    if (process.argv.includes("--load")) return;

    const { page, close } = await openView(browser, server);
    const hits = await page.locator(VIEW).getAttribute("data-hits");
    const middle = async (selector: string) => Math.floor((await page.locator(selector).count()) / 2);
    // Back and forth, so every step changes the value and nothing runs into a limit.
    const wobble = (size: number) => (s: number) => (s % 2 === 0 ? size : size + 2);
    const noteDrag = await dragSteps(page, MIDI_NOTE, await middle(MIDI_NOTE), (s) => ({ dx: s === 0 ? 6 : wobble(6)(s), dy: 0 }));
    const velocityDrag = await dragSteps(page, TRANSIENT_HIT, await middle(TRANSIENT_HIT), (s) => ({ dx: 0, dy: -(s === 0 ? 8 : wobble(8)(s)) }));
    const pocketDrag = await dragSteps(page, POCKET_DOT, await middle(POCKET_DOT), (s) => ({ dx: 0, dy: s === 0 ? 3 : wobble(3)(s) }));
    await page.locator(SENSITIVITY).focus();
    const sensitivity = await measuredSteps(page, async () => {
      for (let s = 1; s <= STEPS; s++) {
        await page.keyboard.press(s % 2 ? "ArrowRight" : "ArrowLeft");
        await page.waitForFunction((n) => (window as any).__steps.length >= n, s, { timeout: 10_000 });
      }
    });
    const trimDrag = await trimSteps(page);
    await close();

    const dropView = await openView(browser, server);
    const drop = await longDrop(dropView.page);
    const longTrimDrag = drop.state === "analysed" ? await trimSteps(dropView.page) : [];
    await dropView.close();

    console.log(`Chromium ${browser.version()}; bench loop: ${LOOP_BARS} bars @ ${BPM} BPM, stereo, ${hits ?? "?"} hits`);

    console.log(stepLine("MIDI Out note drag, one pointer move", noteDrag));
    console.log(stepLine("Transients velocity drag, one pointer move", velocityDrag));
    console.log(stepLine("Pocket drag, one pointer move", pocketDrag));
    console.log(stepLine("Sensitivity, one step (re-analysis and redraw)", sensitivity));
    console.log(stepLine("Trim handle drag, one pointer move", trimDrag));
    console.log(
      `${LONG_SECONDS / 60}-minute stereo WAV dropped: ${drop.state}, drawn and its audio sent after ${drop.seconds.toFixed(1)} s; ` +
        `longest main-thread task ${fmt(drop.longestTask)} (${drop.longTasks} tasks over 50 ms, ${fmt(drop.blockedMs)} in all); ` +
        `longest gap between frames ${fmt(drop.maxFrameGap)}`,
    );
    console.log(stepLine(`Trim handle drag on the ${LONG_SECONDS / 60}-minute clip, one pointer move`, longTrimDrag));
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
