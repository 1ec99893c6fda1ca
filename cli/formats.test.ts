// Each format, encoded from one WAV by the tools a producer would use, decodes to the same hits.

import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeClip, type AudioClip } from "../page/src/audio/clip";
import { renderHits, rockBeat } from "../page/src/analysis/testSignals";
import { AudioFileError, readAudioFile } from "./audioFile";
import { defaultExtractOptions } from "./options";
import { extractGroove } from "./pipeline";
import { encodeWavFile } from "./wavFile";

const BPM = 100;
let dir: string;
let wav: AudioClip;

const encoders: Record<string, (src: string, out: string) => string[]> = {
  "loop.aiff": (src, out) => ["sox", src, out],
  "loop.flac": (src, out) => ["sox", src, out],
  "loop.ogg": (src, out) => ["sox", src, out],
  "loop.mp3": (src, out) => ["lame", "--quiet", "-b", "192", src, out],
  // -t: no Xing/LAME header, so no record of the encoder's delay.
  "bare.mp3": (src, out) => ["lame", "--quiet", "-t", "-b", "192", src, out],
  // 256 kb/s, the rate music stores sell AAC at.
  "loop.m4a": (src, out) =>
    ["gst-launch-1.0", "-q", "filesrc", `location=${src}`, "!", "wavparse", "!", "audioconvert", "!", "avenc_aac", "bitrate=256000", "!", "mp4mux", "!", "filesink", `location=${out}`],
  "loop-24.wav": (src, out) => ["sox", src, "-b", "24", out],
  "loop-32.wav": (src, out) => ["sox", src, "-b", "32", "-e", "signed-integer", out],
  "loop-64f.wav": (src, out) => ["sox", src, "-b", "64", "-e", "floating-point", out],
};

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), "tindle-formats-"));
  const mono = renderHits(rockBeat(BPM, 2), 5.2);
  const src = join(dir, "loop.wav");
  writeFileSync(src, encodeWavFile(makeClip(44100, [mono, mono]), "pcm16"));
  for (const [name, make] of Object.entries(encoders)) {
    const [command, ...args] = make(src, join(dir, name));
    execFileSync(command, args, { stdio: ["ignore", "ignore", "pipe"], timeout: 30_000 });
  }
  wav = await readAudioFile(src);
}, 60_000);
afterAll(() => rmSync(dir, { recursive: true, force: true }));

const hitTimes = (clip: AudioClip) => extractGroove(clip, { ...defaultExtractOptions(), bpm: BPM }).analysis.onsets.map((o) => o.time);

/** Lag (frames) of `b` against `a` that lines them up best, within ±2048. */
function lagOf(a: Float32Array, b: Float32Array): number {
  let best = 0;
  let bestSum = -Infinity;
  for (let lag = -2048; lag <= 2048; lag++) {
    let sum = 0;
    for (let i = 4096; i < 4096 + 44100; i += 3) sum += a[i] * (b[i + lag] ?? 0);
    if (sum > bestSum) [best, bestSum] = [lag, sum];
  }
  return best;
}

describe("decoding every format", () => {
  // Lossless files must give the very same hits. Lossy codecs add noise that can tip the
  // detector into the neighbouring 256-frame detection step for a few hits; their audio must
  // still line up with the WAV to the sample, so no hit moves by anything else.
  it.each([
    ["loop.aiff", 0],
    ["loop.flac", 0],
    ["loop-24.wav", 0],
    ["loop-32.wav", 0],
    ["loop-64f.wav", 0],
    ["loop.mp3", 0.1],
    ["loop.ogg", 0.1],
    ["loop.m4a", 0.1],
  ] as const)(
    "%s lines up with the WAV to the sample and gives its hits within 1 ms (share of hits one detection step off: at most %d)",
    async (name, stepSlips) => {
      const clip = await readAudioFile(join(dir, name));
      expect(clip.sampleRate).toBe(44100);
      expect(lagOf(wav.channels[0], clip.channels[0])).toBe(0);
      const expected = hitTimes(wav);
      const got = hitTimes(clip);
      expect(got).toHaveLength(expected.length);
      const offsets = got.map((t, i) => Math.abs(t - expected[i]));
      const slips = offsets.filter((d) => d > 0.001);
      expect(slips.length).toBeLessThanOrEqual(Math.floor(stepSlips * expected.length));
      for (const d of slips) expect(d).toBeCloseTo(256 / 44100, 6);
    },
    20_000,
  );

  it("keeps a gapless MP3 sample-aligned; one without a LAME header starts 1105 frames (25 ms) late", async () => {
    const gapless = await readAudioFile(join(dir, "loop.mp3"));
    const bare = await readAudioFile(join(dir, "bare.mp3"));
    expect(Math.abs(gapless.length - wav.length)).toBeLessThanOrEqual(1);
    expect(lagOf(wav.channels[0], gapless.channels[0])).toBe(0);
    // LAME's 576-frame encoder delay plus the decoder's 529, which only the header lets a decoder remove.
    expect(lagOf(wav.channels[0], bare.channels[0])).toBe(1105);
  }, 20_000);

  it.each([
    ["loop.aiff", /^truncated or damaged file: \d+ of 229320 sample frames decode$/],
    ["loop.flac", /^truncated or damaged file: \d+ of 229320 sample frames decode$/],
    ["loop.ogg", /^truncated file: the last Ogg page is cut$/],
    ["loop.mp3", /^truncated file: \d+ of \d+ bytes of MPEG frames present$/],
    ["bare.mp3", /^truncated file: the last MPEG frame is cut \(\d+ of \d+ bytes\)$/],
    ["loop.m4a", /^cannot decode M4A: /],
  ])("refuses %s cut in half with one clear reason", async (name, reason) => {
    const bytes = readFileSync(join(dir, name));
    const cut = join(dir, `cut-${name}`);
    writeFileSync(cut, bytes.subarray(0, Math.floor(bytes.length / 2) + 7));
    const error = await readAudioFile(cut).then(
      () => undefined,
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(AudioFileError);
    expect((error as Error).message).toMatch(reason);
  });

  it("refuses an M4A whose sample table claims more entries than it holds, instead of counting to them", async () => {
    // A fuzzed file like this one kept the AAC decoder busy for good.
    const bytes = readFileSync(join(dir, "loop.m4a"));
    const stts = Buffer.from(bytes).indexOf("stts");
    expect(stts).toBeGreaterThan(0);
    new DataView(bytes.buffer, bytes.byteOffset).setUint32(stts + 8, 0xde000002);
    writeFileSync(join(dir, "damaged.m4a"), bytes);
    await expect(readAudioFile(join(dir, "damaged.m4a"))).rejects.toThrow(/^damaged file: the "stts" box lists 3724541954 entries in \d+ bytes$/);
  });

  it("reads a file by its bytes, whatever its name says", async () => {
    const misnamed = join(dir, "really-flac.wav");
    writeFileSync(misnamed, readFileSync(join(dir, "loop.flac")));
    expect((await readAudioFile(misnamed)).length).toBe(wav.length);
  });
});
