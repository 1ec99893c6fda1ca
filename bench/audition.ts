// Audition benchmarks in Debian's Chromium, on the built page with an 8-bar 120 BPM stereo loop
// as the default load: from a click on "♪ Play MIDI" to the page's "previewPlay" at the loop's
// own tempo, at a new audition tempo (the native stretch runs), and at a tempo already
// stretched; then, with the audition playing and the mixer in view, the page's script time per
// animation frame and the groove panels' re-renders (against the playhead's attribute writes).
// The fake native side answers "stretchAudio" as the stretch service does, with a 32-bit float
// WAV of the stretched length, stretched here in Node by the page's own stretcher and fetched by
// the page from the bench server (so the figure carries this process's stretch time).
// Prints figures; never fails on timing.
// Run: npx tsx bench/audition.ts   (builds the page first)

import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import type { Browser, CDPSession, Page } from "playwright-core";
import type { AudioClip } from "../page/src/audio/clip.ts";
import { bytesToBase64 } from "../page/src/audio/base64.ts";
import { stretchLocally } from "../page/src/audio/stretchLocal.ts";
import { clipToWav, wavBytesToClip } from "../page/src/audio/wav.ts";
import { PAGE_DIR, ROOT, clickWav, launchChromium, startServer, type StaticServer } from "../page/test/harness.ts";

const RUNS = 7;
import { BPM, LOOP_BARS, RATE, benchLoop } from "./benchLoop.ts";
const LOOP_FILE = "bench-loop-120.wav";
/** Audition tempos that each need a fresh stretch: one per run. */
const FRESH_TEMPOS = [100, 104, 108, 112, 126, 132, 138, 144, 90];
const METER_FRAMES_SECONDS = 3;

const VIEW = ".extractor-view";
const PLAY_MIDI = '[data-control="play-midi"]';
const TEMPO_FIELD = '[data-control="audition-tempo"]';
const MIXER = "[data-mixer]";
const PANEL_SVGS = "svg[data-panel]";

const TARGETS = { ownTempo: 100, freshTempo: 700, cachedTempo: 20, scriptPerFrame: 2 };

// tsx keeps function names through a helper that the browser side of evaluate() lacks.
const NAME_HELPER = "window.__name = (f) => f;";

const median = (xs: number[]) => (xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : Number.NaN);
const fmt = (ms: number) => `${ms.toFixed(1)} ms`;

// ---- Test audio: the shared bench loop (benchLoop.ts) ----


/** A 32-bit float WAV (format 3), as the native stretch service answers. */
function floatWav(clip: AudioClip): Uint8Array {
  const channels = clip.channels.length;
  const dataBytes = clip.length * channels * 4;
  const bytes = new Uint8Array(44 + dataBytes);
  const view = new DataView(bytes.buffer);
  const tag = (at: number, text: string) => [...text].forEach((c, i) => (bytes[at + i] = c.charCodeAt(0)));
  tag(0, "RIFF");
  view.setUint32(4, 36 + dataBytes, true);
  tag(8, "WAVE");
  tag(12, "fmt ");
  view.setUint32(16, 16, true);
  view.setUint16(20, 3, true);
  view.setUint16(22, channels, true);
  view.setUint32(24, clip.sampleRate, true);
  view.setUint32(28, clip.sampleRate * channels * 4, true);
  view.setUint16(32, channels * 4, true);
  view.setUint16(34, 32, true);
  tag(36, "data");
  view.setUint32(40, dataBytes, true);
  const samples = new Float32Array(bytes.buffer, 44, clip.length * channels);
  for (let ch = 0; ch < channels; ch++) for (let i = 0; i < clip.length; i++) samples[i * channels + ch] = clip.channels[ch][i];
  return bytes;
}

// ---- The fake native side ----

/**
 * Answers "ready" like the dispatcher, serialises every payload to JSON like JUCE's bridge,
 * records each message's type with the page's clock at the moment the bridge emits it, and
 * hands "stretchAudio" requests to the bench process (window.__benchStretch).
 */
const BACKEND = `(() => {
  const listeners = [];
  window.__emitted = [];
  window.__fire = (id, payload) => { for (const [eventId, fn] of listeners) if (eventId === id) fn(payload); };
  window.__JUCE__ = { backend: {
    emitEvent(id, payload) {
      const calledAt = performance.now();
      JSON.stringify({ eventId: id, payload });
      const type = payload && payload.type;
      window.__emitted.push({ id, type, calledAt, at: performance.now() });
      if (id === "tnToNative" && type === "ready") {
        setTimeout(() => window.__fire("tnFromNative",
          { capturing: false, seconds: 0, hostBpm: 0, captureId: 0, previewPlaying: false, previewEnded: 0 }), 0);
      }
      if (id === "tnToNative" && type === "stretchAudio") {
        window.__benchStretch(payload.reqId, payload.ratio)
          .then((path) => fetch(path)).then((answer) => answer.text()).then((base64) => {
          window.__stretchAnsweredAt = performance.now();
          window.__fire("tnStretchResult", { reqId: payload.reqId, base64 });
        });
      }
    },
    addEventListener(id, fn) { listeners.push([id, fn]); return [id, listeners.length - 1]; },
    removeEventListener() {},
  } };
})();`;

interface StretchServed {
  ratio: number;
  /** Stretching and encoding the float WAV as Base64, in the bench process. */
  nodeMs: number;
}

async function openView(browser: Browser, server: StaticServer, source: AudioClip, stretches: StretchServed[]) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  // The request's Base64 stays on the page (it is the loop as served, read back from its WAV):
  // moving megabytes through Playwright's binding would cost far more than the plug-in's bridge.
  await page.exposeFunction("__benchStretch", (reqId: string, ratio: number) => {
    const started = performance.now();
    const answer = bytesToBase64(floatWav(stretchLocally(source, ratio)));
    const path = `bench-stretch/${reqId}.txt`;
    server.routes.set(path, new TextEncoder().encode(answer));
    stretches.push({ ratio, nodeMs: performance.now() - started });
    return "/" + path;
  });
  await page.addInitScript({ content: NAME_HELPER + BACKEND });
  // The click's time on the page's clock, taken first thing in the capture phase.
  await page.addInitScript(() => {
    addEventListener("click", () => ((window as any).__clickAt = performance.now()), true);
  });
  await page.goto(server.origin + "/");
  await page.waitForSelector(`${VIEW}[data-state="analysed"]`, { timeout: 60_000 });
  return { page, errors, close: () => context.close() };
}

const sentCount = (page: Page, type: string) =>
  page.evaluate((t) => (window as any).__emitted.filter((e: { type?: string }) => e.type === t).length as number, type);

async function waitSent(page: Page, type: string, count: number) {
  await page.waitForFunction(
    ([t, n]) => (window as any).__emitted.filter((e: { type?: string }) => e.type === t).length >= (n as number),
    [type, count] as const,
    { timeout: 60_000 },
  );
}

interface PlayTiming {
  /** Click to the bridge's emit of "previewPlay". */
  total: number;
  /** Click to the page's call of the bridge with "previewBuffer" (stretch wait, render, mix, WAV and Base64). */
  toBuffer: number;
  /** From the "stretchAudio" call to its answer reaching the page: the fake native side's round trip; 0 when none. */
  stretchRoundTrip: number;
}

/** Clicks "♪ Play MIDI": page-clock ms from the click event to the bridge's "previewPlay"; then stops. */
async function clickToPlay(page: Page): Promise<PlayTiming> {
  const plays = await sentCount(page, "previewPlay");
  const stops = await sentCount(page, "previewStop");
  await page.locator(PLAY_MIDI).click();
  await waitSent(page, "previewPlay", plays + 1);
  const ms = await page.evaluate(() => {
    const w = window as any;
    const last = (type: string) => w.__emitted.filter((e: { type?: string }) => e.type === type).at(-1);
    const stretch = last("stretchAudio");
    const asked = stretch && stretch.calledAt > w.__clickAt;
    return {
      total: last("previewPlay").at - w.__clickAt,
      toBuffer: last("previewBuffer").calledAt - w.__clickAt,
      stretchRoundTrip: asked ? w.__stretchAnsweredAt - stretch.calledAt : 0,
    };
  });
  await page.locator(PLAY_MIDI).click();
  await waitSent(page, "previewStop", stops + 1);
  return ms;
}

async function setTempo(page: Page, bpm: number) {
  const field = page.locator(TEMPO_FIELD);
  await field.click();
  await field.fill(String(bpm));
  await field.press("Enter");
  await page.waitForFunction(([s, v]) => (document.querySelector(s) as HTMLInputElement).value === v, [TEMPO_FIELD, String(bpm)] as const);
}

/** CDP Performance metrics by name. */
async function metrics(cdp: CDPSession): Promise<Record<string, number>> {
  const { metrics: list } = await cdp.send("Performance.getMetrics");
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

/** Animation frames counted by a bare rAF loop over `seconds` (its own cost is a few µs a frame). */
async function countFrames(page: Page, seconds: number): Promise<number> {
  return page.evaluate(
    (ms) =>
      new Promise<number>((done) => {
        let frames = 0;
        const end = performance.now() + ms;
        const tick = (now: number) => {
          frames++;
          if (now < end) requestAnimationFrame(tick);
          else done(frames);
        };
        requestAnimationFrame(tick);
      }),
    seconds * 1000,
  );
}

interface FrameCost {
  frames: number;
  scriptMs: number;
  taskMs: number;
  styleLayoutMs: number;
}

/** ScriptDuration, TaskDuration and RecalcStyle+Layout deltas over the frames of `seconds`. */
async function frameCost(page: Page, cdp: CDPSession, seconds: number): Promise<FrameCost> {
  const before = await metrics(cdp);
  const frames = await countFrames(page, seconds);
  const after = await metrics(cdp);
  const delta = (name: string) => ((after[name] ?? 0) - (before[name] ?? 0)) * 1000;
  return {
    frames,
    scriptMs: delta("ScriptDuration"),
    taskMs: delta("TaskDuration"),
    styleLayoutMs: delta("RecalcStyleDuration") + delta("LayoutDuration"),
  };
}

interface PanelWrites {
  renders: number;
  recreated: number;
  panelsTouched: string[];
  playheadWrites: number;
}

/** Mutation records on the groove panels over `seconds`: the playhead's (its line and clip rects) apart. */
async function panelWrites(page: Page, seconds: number): Promise<PanelWrites> {
  return page.evaluate(
    ({ selector, ms }) =>
      new Promise<PanelWrites>((done) => {
        const counts = { renders: 0, recreated: 0, touched: new Set<string>(), playheadWrites: 0 };
        const observer = new MutationObserver((records) => {
          for (const r of records) {
            const target = r.target as Element;
            const playhead =
              r.type === "attributes" && target instanceof Element && (target.hasAttribute("data-playhead") || target.closest("clipPath") !== null);
            if (playhead) {
              counts.playheadWrites++;
              continue;
            }
            counts.renders++;
            if (r.type === "childList") counts.recreated += r.addedNodes.length;
            const node = r.target;
            const panel = (node instanceof Element ? node : node.parentElement)?.closest("svg[data-panel]");
            counts.touched.add(panel?.getAttribute("data-panel") ?? "?");
          }
        });
        for (const svg of document.querySelectorAll(selector)) {
          observer.observe(svg, { subtree: true, childList: true, attributes: true, characterData: true });
        }
        // A panel replaced as a whole shows as a change of the panels' parents.
        const parents = new Set([...document.querySelectorAll(selector)].map((svg) => svg.parentElement!));
        for (const parent of parents) observer.observe(parent, { childList: true });
        setTimeout(() => {
          observer.takeRecords();
          observer.disconnect();
          done({ renders: counts.renders, recreated: counts.recreated, panelsTouched: [...counts.touched], playheadWrites: counts.playheadWrites });
        }, ms);
      }),
    { selector: PANEL_SVGS, ms: seconds * 1000 },
  );
}

const bundles = new Map<string, string[]>();

/** A minified bundle's text at a profile frame's position, to tell its functions apart. */
function bundleSnippet(file: string, line: number, column: number): string {
  if (!file.endsWith(".js")) return "";
  if (!bundles.has(file)) bundles.set(file, existsSync(join(PAGE_DIR, file)) ? readFileSync(join(PAGE_DIR, file), "utf8").split("\n") : []);
  const text = bundles.get(file)?.[line]?.slice(column, column + 70);
  return text ? `  «${text}»` : "";
}

/** The top self-time functions of a CPU profile over `action`. */
async function profileTop(cdp: CDPSession, action: () => Promise<unknown>, count = 6): Promise<string[]> {
  await cdp.send("Profiler.enable");
  await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
  await cdp.send("Profiler.start");
  await action();
  const { profile } = await cdp.send("Profiler.stop");
  await cdp.send("Profiler.disable");
  const dt = new Map<number, number>();
  const deltas = profile.timeDeltas ?? [];
  (profile.samples ?? []).forEach((id, i) => dt.set(id, (dt.get(id) ?? 0) + (deltas[i] ?? 0) / 1000));
  const self = new Map<string, number>();
  for (const node of profile.nodes) {
    const f = node.callFrame;
    if (["(idle)", "(program)", "(root)"].includes(f.functionName)) continue;
    const file = f.url.split("/").pop() ?? "";
    const name = `${f.functionName || "(anonymous)"} ${file}:${f.lineNumber + 1}:${f.columnNumber + 1}${bundleSnippet(file, f.lineNumber, f.columnNumber)}`;
    self.set(name, (self.get(name) ?? 0) + (dt.get(node.id) ?? 0));
  }
  return [...self]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, ms]) => `${fmt(ms)}  ${name}`);
}

/** Median total, each run's total, and the median part before the bridge's "previewBuffer" call. */
function playLine(name: string, runs: PlayTiming[]): string {
  const totals = runs.map((r) => r.total);
  return (
    `  ${name}: median ${fmt(median(totals))} (${totals.map((x) => x.toFixed(0)).join(", ")}); ` +
    `click to the "previewBuffer" call ${fmt(median(runs.map((r) => r.toBuffer)))}, the rest is that call and "previewPlay"` +
    (runs.some((r) => r.stretchRoundTrip > 0)
      ? `; the fake native stretch's round trip (request call to answer on the page) ${fmt(median(runs.map((r) => r.stretchRoundTrip)))}, ` +
        `page's own part ${fmt(median(runs.map((r) => r.total - r.stretchRoundTrip)))}`
      : "")
  );
}

const verdict = (value: number, target: number) => (value <= target ? "meets" : "MISSES");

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

  const loadAverage = readFileSync("/proc/loadavg", "utf8").trim().split(" ").slice(0, 3).join(" ");
  const browser = await launchChromium();
  const stretches: StretchServed[] = [];
  try {
    const { page, errors, close } = await openView(browser, server, wavBytesToClip(clipToWav(loop))!, stretches);
    const cdp = await page.context().newCDPSession(page);
    const hits = await page.locator(VIEW).getAttribute("data-hits");

    // The first play loads and decodes the kit's samples; it is reported on its own.
    const firstPlay = await clickToPlay(page);
    const own: PlayTiming[] = [];
    for (let r = 0; r < RUNS; r++) own.push(await clickToPlay(page));

    const fresh: PlayTiming[] = [];
    for (const bpm of FRESH_TEMPOS.slice(0, RUNS)) {
      await setTempo(page, bpm);
      fresh.push(await clickToPlay(page));
    }
    const cached: PlayTiming[] = [];
    for (const bpm of FRESH_TEMPOS.slice(0, RUNS)) {
      await setTempo(page, bpm);
      cached.push(await clickToPlay(page));
    }
    const nodeStretch = median(stretches.map((s) => s.nodeMs));

    // One more fresh tempo under the profiler, for where a fresh play's time goes on the page.
    await setTempo(page, FRESH_TEMPOS[RUNS] ?? 150);
    const freshProfile = await profileTop(cdp, () => clickToPlay(page));
    await setTempo(page, FRESH_TEMPOS[0]);
    const cachedProfile = await profileTop(cdp, () => clickToPlay(page));

    // Meters running: the audition plays at the loop's own tempo with the mixer in view.
    await setTempo(page, BPM);
    await page.locator(MIXER).scrollIntoViewIfNeeded();
    const plays = await sentCount(page, "previewPlay");
    await page.locator(PLAY_MIDI).click();
    await waitSent(page, "previewPlay", plays + 1);
    await cdp.send("Performance.enable", { timeDomain: "timeTicks" });
    await countFrames(page, 0.5); // past the start's own work
    const idleMeters = await frameCost(page, cdp, METER_FRAMES_SECONDS);
    const writes = await panelWrites(page, METER_FRAMES_SECONDS);
    const meterProfile = await profileTop(cdp, () => countFrames(page, METER_FRAMES_SECONDS));
    const stops = await sentCount(page, "previewStop");
    await page.locator(PLAY_MIDI).click();
    await waitSent(page, "previewStop", stops + 1);
    // The same with nothing playing, for the page's baseline per frame.
    await countFrames(page, 0.5);
    const stopped = await frameCost(page, cdp, METER_FRAMES_SECONDS);
    await close();

    const [ownMs, freshMs, cachedMs] = [own, fresh, cached].map((runs) => median(runs.map((r) => r.total)));
    const perFrame = idleMeters.scriptMs / idleMeters.frames;
    console.log(`Chromium ${browser.version()}; bench loop: ${LOOP_BARS} bars @ ${BPM} BPM, stereo, ${hits ?? "?"} hits; load average at start ${loadAverage}`);
    console.log(
      `Stretch answers: the fake native side stretches the loop in this Node process with the page's stretchLocally and answers ` +
        `"tnStretchResult" with a 32-bit float WAV of the stretched length, fetched by the page from the bench server ` +
        `(median ${fmt(nodeStretch)} to stretch and encode, over ${stretches.length} requests; no delay is added).`,
    );
    console.log("");
    console.log("Click to previewPlay = page-clock ms from a capture-phase click listener on the window to the bridge's emit of \"previewPlay\" (after \"previewBuffer\"), stopped between runs.");
    console.log(`  first play (kit samples loaded and decoded): ${fmt(firstPlay.total)}`);
    console.log(playLine("at the loop's own tempo", own));
    console.log(playLine("at a fresh audition tempo (stretch requested and answered)", fresh));
    console.log(playLine("at a tempo already stretched", cached));
    console.log("  profile of one fresh-tempo play (page self time, top functions):");
    for (const line of freshProfile) console.log(`    ${line}`);
    console.log("  profile of one cached-tempo play:");
    for (const line of cachedProfile) console.log(`    ${line}`);
    console.log("");
    console.log(
      `Meters running (MIDI playing, mixer in view), over ${METER_FRAMES_SECONDS} s: script per frame = CDP Performance.getMetrics ScriptDuration delta / ` +
        `animation frames counted by a rAF loop.`,
    );
    console.log(
      `  playing: ${fmt(perFrame)} script per frame (${idleMeters.frames} frames; all main-thread tasks ${fmt(idleMeters.taskMs / idleMeters.frames)}, ` +
        `style + layout ${fmt(idleMeters.styleLayoutMs / idleMeters.frames)} per frame)`,
    );
    console.log(
      `  stopped: ${fmt(stopped.scriptMs / stopped.frames)} script per frame (${stopped.frames} frames; tasks ${fmt(stopped.taskMs / stopped.frames)}, ` +
        `style + layout ${fmt(stopped.styleLayoutMs / stopped.frames)})`,
    );
    console.log(
      `  groove panels over ${METER_FRAMES_SECONDS} s (MutationObserver on every svg[data-panel] subtree and the panels' parents): ` +
        `${writes.renders} render mutations (${writes.recreated} nodes re-created${writes.panelsTouched.length ? `; in ${writes.panelsTouched.join(", ")}` : ""}), ` +
        `${writes.playheadWrites} playhead attribute writes`,
    );
    console.log("  profile while playing (top functions):");
    for (const line of meterProfile) console.log(`    ${line}`);
    if (errors.length) console.log(`page errors: ${errors.join(" | ")}`);

    console.log("");
    const rows: [string, string, string, string][] = [
      ["click → previewPlay, own tempo", fmt(ownMs), `≤ ${TARGETS.ownTempo} ms`, verdict(ownMs, TARGETS.ownTempo)],
      ["click → previewPlay, fresh tempo", fmt(freshMs), `≤ ${TARGETS.freshTempo} ms`, verdict(freshMs, TARGETS.freshTempo)],
      ["click → previewPlay, cached tempo", fmt(cachedMs), `≤ ${TARGETS.cachedTempo} ms`, verdict(cachedMs, TARGETS.cachedTempo)],
      ["script per frame, meters running", fmt(perFrame), `≤ ${TARGETS.scriptPerFrame} ms`, verdict(perFrame, TARGETS.scriptPerFrame)],
      [`groove panel renders in ${METER_FRAMES_SECONDS} s`, String(writes.renders), "0", writes.renders === 0 ? "meets" : "MISSES"],
      [`playhead attribute writes in ${METER_FRAMES_SECONDS} s`, String(writes.playheadWrites), "—", ""],
    ];
    const width = rows.map((r) => r.map((c) => c.length)).reduce((a, b) => a.map((w, i) => Math.max(w, b[i])));
    for (const row of [["figure", "median", "target", ""] as [string, string, string, string], ...rows]) {
      console.log(row.map((c, i) => c.padEnd(width[i])).join("  ").trimEnd());
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
