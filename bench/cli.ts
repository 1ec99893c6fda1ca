// Command-line benchmark, side by side with aubio's onset detector (`aubioonset -O specflux`)
// on the same files, in one run:
//   1. one 4-second loop per process: wall time of `./tindle extract` and of aubioonset (medians);
//   2. 30 loops of one to eight bars in one call, against the sum of 30 aubioonset runs;
//   3. N files of 8 s in one call (default 1,000): files per second per core and peak memory,
//      next to a tenth of that batch, to show whether memory stays flat;
//   4. each compressed format: the wall time of one file per process against its WAV.
// Prints figures; never fails on timing.
// Run: npx tsx bench/cli.ts [--files 1000] [--runs 7]

import { execFileSync, spawnSync } from "node:child_process";
import { linkSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism, loadavg, tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { makeClip } from "../page/src/audio/clip";
import { renderHits, rockBeat } from "../page/src/analysis/testSignals";
import { encodeWavFile } from "../cli/wavFile";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const tindle = join(root, "tindle");
const arg = (name: string, fallback: number) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const FILES = arg("--files", 1000);
const RUNS = arg("--runs", 7);
const cores = availableParallelism();

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x: number) => `${x.toFixed(0).padStart(6)} ms`;

interface Timing {
  wallMs: number;
  /** User plus system time of every thread. */
  cpuMs: number;
  /** Peak resident memory, KB. */
  peakKb: number;
  status: number | null;
}

/** Wall and CPU time and peak memory (GNU time) of one command. */
function timed(command: string, args: string[]): Timing {
  const started = performance.now();
  const r = spawnSync("/usr/bin/time", ["-f", "%M %U %S", command, ...args], { encoding: "utf8", maxBuffer: 1 << 30 });
  const wallMs = performance.now() - started;
  const [peakKb, user, system] = r.stderr.trim().split("\n").pop()!.split(" ").map(Number);
  return { wallMs, cpuMs: (user + system) * 1000, peakKb, status: r.status };
}

/** Median wall and CPU times of `runs` runs. */
function medianOf(runs: number, run: () => Timing): { wallMs: number; cpuMs: number } {
  const all = Array.from({ length: runs }, run);
  return { wallMs: median(all.map((t) => t.wallMs)), cpuMs: median(all.map((t) => t.cpuMs)) };
}
const both = (t: { wallMs: number; cpuMs: number }) => `${ms(t.wallMs)} wall ${ms(t.cpuMs)} CPU`;

function writeLoop(path: string, bpm: number, bars: number, seconds?: number, seed = 1): void {
  const length = seconds ?? (bars * 4 * 60) / bpm + 0.3;
  const mono = renderHits(rockBeat(bpm, bars, 0.5 + (seed % 5) * 0.03), length, 44100, seed);
  writeFileSync(path, encodeWavFile(makeClip(44100, [mono, mono]), "pcm16"));
}

execFileSync(join(root, "scripts", "build-cli.sh"), { stdio: "inherit" });
const dir = mkdtempSync(join(tmpdir(), "tindle-bench-cli-"));
try {
  console.log(`machine: ${cores} cores; node ${process.version}; load average ${loadavg().map((l) => l.toFixed(1)).join(" ")}; medians of ${RUNS} runs unless said`);
  console.log("");

  // 1. One 4-second loop per process.
  const four = join(dir, "four-seconds.wav");
  writeLoop(four, 120, 2, 4);
  timed(tindle, ["extract", four]); // warm the page cache
  // Interleaved, so that both see the same load on the machine.
  const tindleRuns: Timing[] = [];
  const aubioRuns: Timing[] = [];
  for (let i = 0; i < RUNS; i++) {
    tindleRuns.push(timed(tindle, ["extract", four]));
    aubioRuns.push(timed("aubioonset", ["-O", "specflux", four]));
  }
  const tindleOne = { wallMs: median(tindleRuns.map((t) => t.wallMs)), cpuMs: median(tindleRuns.map((t) => t.cpuMs)) };
  const aubioOne = { wallMs: median(aubioRuns.map((t) => t.wallMs)), cpuMs: median(aubioRuns.map((t) => t.cpuMs)) };
  const node = medianOf(RUNS, () => timed("node", ["-e", "0"]));
  console.log("one 4-second loop, one process");
  console.log(`  tindle extract     ${both(tindleOne)}`);
  console.log(`  aubioonset         ${both(aubioOne)}`);
  console.log(`  (node -e 0         ${both(node)})`);
  console.log(`  ratio              ${(tindleOne.wallMs / aubioOne.wallMs).toFixed(2)} wall, ${(tindleOne.cpuMs / aubioOne.cpuMs).toFixed(2)} CPU   (goal: at most 1.5 wall)`);
  console.log("");

  // 2. Thirty loops of one to eight bars in one call.
  const loops = Array.from({ length: 30 }, (_, i) => {
    const path = join(dir, `loop-${String(i).padStart(2, "0")}.wav`);
    writeLoop(path, 80 + ((i * 7) % 80), 1 + (i % 8), undefined, i + 1);
    return path;
  });
  const batchRuns: Timing[] = [];
  const aubioSums: { wallMs: number; cpuMs: number }[] = [];
  for (let i = 0; i < 3; i++) {
    batchRuns.push(timed(tindle, ["extract", ...loops]));
    const each = loops.map((path) => timed("aubioonset", ["-O", "specflux", path]));
    aubioSums.push({ wallMs: each.reduce((s, t) => s + t.wallMs, 0), cpuMs: each.reduce((s, t) => s + t.cpuMs, 0) });
  }
  const batch30 = { wallMs: median(batchRuns.map((t) => t.wallMs)), cpuMs: median(batchRuns.map((t) => t.cpuMs)) };
  const aubio30 = { wallMs: median(aubioSums.map((t) => t.wallMs)), cpuMs: median(aubioSums.map((t) => t.cpuMs)) };
  console.log("30 loops of 1-8 bars (medians of 3)");
  console.log(`  tindle extract, one call      ${both(batch30)}`);
  console.log(`  aubioonset, 30 runs summed    ${both(aubio30)}`);
  console.log(`  ratio                         ${(batch30.wallMs / aubio30.wallMs).toFixed(2)} wall   (goal: at most 0.5)`);
  console.log("");

  // 3. A large batch of 8-second files: throughput and memory, next to a tenth of it.
  const bigDir = join(dir, "eight-seconds");
  mkdirSync(bigDir);
  const distinct = Array.from({ length: 20 }, (_, i) => {
    const path = join(dir, `eight-${i}.wav`);
    writeLoop(path, 90 + i * 3, 4, 8, i + 1);
    return path;
  });
  // Hard links: every file is read and analysed, without writing gigabytes.
  for (let i = 0; i < FILES; i++) linkSync(distinct[i % distinct.length], join(bigDir, `file-${String(i).padStart(5, "0")}.wav`));
  const tenth = join(dir, "tenth");
  mkdirSync(tenth);
  for (let i = 0; i < Math.ceil(FILES / 10); i++) linkSync(distinct[i % distinct.length], join(tenth, `file-${i}.wav`));
  const small = timed(tindle, ["extract", "--json", tenth]);
  const big = timed(tindle, ["extract", "--json", bigDir]);
  const perCore = (n: number, t: number) => (n / (t / 1000) / cores).toFixed(1);
  console.log(`8-second files in one call (${cores} cores)`);
  const cpuPerFile = (n: number, t: Timing) => `${(t.cpuMs / n).toFixed(1)} ms CPU per file`;
  console.log(`  ${String(Math.ceil(FILES / 10)).padStart(5)} files  ${ms(small.wallMs)}   ${perCore(Math.ceil(FILES / 10), small.wallMs)} files/s/core   ${cpuPerFile(Math.ceil(FILES / 10), small)}   peak ${(small.peakKb / 1024).toFixed(0)} MB`);
  console.log(`  ${String(FILES).padStart(5)} files  ${ms(big.wallMs)}   ${perCore(FILES, big.wallMs)} files/s/core   ${cpuPerFile(FILES, big)}   peak ${(big.peakKb / 1024).toFixed(0)} MB   (goal: under 300 MB, flat)`);
  if (big.status !== 0) console.log(`  (exit status ${big.status})`);
  console.log("");

  // 4. Compressed formats, one file per process, against the WAV they were made from.
  const formats: [string, string, string[]][] = [
    ["FLAC", "flac", ["sox", four]],
    ["MP3", "mp3", ["lame", "--quiet", "-b", "192", four]],
    ["Ogg Vorbis", "ogg", ["sox", four]],
    ["M4A (AAC)", "m4a", ["gst-launch-1.0", "-q", "filesrc", `location=${four}`, "!", "wavparse", "!", "audioconvert", "!", "avenc_aac", "!", "mp4mux", "!", "filesink"]],
  ];
  console.log("one 4-second file per process, by format");
  console.log(`  WAV          ${both(tindleOne)}`);
  for (const [name, ext, make] of formats) {
    const out = join(dir, `four-seconds.${ext}`);
    const [command, ...args] = make;
    const made = spawnSync(command, ext === "m4a" ? [...args, `location=${out}`] : [...args, out], { stdio: "ignore" });
    if (made.status !== 0) {
      console.log(`  ${name.padEnd(12)} (no encoder here)`);
      continue;
    }
    console.log(`  ${name.padEnd(12)} ${both(medianOf(RUNS, () => timed(tindle, ["extract", out])))}`);
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
