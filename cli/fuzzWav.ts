// Mutation fuzzer for the command line's own readers: the WAV reader and the length checks of
// the compressed formats (audioFormat.ts). Each round mutates a valid seed (bit flips, header
// fields set to edge values, cuts, insertions, chunk sizes that lie) and checks that the reader
// either returns a sound clip or throws WavFormatError; anything else is a finding.
// Usage: nice -n 19 npx tsx cli/fuzzWav.ts [seconds=600] [seed=1]

import { makeClip } from "../page/src/audio/clip";
import { seededRandom } from "../page/src/analysis/testSignals";
import { sniffFormat, truncationOf, type AudioFormat } from "./audioFormat";
import { checkWavHeader, encodeWavFile, FLOAT_SAMPLE_LIMIT, parseWavFile, WavFormatError } from "./wavFile";

const seconds = Number(process.argv[2] ?? 600);
const random = seededRandom(Number(process.argv[3] ?? 1));
const int = (n: number) => Math.floor(random() * n);

function seeds(): Uint8Array[] {
  const tone = (n: number, f: number) => Float32Array.from({ length: n }, (_, i) => Math.sin(i * f) * 0.8);
  const mono = makeClip(44100, [tone(300, 0.05)]);
  const stereo = makeClip(48000, [tone(200, 0.03), tone(200, 0.07)]);
  const list = [encodeWavFile(mono, "pcm16"), encodeWavFile(stereo, "pcm24"), encodeWavFile(stereo, "float32")];
  // Extensible header with a LIST chunk before the data, and a 64-bit float file.
  const plain = encodeWavFile(mono, "pcm16");
  const ext = new Uint8Array(12 + 48 + 12 + plain.length - 36);
  ext.set(plain.subarray(0, 12));
  ext.set([0x66, 0x6d, 0x74, 0x20, 40, 0, 0, 0], 12);
  ext.set(plain.subarray(20, 36), 20);
  const v = new DataView(ext.buffer);
  v.setUint16(20, 0xfffe, true);
  v.setUint16(20 + 16, 22, true);
  v.setUint16(20 + 24, 1, true);
  ext.set([0x4c, 0x49, 0x53, 0x54, 3, 0, 0, 0, 1, 2, 3, 0], 60);
  ext.set(plain.subarray(36), 72);
  list.push(ext);
  const f64 = encodeWavFile(mono, "float32").slice();
  new DataView(f64.buffer).setUint16(34, 64, true);
  new DataView(f64.buffer).setUint16(32, 8, true);
  list.push(f64);
  return list;
}

// The compressed formats' length checks read declared sizes too; they get MPEG, FLAC, Ogg and AIFF-like seeds.
function compressedSeeds(): { format: AudioFormat; bytes: Uint8Array }[] {
  const mpeg = new Uint8Array(418 * 4);
  for (let f = 0; f < 4; f++) mpeg.set([0xff, 0xfb, 0x90, 0x64], f * 418);
  mpeg.set([...new TextEncoder().encode("Info"), 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 6, 0x88], 36);
  const flac = new Uint8Array(64);
  flac.set([...new TextEncoder().encode("fLaC"), 0x80, 0, 0, 34]);
  flac.set([0, 0, 0, 0x10, 0, 0x32, 0x12], 8 + 10);
  const ogg = new Uint8Array(60);
  ogg.set([...new TextEncoder().encode("OggS"), 0, 4], 0);
  ogg[26] = 2;
  ogg[27] = 10;
  ogg[28] = 3;
  const aiff = new Uint8Array(64);
  aiff.set([...new TextEncoder().encode("FORM"), 0, 0, 0, 56, ...new TextEncoder().encode("AIFFCOMM"), 0, 0, 0, 18, 0, 1, 0, 0, 1, 0]);
  return [
    { format: "mp3", bytes: mpeg },
    { format: "flac", bytes: flac },
    { format: "ogg", bytes: ogg },
    { format: "aiff", bytes: aiff },
  ];
}

const EDGE_32 = [0, 1, 2, 3, 0x7f, 0x80, 0xff, 0xffff, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff];

function mutate(seed: Uint8Array): Uint8Array {
  let b: Uint8Array = seed.slice();
  const rounds = 1 + int(4);
  for (let r = 0; r < rounds; r++) {
    const view = new DataView(b.buffer, b.byteOffset, b.byteLength);
    switch (int(7)) {
      case 0: // flip bits
        for (let i = 0, n = 1 + int(8); i < n && b.length; i++) b[int(b.length)] ^= 1 << int(8);
        break;
      case 1: // a header field (first 80 bytes) set to an edge value
        if (b.length >= 4) {
          const at = int(Math.min(b.length - 3, 80));
          const value = EDGE_32[int(EDGE_32.length)];
          if (random() < 0.5) view.setUint32(at, value, true);
          else view.setUint16(at, value & 0xffff, true);
        }
        break;
      case 2: // cut
        b = b.subarray(0, int(b.length + 1));
        break;
      case 3: {
        // insert random bytes
        const at = int(b.length + 1);
        const extra = Uint8Array.from({ length: 1 + int(16) }, () => int(256));
        b = new Uint8Array([...b.subarray(0, at), ...extra, ...b.subarray(at)]);
        break;
      }
      case 4: // delete a span
        if (b.length) {
          const at = int(b.length);
          b = new Uint8Array([...b.subarray(0, at), ...b.subarray(at + 1 + int(16))]);
        }
        break;
      case 5: // random bytes in the header
        for (let i = 0, n = 1 + int(6); i < n && b.length; i++) b[int(Math.min(b.length, 64))] = int(256);
        break;
      default: // duplicate a chunk-sized span (repeated chunks)
        if (b.length > 8) {
          const at = int(b.length - 8);
          b = new Uint8Array([...b.subarray(0, at + 8), ...b.subarray(at, at + 8), ...b.subarray(at + 8)]);
        }
    }
  }
  return b;
}

interface Finding {
  kind: string;
  message: string;
  hex: string;
}

function checkWav(bytes: Uint8Array): string | undefined {
  try {
    const clip = parseWavFile(bytes);
    if (clip.length < 1 || clip.channels.length < 1 || clip.sampleRate < 1) return "accepted an empty clip";
    for (const ch of clip.channels) {
      if (ch.length !== clip.length) return "channels of different lengths";
      for (const v of ch) if (!Number.isFinite(v) || Math.abs(v) > FLOAT_SAMPLE_LIMIT) return `sample out of range: ${v}`;
    }
    // The header check of the first bytes must agree with the full parse.
    checkWavHeader(bytes.subarray(0, Math.min(bytes.length, 65536)), bytes.length);
  } catch (e) {
    if (!(e instanceof WavFormatError)) return `${(e as Error).name}: ${(e as Error).message}`;
  }
  return undefined;
}

function checkCompressed(format: AudioFormat, bytes: Uint8Array): string | undefined {
  try {
    sniffFormat(bytes);
    truncationOf(format, bytes, int(1000));
  } catch (e) {
    return `${(e as Error).name}: ${(e as Error).message}`;
  }
  return undefined;
}

const wavSeeds = seeds();
const otherSeeds = compressedSeeds();
const findings = new Map<string, Finding>();
const started = performance.now();
let executions = 0;
let slowest = 0;
while (performance.now() - started < seconds * 1000) {
  for (let i = 0; i < 200; i++) {
    const wav = random() < 0.7;
    const other = otherSeeds[int(otherSeeds.length)];
    const bytes = mutate(wav ? wavSeeds[int(wavSeeds.length)] : other.bytes);
    const t = performance.now();
    const problem = wav ? checkWav(bytes) : checkCompressed(other.format, bytes);
    slowest = Math.max(slowest, performance.now() - t);
    executions++;
    const key = problem?.replace(/-?[\d.e+]+/g, "N");
    if (problem && key && !findings.has(key)) {
      findings.set(key, { kind: wav ? "wav" : other.format, message: problem, hex: Buffer.from(bytes.subarray(0, 96)).toString("hex") });
      console.log(`finding (${wav ? "wav" : other.format}): ${problem}\n  first bytes ${Buffer.from(bytes.subarray(0, 64)).toString("hex")}`);
    }
  }
}
const elapsed = (performance.now() - started) / 1000;
console.log(
  `fuzz: ${executions} executions in ${elapsed.toFixed(0)} s (${Math.round(executions / elapsed)}/s), slowest ${slowest.toFixed(1)} ms, ${findings.size} distinct findings`,
);
process.exitCode = findings.size > 0 ? 1 : 0;
