// Mutation fuzzer of the whole read path (readAudioFile: format sniffing, the WAV reader, the
// WebAssembly decoders and the length checks) over damaged copies of the given audio files.
// Every file must decode or be refused with an AudioFileError or WavFormatError; anything else
// (a TypeError, a RangeError, a decoder's own exception, a hang) is a finding. A decoder stuck in a
// loop stops the run itself: a run that does not end on time has hung on the file it names at start.
// Usage: nice -n 19 npx tsx cli/fuzzDecode.ts SECONDS FILE [FILE ...]

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { seededRandom } from "../page/src/analysis/testSignals";
import { AudioFileError, readAudioFile } from "./audioFile";
import { WavFormatError } from "./wavFile";

const [secondsArg, ...paths] = process.argv.slice(2);
const seeds = paths.map((p) => readFileSync(p));
if (seeds.length === 0) throw new Error("usage: fuzzDecode.ts SECONDS FILE [FILE ...]");
const random = seededRandom(11);
const int = (n: number) => Math.floor(random() * n);
const dir = mkdtempSync(join(tmpdir(), "tindle-fuzz-decode-"));
const file = join(dir, "input");
console.log(`decode fuzz: current input at ${file}`);
const findings = new Map<string, number>();
let runs = 0;
let decoded = 0;
let slowest = 0;
const end = performance.now() + Number(secondsArg) * 1000;
try {
  while (performance.now() < end) {
    const bytes = Buffer.from(seeds[int(seeds.length)]);
    // Damage the header region more often than the body: that is where the parsers decide.
    for (let i = 0, n = 1 + int(40); i < n; i++) bytes[random() < 0.3 ? int(Math.min(256, bytes.length)) : int(bytes.length)] = int(256);
    writeFileSync(file, random() < 0.3 ? bytes.subarray(0, int(bytes.length)) : bytes);
    const started = performance.now();
    try {
      await readAudioFile(file);
      decoded++;
    } catch (e) {
      if (!(e instanceof AudioFileError || e instanceof WavFormatError)) {
        const key = `${(e as Error).name}: ${(e as Error).message}`.replace(/\d+/g, "N").slice(0, 160);
        if (!findings.has(key)) console.log(`finding: ${key}`);
        findings.set(key, (findings.get(key) ?? 0) + 1);
      }
    }
    slowest = Math.max(slowest, performance.now() - started);
    runs++;
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
console.log(`decode fuzz: ${runs} files, ${decoded} decoded, ${runs - decoded} refused, slowest ${slowest.toFixed(0)} ms, ${findings.size} distinct findings`);
process.exitCode = findings.size > 0 ? 1 : 0;
