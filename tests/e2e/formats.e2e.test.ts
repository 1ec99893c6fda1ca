// Every audio format the extraction view takes, decoded by the real window's web view (Web
// Audio through GStreamer): one synthetic drum loop, written as WAV here and converted to the
// other formats, is dropped on the view as a person's file drop would be, and must come out
// analysed under its file name with the WAV's hits.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { e2eAppPath, repoRoot, TindleApp } from "./tindleApp.ts";
import { pageValue } from "./pageInput.ts";
import { toBase64, writeWav16 } from "./wavFiles.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const results = join(repoRoot, "build/test-results");
const SAMPLE_RATE = 44100;

/** Two bars of 16ths at 120 BPM: kick on 1 and 3 (and the "and" of 3), snare on 2 and 4, closed hats on the 8ths. */
function drumLoop(): Int16Array[] {
  const stepFrames = Math.round((SAMPLE_RATE * 60) / 120 / 4);
  const frames = stepFrames * 32;
  const left = new Float32Array(frames);
  const right = new Float32Array(frames);
  let seed = 12345;
  const noise = () => {
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    return seed / 2 ** 31 - 1;
  };
  const add = (start: number, length: number, sample: (t: number) => number, pan: number) => {
    for (let i = 0; i < length && start + i < frames; i++) {
      const v = sample(i / SAMPLE_RATE);
      left[start + i] += v * (1 - pan);
      right[start + i] += v * (1 + pan);
    }
  };
  const kick = (t: number) => 0.7 * Math.exp(-t * 18) * Math.sin(2 * Math.PI * (50 * t + (70 / 30) * (1 - Math.exp(-t * 30))));
  const snare = (t: number) => Math.exp(-t * 25) * (0.35 * noise() + 0.25 * Math.sin(2 * Math.PI * 190 * t));
  let previous = 0;
  const hat = (t: number) => {
    const n = noise();
    const high = n - previous; // a first difference: the noise's top end
    previous = n;
    return 0.18 * Math.exp(-t * 90) * high;
  };
  for (let step = 0; step < 32; step++) {
    const at = step * stepFrames;
    const inBar = step % 16;
    if (inBar === 0 || inBar === 8 || inBar === 10) add(at, stepFrames * 2, kick, 0);
    if (inBar === 4 || inBar === 12) add(at, stepFrames * 2, snare, 0.1);
    if (inBar % 2 === 0) add(at, stepFrames, hat, -0.2);
  }
  const toInt16 = (channel: Float32Array) => Int16Array.from(channel, (v) => Math.round(Math.max(-1, Math.min(1, v)) * 32767));
  return [toInt16(left), toInt16(right)];
}

/**
 * The name each format's file is dropped under, and the command that makes it from the WAV:
 * sox and lame as a person's tools would, GStreamer's libav AAC encoder for the M4A.
 */
const formats: { format: string; file: string; make?: (wav: string, out: string) => string[] }[] = [
  { format: "WAV", file: "drum loop.wav" },
  { format: "AIFF", file: "drum loop.aiff", make: (wav, out) => ["sox", wav, out] },
  { format: "MP3", file: "drum loop.mp3", make: (wav, out) => ["lame", "--quiet", "-b", "192", wav, out] },
  { format: "FLAC", file: "drum loop.flac", make: (wav, out) => ["sox", wav, out] },
  { format: "Ogg Vorbis", file: "drum loop.ogg", make: (wav, out) => ["sox", wav, out] },
  {
    format: "M4A (AAC)",
    file: "drum loop.m4a",
    make: (wav, out) =>
      ["gst-launch-1.0", "-q", "filesrc", `location=${wav}`, "!", "wavparse", "!", "audioconvert", "!", "avenc_aac", "!", "mp4mux", "!", "filesink", `location=${out}`],
  },
];

function writeFixtures(folder: string) {
  const wav = join(folder, formats[0].file);
  writeFileSync(wav, writeWav16(SAMPLE_RATE, drumLoop()));
  for (const { file, make } of formats) {
    if (!make) continue;
    const [command, ...args] = make(wav, join(folder, file));
    execFileSync(command, args, { timeout: 30_000, stdio: ["ignore", "ignore", "pipe"] });
  }
}

/** A drop of `file` on the extraction view, made in the page from its bytes: dragenter, dragover, drop. */
function dropScript(name: string, bytes: Uint8Array): string {
  return `(() => {
    const text = atob(${JSON.stringify(toBase64(bytes))});
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], ${JSON.stringify(name)}));
    const view = document.querySelector("section.extractor-view");
    for (const type of ["dragenter", "dragover", "drop"])
      view.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
    return JSON.stringify({ types: Array.from(transfer.types), files: transfer.files.length });
  })()`;
}

interface ViewReading {
  state: string;
  hits: string;
  name: string;
  message: string;
}

const readView = `JSON.stringify({
  state: document.querySelector("section.extractor-view")?.dataset.state ?? "",
  hits: document.querySelector("section.extractor-view")?.dataset.hits ?? "",
  name: document.querySelector("[data-role=source-name]")?.textContent ?? "",
  message: document.querySelector("[data-role=message]")?.textContent ?? "" })`;

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("audio formats in the Tindle window", () => {
  let home = "";
  let fixtures = "";
  let app: TindleApp;

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    fixtures = mkdtempSync(join(tmpdir(), "tindle-e2e-formats-"));
    writeFixtures(fixtures);
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-formats-home-"));
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    // The starter loop first, so that every drop replaces an analysed source.
    await pageValue<ViewReading>(app, readView, (v) => v.state === "analysed", "the starter loop analysed");
  });

  afterAll(async () => {
    await app?.quit();
    for (const folder of [home, fixtures]) if (folder) rmSync(folder, { recursive: true, force: true });
  });

  test("a dropped WAV, AIFF, MP3, FLAC, Ogg Vorbis and M4A file each decodes and is analysed under its file name (screenshot after M4A)", async () => {
    const outcomes: { format: string; state: string; message: string; hits: string }[] = [];
    for (const { format, file } of formats) {
      const dropped = JSON.parse(await app.evaluate(dropScript(file, readFileSync(join(fixtures, file))), 30_000));
      expect(dropped, `the ${format} drop's data`).toEqual({ types: ["Files"], files: 1 });
      // A decode that never settles leaves the view loading: recorded, so every format's outcome shows.
      const view = await pageValue<ViewReading>(
        app,
        readView,
        (v) => v.name === file && v.state !== "loading",
        `${file} loaded`,
        15_000,
      ).catch((error: Error) => ({ state: "loading", hits: "", message: error.message }));
      outcomes.push({ format, state: view.state, message: view.message, hits: view.hits });
    }
    execFileSync("import", ["-window", "root", join(results, "formats-m4a.png")], { timeout: 20_000 });

    // The same loop in every format: a lossy codec must neither add nor lose a hit.
    const wavHits = outcomes[0].hits;
    expect(Number(wavHits)).toBeGreaterThan(0);
    expect(outcomes).toEqual(formats.map(({ format }) => ({ format, state: "analysed", message: "", hits: wavHits })));
  });
});
