// Batches through ./tindle (the bundle, worker threads): bad files in the middle, input order,
// folders, and the progress bar on a terminal only.

import { execFileSync, spawnSync } from "node:child_process";
import { closeSync, copyFileSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, symlinkSync, writeFileSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeClip } from "../page/src/audio/clip";
import { renderHits, rockBeat } from "../page/src/analysis/testSignals";
import { encodeWavFile } from "./wavFile";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const script = join(root, "tindle");
let dir: string;

const wavOf = (bpm: number, bars: number) => encodeWavFile(makeClip(44100, [renderHits(rockBeat(bpm, bars), (bars * 240) / bpm + 0.2)]));

/** A WAV header claiming `seconds` of 16-bit stereo 44.1 kHz, on a sparse file of that size. */
function longWav(path: string, seconds: number): void {
  const header = encodeWavFile(makeClip(44100, [new Float32Array(1), new Float32Array(1)])).slice(0, 44);
  const dataBytes = seconds * 44100 * 4;
  const view = new DataView(header.buffer);
  view.setUint32(4, 36 + dataBytes, true);
  view.setUint32(40, dataBytes, true);
  const fd = openSync(path, "w");
  writeSync(fd, header);
  writeSync(fd, Uint8Array.of(0), 0, 1, 44 + dataBytes - 1);
  closeSync(fd);
}

beforeAll(() => {
  execFileSync(join(root, "scripts", "build-cli.sh"), { stdio: "ignore" });
  dir = mkdtempSync(join(tmpdir(), "tindle-batch-"));
  for (const [name, bpm, bars] of [["a", 90, 1], ["b", 120, 2], ["c", 100, 1], ["d", 140, 2]] as const) writeFileSync(join(dir, `${name}.wav`), wavOf(bpm, bars));
  writeFileSync(join(dir, "empty.wav"), "");
  writeFileSync(join(dir, "notes.txt"), "not audio");
  const lying = wavOf(120, 1).slice(0, 3000); // header says more data than there is
  writeFileSync(join(dir, "lying.wav"), lying);
  execFileSync("lame", ["--quiet", join(dir, "b.wav"), join(dir, "b.mp3")]);
  const mp3 = readFileSync(join(dir, "b.mp3"));
  writeFileSync(join(dir, "cut.mp3"), mp3.subarray(0, Math.floor(mp3.length / 2)));
  execFileSync("sox", [join(dir, "b.wav"), join(dir, "b.flac")]);
  const flac = readFileSync(join(dir, "b.flac"));
  writeFileSync(join(dir, "cut.flac"), flac.subarray(0, Math.floor(flac.length / 2)));
  longWav(join(dir, "two-hours.wav"), 7200);
  execFileSync("sox", ["-n", "-r", "8000", "-c", "1", join(dir, "eleven-minutes.flac"), "trim", "0", "660"]);
  symlinkSync(join(dir, "gone.wav"), join(dir, "dangling.wav"));
  mkdirSync(join(dir, "no-audio"));
  writeFileSync(join(dir, "no-audio", "readme.txt"), "");
  mkdirSync(join(dir, "pack", "kicks"), { recursive: true });
  copyFileSync(join(dir, "a.wav"), join(dir, "pack", "kicks", "k1.wav"));
  copyFileSync(join(dir, "b.mp3"), join(dir, "pack", "b.mp3"));
  writeFileSync(join(dir, "pack", "._b.mp3"), "AppleDouble shadow");
}, 60_000);
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const run = (args: string[]) => spawnSync(script, ["extract", ...args], { cwd: dir, encoding: "utf8", timeout: 60_000 });

describe("a batch with bad files in the middle", () => {
  it("analyses every good file in input order, gives each bad one one line on stderr, and exits 1", () => {
    const inputs = ["a.wav", "empty.wav", "b.mp3", "notes.txt", "cut.mp3", "c.wav", "cut.flac", "lying.wav", "two-hours.wav", "eleven-minutes.flac", "dangling.wav", "no-audio", "d.wav"];
    const r = run(["--jobs", "2", "--bpm", "120", ...inputs]);
    expect(r.status).toBe(1);
    expect(r.stdout.match(/^== .*$/gm)).toEqual(["== a.wav", "== b.mp3", "== c.wav", "== d.wav"]);
    expect(r.stderr.trimEnd().split("\n")).toEqual([
      "tindle extract: no-audio: no audio files in this folder (looks for .wav .wave .aif .aiff .aifc .flac .mp3 .ogg .oga .m4a .mp4 .aac)",
      "tindle extract: empty.wav: empty file",
      "tindle extract: notes.txt: not an audio file (reads WAV, AIFF, FLAC, MP3, Ogg Vorbis, M4A/AAC)",
      expect.stringMatching(/^tindle extract: cut\.mp3: truncated file: \d+ of \d+ bytes of MPEG frames present$/),
      expect.stringMatching(/^tindle extract: cut\.flac: truncated or damaged file: \d+ of \d+ sample frames decode$/),
      expect.stringMatching(/^tindle extract: lying\.wav: truncated file: data chunk declares \d+ bytes, only 2956 present$/),
      "tindle extract: two-hours.wav: too long: 2:00:00 (the limit is 10 minutes)",
      "tindle extract: eleven-minutes.flac: too long: 11:00 (the limit is 10 minutes)",
      "tindle extract: dangling.wav: no such file",
      "tindle extract: 9 of 13 files failed",
    ]);
  });

  it("writes one JSON object per input, in order, with an error object for a bad file", () => {
    const r = run(["--jobs", "2", "--json", "--find-loop", "b.wav", "notes.txt", "d.wav"]);
    const lines = r.stdout.trimEnd().split("\n").map((line) => JSON.parse(line));
    expect(lines.map((l) => l.file)).toEqual(["b.wav", "notes.txt", "d.wav"]);
    expect(lines[1].error).toMatch(/^not an audio file/);
    expect(lines[0]).toMatchObject({ tempo: { estimated: true, source: "estimated" }, grid: { division: "16th" } });
    expect(Math.abs(lines[0].tempo.bpm - 120)).toBeLessThan(1);
    expect(lines[0].loop).toMatchObject({ bars: expect.any(Number) });
    expect(r.stderr).toBe("tindle extract: notes.txt: not an audio file (reads WAV, AIFF, FLAC, MP3, Ogg Vorbis, M4A/AAC)\ntindle extract: 1 of 3 files failed\n");
  });

  it("gives up a file a worker is stuck on, starts a fresh worker, and finishes the batch", () => {
    // A limit no decode can meet stands in for a decoder stuck in a loop.
    const r = spawnSync(script, ["extract", "--jobs", "2", "--bpm", "120", "a.wav", "b.mp3", "c.wav", "b.flac", "d.wav"], {
      cwd: dir,
      encoding: "utf8",
      timeout: 60_000,
      env: { ...process.env, TINDLE_FILE_TIME_LIMIT_MS: "1" },
    });
    expect(r.status).toBe(1);
    expect(r.stdout.match(/^== .*$/gm)).toEqual(["== a.wav", "== c.wav", "== d.wav"]);
    expect(r.stderr.trimEnd().split("\n")).toEqual([
      "tindle extract: b.mp3: given up after 0.001 s (a decoder stuck on a damaged file?)",
      "tindle extract: b.flac: given up after 0.001 s (a decoder stuck on a damaged file?)",
      "tindle extract: 2 of 5 files failed",
    ]);
  });

  it("stops quietly when the reader of stdout goes away", () => {
    const r = spawnSync("bash", ["-c", `${script} extract --jobs 2 --json a.wav b.wav c.wav d.wav | head -c 10`], { cwd: dir, encoding: "utf8", timeout: 60_000 });
    expect(r.stdout).toBe('{"file":"a');
    expect(r.stderr).toBe("");
  });

  it("takes every audio file in a folder and its subfolders, by name, skipping hidden files", () => {
    const r = run(["--bpm", "120", "pack"]);
    expect(r.status).toBe(0);
    expect(r.stdout.match(/^== .*$/gm)).toEqual(["== pack/b.mp3", "== pack/kicks/k1.wav"]);
  });
});

describe("the progress bar", () => {
  it("shows files done of total, elapsed and an estimate on a terminal, and nothing when stderr is not one", () => {
    const command = `${script} extract --bpm 120 a.wav b.wav c.wav > out.txt`;
    const onTerminal = spawnSync("script", ["-qec", command, "/dev/null"], { cwd: dir, encoding: "utf8", timeout: 60_000 });
    expect(onTerminal.status).toBe(0);
    expect(onTerminal.stdout).toMatch(/\r\x1b\[K0\/3 files \[-+\] 0:00 elapsed/);
    expect(onTerminal.stdout).toMatch(/\r\x1b\[K[12]\/3 files \[#+-+\] \d:\d\d elapsed, about \d:\d\d left/);
    expect(onTerminal.stdout).toMatch(/\r\x1b\[K3\/3 files \[#+\] \d:\d\d elapsed\r\x1b\[K$/);
    expect(readFileSync(join(dir, "out.txt"), "utf8").match(/^== .*$/gm)).toEqual(["== a.wav", "== b.wav", "== c.wav"]);
    const piped = run(["--bpm", "120", "a.wav", "b.wav", "c.wav"]);
    expect(piped.stderr).toBe("");
  });
});
