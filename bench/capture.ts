// Where the time goes from "■ Stop" to the cut loop's panels drawn, in the real Tindle window
// on JACK, for 20 s and 60 s stereo drum takes (three fresh captures each), and what the
// capture meter costs while a capture runs. Prints figures; never fails on timing.
//
//   scripts/with-services.sh npx tsx bench/capture.ts
//
// Parts, from the page's performance marks "tindle:capture:stop|seen|fetched|decoded|cut" and
// a frame watcher of this benchmark's own:
//   native      the "stopCapture" click to the first status carrying the new capture id
//               (statuses come about every 100 ms, so up to 100 ms of it is waiting)
//   transfer    fetching capture.wav, split where the resource server has its answer (its
//               report on stdout, placed on the page's clock through both clocks' epoch origin)
//   decode      decoding it
//   loop + cut  tempo, loop search and the crossfaded cut
//   analysis + drawing   the cut loaded, analysed, its panels' SVGs drawn, and two frames
import { execFile } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { cpus, loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { repoRoot, TindleApp } from "../tests/e2e/tindleApp.ts";
import { clickAt, pageValue, screenBox } from "../tests/e2e/pageInput.ts";
import { writeDrumTake, type DrumTake } from "../tests/e2e/drumTake.ts";

const RUNS = 3;
const TAKES = [
  { seconds: 20, targetSec: 1.0 },
  // The capture store holds 60 s: the take plays a little less, so that the capture (with the
  // moments before playback starts and after it ends) stays below the limit and is stopped by the click.
  { seconds: 58, targetSec: 2.0 },
];
const PARTS = [
  ["native", "stop", "seen"],
  ["transfer", "seen", "fetched"],
  ["  WAV built (native)", "seen", "answered"],
  ["  through the web view", "answered", "fetched"],
  ["decode", "fetched", "decoded"],
  ["loop + cut", "decoded", "cut"],
  ["analysis + drawing", "cut", "drawn"],
  ["total", "stop", "drawn"],
] as const;

const run = promisify(execFile);
const jackTool = join(repoRoot, "build/native/tindle-jack-io");

/**
 * Page script: forgets the capture marks, then watches every frame for capture k's loop
 * analysed with its five panels drawn, and two frames after that marks "tindle:capture:drawn".
 */
const WATCH_DRAWN = (k: number) => `(() => {
  for (const step of ["stop", "seen", "fetched", "decoded", "cut", "drawn"]) performance.clearMarks("tindle:capture:" + step);
  const drawn = () => {
    const view = document.querySelector("section.extractor-view");
    if (view?.dataset.state !== "analysed" || view.dataset.loadId !== "${k}") return false;
    const panels = document.querySelectorAll("svg[data-panel]");
    return panels.length === 5 && Array.from(panels).every((svg) => svg.childElementCount > 0);
  };
  const watch = () => {
    if (!drawn()) return requestAnimationFrame(watch);
    requestAnimationFrame(() => requestAnimationFrame(() => performance.mark("tindle:capture:drawn")));
  };
  requestAnimationFrame(watch);
  return "";
})()`;

/** The marks, and the page clock's origin (to place the resource server's answer, seen from here, among them). */
const READ_MARKS = `JSON.stringify((() => {
  const marks = Object.fromEntries(["stop", "seen", "fetched", "decoded", "cut", "drawn"].map((step) =>
    [step, performance.getEntriesByName("tindle:capture:" + step).at(-1)?.startTime ?? null]));
  return { ...marks, timeOrigin: performance.timeOrigin };
})())`;

/** Page script: counts the meter's redraws (observer batches touching its bars) and every change in main.extractor. */
const WATCH_METER = `(() => {
  const meter = document.querySelector(".capture-meter");
  const main = document.querySelector("main.extractor");
  if (!meter || !main) return "missing " + (meter ? "main.extractor" : ".capture-meter");
  const counts = (window.__captureCounts = { since: performance.now(), until: 0, redraws: 0, mainChanges: 0, mainWhat: [] });
  const meterWatch = new MutationObserver((records) => {
    if (records.some((r) => r.target instanceof SVGRectElement || Array.from(r.addedNodes).some((n) => n instanceof SVGRectElement))) counts.redraws++;
  });
  meterWatch.observe(meter, { subtree: true, childList: true, attributes: true });
  const mainWatch = new MutationObserver((records) => {
    counts.mainChanges += records.length;
    for (const r of records.slice(0, 3)) if (counts.mainWhat.length < 5) counts.mainWhat.push(r.type + " " + (r.target.className?.baseVal ?? r.target.className ?? r.target.nodeName));
  });
  mainWatch.observe(main, { subtree: true, childList: true, attributes: true, characterData: true });
  window.__stopCaptureWatch = () => { counts.until = performance.now(); meterWatch.disconnect(); mainWatch.disconnect(); return JSON.stringify(counts); };
  return "";
})()`;

interface Counts {
  since: number;
  until: number;
  redraws: number;
  mainChanges: number;
  mainWhat: string[];
}

const median = (values: number[]) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function main() {
  const home = mkdtempSync(join(tmpdir(), "tindle-bench-capture-"));
  const takes: DrumTake[] = TAKES.map(({ seconds }) =>
    writeDrumTake(home, `take-${seconds}`, { pattern: "funk 16ths ghosts 100", loopBars: 4, startBar: 1.5, loops: seconds / 9.6 }),
  );
  const app = await TindleApp.launch({ home, startPath: "" });
  try {
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    const waitButton = (accept: (text: string) => boolean, what: string, timeoutMs = 30_000) =>
      pageValue<string>(app, `JSON.stringify(document.querySelector('[data-tour="capture"]')?.textContent ?? "")`, accept, what, timeoutMs);
    await pageValue<string>(app, `JSON.stringify(document.querySelector("section.extractor-view")?.dataset.state ?? "")`, (s) => s === "analysed", "the starter loop analysed");
    const clickCapture = async () => {
      const box = await screenBox(app, '[data-tour="capture"]');
      clickAt(box.x + box.width / 2, box.y + box.height / 2);
    };

    let k = 0;
    for (const [index, take] of takes.entries()) {
      const { seconds, targetSec } = TAKES[index];
      const figures: Record<string, number[]> = Object.fromEntries(PARTS.map(([name]) => [name, []]));
      const meterRates: number[] = [];
      const mainChanges: number[] = [];
      const notes: string[] = [];
      const captured: number[] = [];
      for (let r = 0; r < RUNS; r++) {
        k++;
        await waitButton((t) => t === "● Capture from track", "the capture button ready");
        await clickCapture();
        await waitButton((t) => t.startsWith("■ Stop"), "the capture running");
        const watching = await app.evaluate(WATCH_METER);
        if (watching) throw new Error(`cannot watch the capture: ${watching}`);
        await run(jackTool, ["--play", take.path, "--to", "Tindle", "--wait", "20"], { timeout: (take.seconds + 30) * 1000 });
        const counts = JSON.parse(await app.evaluate("window.__stopCaptureWatch()")) as Counts;
        meterRates.push(counts.redraws / ((counts.until - counts.since) / 1000));
        mainChanges.push(counts.mainChanges);
        if (counts.mainWhat.length) notes.push(`capture ${k}: ${counts.mainWhat.join("; ")}`);

        const running = await waitButton(() => true, "the capture button");
        if (!running.startsWith("■ Stop")) throw new Error(`capture ${k} ended before the click on "■ Stop" (it reads "${running}")`);
        captured.push(Number(/([\d.]+)s$/.exec(running)?.[1]));
        await app.evaluate(WATCH_DRAWN(k));
        const seqAtStop = app.mark;
        await clickCapture();
        const marks = await pageValue<Record<string, number | null>>(app, READ_MARKS, (m) => m.drawn !== null, `capture ${k} drawn`, 60_000);
        const missing = ["stop", "seen", "fetched", "decoded", "cut"].filter((step) => marks[step] === null);
        if (missing.length) throw new Error(`capture ${k}: no mark for ${missing.join(", ")}`);
        const answer = app.reports.find((r) => r.seq >= seqAtStop && r.op === "resource" && /^\/?capture\.wav/.test(String(r.path)));
        marks.answered = answer ? performance.timeOrigin + answer.receivedAt - marks.timeOrigin! : null;
        for (const [name, from, to] of PARTS) if (marks[from] !== null && marks[to] !== null) figures[name].push((marks[to]! - marks[from]!) / 1000);
      }
      console.log(`\n${seconds} s stereo drum take played; captures of ${captured.map((s) => s.toFixed(1)).join(", ")} s (target ≤ ${targetSec.toFixed(1)} s "■ Stop" to drawn)`);
      for (const [name] of PARTS) {
        const values = figures[name];
        if (values.length === 0) continue;
        console.log(`  ${name.padEnd(24)} median ${median(values).toFixed(3)} s   max ${Math.max(...values).toFixed(3)} s   (${values.map((v) => v.toFixed(3)).join(", ")})`);
      }
      const total = Math.max(...figures.total);
      console.log(`  target ${total <= targetSec ? "met" : "MISSED"}: worst total ${total.toFixed(3)} s vs ${targetSec.toFixed(1)} s`);
      console.log(`  machine: ${cpus().length} cores, load average ${loadavg().map((l) => l.toFixed(1)).join(" ")} (other work shares the cores)`);
      console.log(`  capture meter: ${meterRates.map((v) => v.toFixed(1)).join(", ")} redraws/s; changes in main.extractor while capturing: ${mainChanges.join(", ")}`);
      for (const note of notes) console.log(`    ${note}`);
    }
  } finally {
    await app.quit();
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
