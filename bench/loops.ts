// How well a loop is cut from a DAW take by itself: tempo, loop found, loop start on a true loop
// start (within 30 ms), bar count a multiple of the true loop's. Prints a table; never fails.
//
//   nice -n 10 npx tsx bench/loops.ts [--per-kit 16] [--seed 2026] [--refs-only] [--verbose]
//
// Takes: captures rendered from real recorded kits (see loopsCorpus.ts and loopsSamples.ts),
// plus the four demo loops and the local service's starter loops tiled into 30 s takes that
// start anywhere in the loop. Three ways of cutting are compared:
//   before   estimateTempo, then the repeat-only loop search (a loud hit as the start)
//   tempo    refineTempo, then the repeat-only loop search
//   after    refineTempo, then findLoop (the loop starts on the phrase's downbeat)

import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { seededRandom } from "../page/src/analysis/testSignals.ts";
import { makeClip, type AudioClip } from "../page/src/audio/clip.ts";
import { wavBytesToClip } from "../page/src/audio/wav.ts";
import { findLoop, findRepeatingLoop } from "../page/src/grid/loop.ts";
import { estimateTempo } from "../page/src/grid/tempo.ts";
import { refineTempo } from "../page/src/grid/tempoRefine.ts";
import type { LoopCandidate } from "../page/src/grid/types.ts";
import { STARTER_LOOPS } from "../service/catalogue/starter-loops.ts";
import { DEMO_LOOPS } from "../tools/media/demoLoops.ts";
import { corpusSpecs, renderTake } from "./loopsCorpus.ts";
import { INSTALL_HINT, KIT_NAMES, kitsAvailable, loadKit, type Kit } from "./loopsSamples.ts";

const START_TOLERANCE_SEC = 0.03;
const REF_TAKE_SEC = 30;

interface Case {
  group: string;
  label: string;
  clip: AudioClip;
  bpm: number;
  bars: number;
  loopStarts: number[];
  barLines: number[];
}

interface Row {
  c: Case;
  octaveOff: boolean;
  estimateErr: number;
  refinedErr: number;
  ways: Record<Way, LoopCandidate | undefined>;
}

const WAYS = ["before", "tempo", "after"] as const;
type Way = (typeof WAYS)[number];

const near = (t: number, list: readonly number[]) => list.some((x) => Math.abs(x - t) <= START_TOLERANCE_SEC);

function tiled(loop: AudioClip, seconds: number, phase: number): { clip: AudioClip; offset: number } {
  const n = loop.length;
  const offset = Math.floor(phase * n);
  const x = loop.channels[0];
  const out = new Float32Array(Math.round(seconds * loop.sampleRate));
  for (let i = 0; i < out.length; i++) out[i] = x[(i + offset) % n];
  return { clip: makeClip(loop.sampleRate, [out]), offset: offset / loop.sampleRate };
}

function referenceCases(): Case[] {
  const sources: { group: string; label: string; path: string; bpm: number; bars: number }[] = [
    ...DEMO_LOOPS.map((d) => ({ group: "demo loops", label: d.name, path: join("resources", d.fileName), bpm: d.bpm, bars: d.bars })),
    ...STARTER_LOOPS.map((s, i) => ({
      group: "starter loops",
      label: s.label,
      path: join("build/service-data/starterloops", `${i + 1}.wav`),
      bpm: s.recipe.bpm,
      bars: s.recipe.bars,
    })),
  ];
  const rnd = seededRandom(77);
  const cases: Case[] = [];
  for (const s of sources) {
    if (!existsSync(s.path)) {
      console.log(`(missing ${s.path}: run scripts/build-media.sh or scripts/service.sh start)`);
      continue;
    }
    const loop = wavBytesToClip(new Uint8Array(readFileSync(s.path)));
    if (!loop) continue;
    const loopSec = loop.length / loop.sampleRate;
    const barSec = loopSec / s.bars;
    for (let k = 0; k < 3; k++) {
      const { clip, offset } = tiled(loop, REF_TAKE_SEC, rnd());
      const loopStarts: number[] = [];
      const barLines: number[] = [];
      for (let t = (loopSec - offset) % loopSec; t < REF_TAKE_SEC; t += loopSec) loopStarts.push(t);
      for (let t = (barSec - (offset % barSec)) % barSec; t < REF_TAKE_SEC; t += barSec) barLines.push(t);
      cases.push({ group: s.group, label: `${s.label} @${offset.toFixed(4)}s`, clip, bpm: s.bpm, bars: s.bars, loopStarts, barLines });
    }
  }
  return cases;
}

function measure(c: Case): Row {
  const estimate = estimateTempo(c.clip) ?? 120;
  const refined = refineTempo(c.clip, estimate);
  // An octave error is estimateTempo's own; the error is measured at the octave it chose.
  const octave = (bpm: number) => 2 ** Math.round(Math.log2(bpm / c.bpm));
  const err = (bpm: number) => (100 * (bpm / octave(estimate) - c.bpm)) / c.bpm;
  return {
    c,
    octaveOff: octave(estimate) !== 1,
    estimateErr: err(estimate),
    refinedErr: err(refined),
    ways: {
      before: findRepeatingLoop(c.clip, estimate),
      tempo: findRepeatingLoop(c.clip, refined),
      after: findLoop(c.clip, refined),
    },
  };
}

/** The cut is a whole number of the true loops (measured in seconds: the tempo may be an octave off). */
function wholeLoops(l: LoopCandidate, c: Case): boolean {
  const ratio = (l.endSec - l.startSec) / ((c.bars * 240) / c.bpm);
  return Math.round(ratio) >= 1 && Math.abs(ratio - Math.round(ratio)) < 0.02;
}

const pct = (n: number, d: number) => (d === 0 ? "-" : `${Math.round((100 * n) / d)}%`);

function summary(group: string, rows: readonly Row[]): string[] {
  const n = rows.length;
  const within = rows.filter((r) => Math.abs(r.refinedErr) <= 0.05).length;
  const maxAbs = (xs: number[]) => Math.max(...xs.map(Math.abs)).toFixed(3);
  const lines = [
    `${group.padEnd(18)} takes ${String(n).padStart(3)}  tempo err max: estimate ${maxAbs(rows.map((r) => r.estimateErr))}%  refined ${maxAbs(rows.map((r) => r.refinedErr))}%  refined within 0.05%: ${pct(within, n)}  octave off: ${rows.filter((r) => r.octaveOff).length}`,
  ];
  for (const way of WAYS) {
    const found = rows.filter((r) => r.ways[way]);
    const start = found.filter((r) => near(r.ways[way]!.startSec, r.c.loopStarts)).length;
    const onBar = found.filter((r) => near(r.ways[way]!.startSec, r.c.barLines)).length;
    const bars = found.filter((r) => wholeLoops(r.ways[way]!, r.c)).length;
    lines.push(
      `  ${way.padEnd(7)} found ${pct(found.length, n).padStart(4)}  start on loop start ${pct(start, n).padStart(4)}  on a bar line ${pct(onBar, n).padStart(4)}  bars a multiple ${pct(bars, n).padStart(4)}`,
    );
  }
  return lines;
}

function detail(r: Row): string {
  const show = (l?: LoopCandidate) =>
    l ? `${l.bars}b@${l.startSec.toFixed(3)}${near(l.startSec, r.c.loopStarts) ? "✓" : near(l.startSec, r.c.barLines) ? "|" : "✗"} ${l.score.toFixed(2)}` : "none";
  return `  ${r.c.label.padEnd(52)} ${r.estimateErr.toFixed(2).padStart(6)}% ${r.refinedErr.toFixed(3).padStart(7)}%  ${WAYS.map((w) => show(r.ways[w]).padEnd(20)).join(" ")}`;
}

function main(): void {
  const args = process.argv.slice(2);
  const option = (name: string, fallback: number) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
  const perKit = option("--per-kit", 16);
  const seed = option("--seed", 2026);
  const verbose = args.includes("--verbose");
  const cases = referenceCases();
  if (!args.includes("--refs-only")) {
    if (!kitsAvailable()) {
      console.log(`The kit takes ${INSTALL_HINT}`);
    } else {
      const kits = new Map<string, Kit>(KIT_NAMES.map((k) => [k, loadKit(k)]));
      for (const plan of corpusSpecs(KIT_NAMES, perKit, seed)) {
        const take = renderTake(plan, kits.get(plan.kit)!);
        const label = `${plan.kit} ${plan.style} ${plan.bpm} ${plan.bars}b ${plan.seconds}s ${plan.afresh ? "afresh" : "same"}${plan.crash ? " crash" : ""}`;
        cases.push({ group: plan.kit, label, clip: take.clip, bpm: plan.bpm, bars: plan.bars, loopStarts: take.loopStarts, barLines: take.barLines });
      }
    }
  }
  const rows = cases.map(measure);
  if (verbose) for (const r of rows) console.log(detail(r));
  const groups = [...new Set(rows.map((r) => r.c.group))];
  const kitRows = rows.filter((r) => r.c.group !== "demo loops" && r.c.group !== "starter loops");
  for (const g of groups) for (const line of summary(g, rows.filter((r) => r.c.group === g))) console.log(line);
  if (kitRows.length > 0) {
    for (const line of summary("all kit takes", kitRows)) console.log(line);
    // estimateTempo sometimes hears a dotted figure as the beat (4/3 or 3/4 off); refineTempo
    // stays near the estimate, so those takes fail whatever the loop search does.
    const tempoHeard = kitRows.filter((r) => Math.abs(r.estimateErr) < 5);
    for (const line of summary("kit, tempo heard", tempoHeard)) console.log(line);
  }
}

main();
