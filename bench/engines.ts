// The classic and adaptive detection engines side by side on recorded kits with exact
// ground truth (enginesCorpus.ts) and on the demo loops. Prints tables; never fails.
//   npx tsx bench/engines.ts [kit ...] [-v] [--no-speed]     (--speed: only the timing)
// Per kit and lane: F-measure at ±50 ms; lane-agnostic F@50; ghost snares (velocity
// below 50) found in the snare lane and in any lane; median absolute, median signed and
// mean signed timing error of matched hits (truth hits within 30 ms of each other count as one onset
// there, as in common onset evaluation); Spearman correlation of true and detected lane
// velocity within each loop (velocities are relative to the loop), averaged by hit count.

import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { performance } from "node:perf_hooks";
import { makeClip, type AudioClip } from "../page/src/audio/clip";
import { LANES, type Lane, type Onset } from "../page/src/analysis/types";
import { detectOnsets } from "../page/src/analysis/detect";
import { detectOnsetsAdaptive } from "../page/src/analysis/adaptive";
import { parseWavFile } from "../cli/wavFile";
import { matchTimes, median } from "./accuracyScore";
import { buildCorpus, corpusAvailable, KIT_NAMES, type CorpusHit } from "./enginesCorpus";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const TOL = 0.05;
const COMBINE_SEC = 0.03;

const ENGINES: Record<string, (clip: AudioClip) => Onset[]> = {
  classic: (clip) => detectOnsets(clip).onsets,
  adaptive: (clip) => detectOnsetsAdaptive(clip).onsets,
};

interface Tally {
  truth: number;
  found: number;
  matched: number;
}

interface Stats {
  lanes: Record<Lane, Tally>;
  all: Tally;
  ghosts: number;
  ghostsInLane: number;
  ghostsAnyLane: number;
  /** Signed errors (detected − truth) of lane-agnostic matches, seconds. */
  errors: number[];
  /** Per lane: pairs of true and detected velocity (one item's). */
  vels: Record<Lane, [number, number][]>;
  /** Per lane: Spearman of each item, with its pair count. */
  rhos: Record<Lane, [number, number][]>;
}

function emptyStats(): Stats {
  const t = () => ({ truth: 0, found: 0, matched: 0 });
  return { lanes: { low: t(), mid: t(), high: t() }, all: t(), ghosts: 0, ghostsInLane: 0, ghostsAnyLane: 0, errors: [], vels: { low: [], mid: [], high: [] }, rhos: { low: [], mid: [], high: [] } };
}

function addTally(a: Tally, b: Tally): void {
  a.truth += b.truth;
  a.found += b.found;
  a.matched += b.matched;
}

function merge(into: Stats, s: Stats): void {
  for (const l of LANES) {
    addTally(into.lanes[l], s.lanes[l]);
    into.rhos[l].push(...s.rhos[l]);
  }
  addTally(into.all, s.all);
  into.ghosts += s.ghosts;
  into.ghostsInLane += s.ghostsInLane;
  into.ghostsAnyLane += s.ghostsAnyLane;
  into.errors.push(...s.errors);
}

function score(truth: readonly CorpusHit[], onsets: readonly Onset[]): Stats {
  const s = emptyStats();
  for (const lane of LANES) {
    const t = truth.filter((h) => h.lane === lane);
    const f = onsets.filter((o) => o.voices.includes(lane));
    const pairs = matchTimes(t.map((h) => h.timeSec), f.map((o) => o.time), TOL);
    s.lanes[lane] = { truth: t.length, found: f.length, matched: pairs.length };
    for (const [i, j] of pairs) {
      const v = f[j].vels[lane];
      if (v !== undefined && t[i].velocity !== undefined) s.vels[lane].push([t[i].velocity, v]);
    }
    if (lane === "mid") {
      const ghostIdx = new Set(t.map((h, i) => (h.velocity < 50 ? i : -1)).filter((i) => i >= 0));
      s.ghosts = ghostIdx.size;
      s.ghostsInLane = pairs.filter(([i]) => ghostIdx.has(i)).length;
      const anyPairs = matchTimes(t.map((h) => h.timeSec), onsets.map((o) => o.time), TOL);
      s.ghostsAnyLane = anyPairs.filter(([i]) => ghostIdx.has(i)).length;
    }
  }
  const times: number[] = [];
  // Lane-agnostic truth: hits within 30 ms of the first of a group count as one onset.
  for (const h of truth) if (times.length === 0 || h.timeSec - times[times.length - 1] > COMBINE_SEC) times.push(h.timeSec);
  const found = onsets.map((o) => o.time);
  const pairs = matchTimes(times, found, TOL);
  for (const lane of LANES) {
    const rho = spearman(s.vels[lane]);
    if (!Number.isNaN(rho)) s.rhos[lane].push([rho, s.vels[lane].length]);
  }
  s.all = { truth: times.length, found: found.length, matched: pairs.length };
  s.errors = pairs.map(([i, j]) => found[j] - times[i]);
  return s;
}

const f1 = (t: Tally) => {
  const p = t.found > 0 ? t.matched / t.found : t.truth === 0 ? 1 : 0;
  const r = t.truth > 0 ? t.matched / t.truth : 1;
  return p + r > 0 ? (2 * p * r) / (p + r) : 0;
};

function ranks(v: readonly number[]): number[] {
  const idx = v.map((_, i) => i).sort((a, b) => v[a] - v[b]);
  const r = new Array<number>(v.length);
  for (let i = 0; i < idx.length; ) {
    let j = i;
    while (j + 1 < idx.length && v[idx[j + 1]] === v[idx[i]]) j++;
    for (let k = i; k <= j; k++) r[idx[k]] = (i + j) / 2;
    i = j + 1;
  }
  return r;
}

/** Mean of the items' Spearman correlations, weighted by their pair counts. */
function meanRho(rhos: readonly [number, number][]): number {
  const n = rhos.reduce((a, [, c]) => a + c, 0);
  return n > 0 ? rhos.reduce((a, [r, c]) => a + r * c, 0) / n : NaN;
}

function spearman(pairs: readonly [number, number][]): number {
  if (pairs.length < 3) return NaN;
  const a = ranks(pairs.map((p) => p[0]));
  const b = ranks(pairs.map((p) => p[1]));
  const ma = a.reduce((x, y) => x + y, 0) / a.length;
  const mb = b.reduce((x, y) => x + y, 0) / b.length;
  let num = 0;
  let da = 0;
  let db = 0;
  for (let i = 0; i < a.length; i++) {
    num += (a[i] - ma) * (b[i] - mb);
    da += (a[i] - ma) ** 2;
    db += (b[i] - mb) ** 2;
  }
  return da > 0 && db > 0 ? num / Math.sqrt(da * db) : NaN;
}

const num = (x: number, digits = 2, width = 6) => (Number.isNaN(x) ? "–" : x.toFixed(digits)).padStart(width);

const HEADER = `${"kit".padEnd(20)} ${"engine".padEnd(8)}  F@50 all  kick  snare   hat   ghost(lane/any)  |err| ms  med± ms  mean ms  ρ kick ρ snare ρ hat`;

function row(label: string, engine: string, s: Stats): string {
  const abs = s.errors.map(Math.abs);
  const mean = s.errors.length ? s.errors.reduce((a, b) => a + b, 0) / s.errors.length : NaN;
  const ghost = s.ghosts ? `${num(s.ghostsInLane / s.ghosts, 2, 4)} / ${num(s.ghostsAnyLane / s.ghosts, 2, 4)} (${s.ghosts})` : "–";
  return [
    label.padEnd(20),
    engine.padEnd(8),
    num(f1(s.all), 3, 9),
    num(f1(s.lanes.low), 3, 5),
    num(f1(s.lanes.mid), 3, 6),
    num(f1(s.lanes.high), 3, 5),
    ghost.padStart(17),
    num(median(abs) * 1000, 1, 9),
    num(median(s.errors) * 1000, 1, 8),
    num(mean * 1000, 1, 8),
    num(meanRho(s.rhos.low), 2, 6),
    num(meanRho(s.rhos.mid), 2, 7),
    num(meanRho(s.rhos.high), 2, 5),
  ].join(" ");
}

interface Item {
  group: string;
  name: string;
  clip: AudioClip;
  truth: CorpusHit[];
}

function demoLoops(): Item[] {
  const dir = join(root, "build", "media-truth");
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => f.endsWith(".json"))
    .sort()
    .flatMap((f) => {
      const doc = JSON.parse(readFileSync(join(dir, f), "utf8")) as { name: string; fileName: string; hits: CorpusHit[] };
      const wav = join(root, "resources", doc.fileName);
      return existsSync(wav) ? [{ group: "demo loops", name: doc.name, clip: parseWavFile(readFileSync(wav)), truth: doc.hits }] : [];
    });
}

function evaluate(items: readonly Item[], verbose: boolean): void {
  const groups = [...new Set(items.map((i) => i.group))];
  const totals: Record<string, Stats> = {};
  const corpusTotals: Record<string, Stats> = {};
  console.log(HEADER);
  for (const g of groups) {
    for (const [engine, run] of Object.entries(ENGINES)) {
      const kitStats = emptyStats();
      for (const item of items.filter((i) => i.group === g)) {
        const s = score(item.truth, run(item.clip));
        if (verbose) console.log(row(`  ${item.name}`.slice(0, 20), engine, s));
        merge(kitStats, s);
      }
      console.log(row(g, engine, kitStats));
      merge((totals[engine] ??= emptyStats()), kitStats);
      if (g !== "demo loops") merge((corpusTotals[engine] ??= emptyStats()), kitStats);
    }
  }
  console.log("");
  for (const [engine, s] of Object.entries(corpusTotals)) console.log(row("ALL KITS", engine, s));
}

function speed(): void {
  // 8 bars at 120 BPM, stereo 44.1 kHz: the sum of a few kit loops tiled to 16 s.
  const corpus = buildCorpus([KIT_NAMES[0]]);
  const src = corpus.find((c) => c.name.startsWith("swing")) ?? corpus[0];
  const n = 16 * 44100;
  const chans = src.clip.channels.map((c) => {
    const out = new Float32Array(n);
    for (let i = 0; i < n; i++) out[i] = c[i % c.length];
    return out;
  });
  const clip = makeClip(44100, chans);
  for (const [engine, run] of Object.entries(ENGINES)) {
    for (let i = 0; i < 10; i++) run(clip);
    const times: number[] = [];
    for (let i = 0; i < 15; i++) {
      const t0 = performance.now();
      run(clip);
      times.push(performance.now() - t0);
    }
    // The fastest run is the cost without other work on the machine; the median shows the load.
    console.log(`${engine.padEnd(8)} ${Math.min(...times).toFixed(1)} ms per 8-bar stereo loop (16 s; fastest of 15, median ${median(times).toFixed(1)})`);
  }
}

const args = process.argv.slice(2);
const verbose = args.includes("-v");
const kits = args.filter((a) => !a.startsWith("-"));
if (args.includes("--speed")) speed();
else if (!corpusAvailable()) console.log("(kits missing: need hydrogen-drumkits, fluidsynth, fluid-soundfont-gm and sox)");
else {
  const corpus = buildCorpus(kits.length ? kits : KIT_NAMES).map((c) => ({ group: c.kit, name: c.name, clip: c.clip, truth: c.truth }));
  const items: Item[] = [...corpus, ...(kits.length ? [] : demoLoops())];
  evaluate(items, verbose);
  if (!args.includes("--no-speed")) {
    console.log("");
    speed();
  }
}
