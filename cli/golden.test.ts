// Golden outputs of one fixed loop: the --json record and the hits CSV, byte for byte.
// A change here is a change of what other tools read; review the diff, then update with -u.

import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { makeClip } from "../page/src/audio/clip";
import { renderHits, rockBeat } from "../page/src/analysis/testSignals";
import { EXTRACT_COMMAND, nodeIo, runExtract, type ExtractIo } from "./extract";
import { encodeWavFile } from "./wavFile";

let dir: string;
beforeAll(() => {
  dir = mkdtempSync(join(tmpdir(), "tindle-golden-"));
  // Two bars of a swung rock beat at 100 BPM, stereo 48 kHz.
  const mono = renderHits(rockBeat(100, 2, 0.6), 5, 48000, 7);
  writeFileSync(join(dir, "swing-100.wav"), encodeWavFile(makeClip(48000, [mono, mono]), "pcm24"));
});
afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe("golden outputs", () => {
  it("--json and --hits-csv of a swung two-bar loop at a given 100 BPM", async () => {
    let out = "";
    const io: ExtractIo = { ...nodeIo, stdout: (t) => void (out += t), stderr: (t) => void (out += `stderr: ${t}`), stderrColumns: () => undefined };
    const wav = join(dir, "swing-100.wav");
    const code = await runExtract(["--json", "--bpm", "100", "--hits-csv", join(dir, "hits.csv"), wav], io, EXTRACT_COMMAND);
    expect(code).toBe(0);
    await expect(out.replaceAll(dir, "DIR")).toMatchFileSnapshot("golden/swing-100.json");
    await expect(readFileSync(join(dir, "hits.csv"), "utf8")).toMatchFileSnapshot("golden/swing-100.csv");
  });
});
