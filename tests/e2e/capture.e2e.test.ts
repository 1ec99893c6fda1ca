// Capturing a playing track in the real Tindle window on JACK: the capture button pressed with
// the real pointer, a drum take rendered through fluidsynth played into Tindle's inputs with
// tindle-jack-io, and the take cut to its loop, analysed, exported and re-cut from the
// loop-length bar.
import { execFile, execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { readMidi } from "../../page/src/writers/testing/readMidi.ts";
import { e2eAppPath, repoRoot, TindleApp, type Report } from "./tindleApp.ts";
import { clickAt, pageValue, screenBox } from "./pageInput.ts";
import { colours, windowLayout } from "./x11.ts";
import { writeDrumTake, type DrumTake } from "./drumTake.ts";
import { roundHalfUp } from "../../page/src/analysis/round.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const results = join(repoRoot, "build/test-results");
const jackTool = join(repoRoot, "build/native/tindle-jack-io");
const run = promisify(execFile);

interface View {
  state: string;
  loadId: string;
  name: string;
  button: string;
  info: string;
  tempo: string;
}

const VIEW = `JSON.stringify({
  state: document.querySelector(".extractor-view")?.dataset.state ?? "",
  loadId: document.querySelector(".extractor-view")?.dataset.loadId ?? "",
  name: document.querySelector("[data-role=source-name]")?.textContent ?? "",
  button: document.querySelector('[data-tour="capture"]')?.textContent ?? "",
  info: document.querySelector(".loop-length-info")?.textContent ?? "",
  tempo: document.querySelector("[data-control=source-tempo]")?.value ?? "" })`;

/** Frames of a "sourceAudio" message's 16-bit stereo WAV (44-byte header), of which the report gives only the Base64 length. */
function wavFrames(sourceAudio: Report): number {
  const chars = Number(/^<(\d+) characters>$/.exec(sourceAudio.payload.wavBase64)?.[1]);
  return Math.floor(((chars / 4) * 3 - 44) / 4);
}

/** The frames of capture k's WAV as the page fetches it, read from its "fmt " and "data" chunks. */
const CAPTURE_FRAMES = (k: number) => `(window.__captureFrames = null, fetch("capture.wav?id=${k}").then((r) => r.arrayBuffer()).then((b) => {
  const v = new DataView(b);
  let channels = 0, bits = 0;
  for (let p = 12; p + 8 <= b.byteLength; ) {
    const id = String.fromCharCode(v.getUint8(p), v.getUint8(p + 1), v.getUint8(p + 2), v.getUint8(p + 3));
    const size = v.getUint32(p + 4, true);
    if (id === "fmt ") { channels = v.getUint16(p + 10, true); bits = v.getUint16(p + 22, true); }
    if (id === "data") { window.__captureFrames = size / (channels * bits / 8); return; }
    p += 8 + size + (size & 1);
  }
  window.__captureFrames = -1;
}), "")`;

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("capturing the track in the Tindle window", () => {
  let home = "";
  let app: TindleApp;
  let first: DrumTake;
  let second: DrumTake;

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-capture-"));
    // A 2-bar funk groove with ghost notes at 100 BPM, its second bar varied, entered half-way
    // through its second bar; then a 2-bar breakbeat at 150 BPM.
    first = writeDrumTake(home, "funk", { pattern: "funk 16ths ghosts 100", loopBars: 2, startBar: 1.5, loops: 3.5 });
    second = writeDrumTake(home, "break", { pattern: "breakbeat 150", loopBars: 2, startBar: 0.75, loops: 4 });
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    await view((v) => v.state === "analysed" && v.button === "● Capture from track", "the starter loop analysed");
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  const view = (accept: (v: View) => boolean, what: string, timeoutMs = 30_000) => pageValue<View>(app, VIEW, accept, what, timeoutMs);

  async function clickOn(selector: string) {
    const box = await screenBox(app, selector);
    clickAt(box.x + box.width / 2, box.y + box.height / 2);
  }

  /** The last "sourceAudio" message for this source name, waiting for it. */
  const sourceAudio = (name: string, fromSeq: number): Promise<Report> =>
    app.waitFor((r) => r.op === "toNative" && r.payload.type === "sourceAudio" && r.payload.name === name, 30_000, fromSeq);

  /** Presses "● Capture from track", plays the take into Tindle's inputs, presses "■ Stop" once it has ended. */
  async function capture(take: DrumTake) {
    await view((v) => v.button === "● Capture from track", "the capture button ready");
    await clickOn('[data-tour="capture"]');
    await view((v) => v.button.startsWith("■ Stop"), "the capture running");
    await run(jackTool, ["--play", take.path, "--to", "Tindle", "--wait", "20"], { timeout: (take.seconds + 30) * 1000 });
    await clickOn('[data-tour="capture"]');
  }

  async function capturedFrames(k: number): Promise<number> {
    await app.evaluate(CAPTURE_FRAMES(k));
    return pageValue<number | null>(app, "JSON.stringify(window.__captureFrames)", (f) => f !== null, `capture ${k}'s WAV`) as Promise<number>;
  }

  /** Clicks the loop-length button with this label. */
  async function chooseLength(label: string) {
    const index = await pageValue<number>(
      app,
      `JSON.stringify(Array.from(document.querySelectorAll(".loop-length-button"), (b) => b.textContent).indexOf(${JSON.stringify(label)}))`,
      (i) => i >= 0,
      `the "${label}" button`,
    );
    await clickOn(`.loop-length-buttons > .loop-length-button:nth-child(${index + 1})`);
  }

  let bpm = 0;

  test("a captured drum take comes back cut to its loop at the take's tempo, analysed and exported", async () => {
    const mark = app.mark;
    await capture(first);
    const loaded = await view((v) => v.state === "analysed" && v.loadId === "1", "capture 1 analysed", 60_000);
    expect(loaded.name).toMatch(/^DAW capture 1 · auto-loop [248] bars$/);
    const bars = Number(/(\d) bars$/.exec(loaded.name)![1]);
    const match = /^cut @ \d+\.\d\ds · seam crossfaded · (\d+)% match$/.exec(loaded.info);
    expect(match, loaded.info).not.toBeNull();
    expect(Number(match![1])).toBeGreaterThanOrEqual(80);

    // The tempo is the take's own (the standalone has no host tempo), in the field and in what the app keeps.
    const audio = await sourceAudio(loaded.name, mark);
    bpm = audio.payload.bpm;
    expect(Math.abs(bpm / first.bpm - 1), `estimated ${bpm} BPM`).toBeLessThanOrEqual(0.01);
    expect(Math.abs(Number(loaded.tempo) / first.bpm - 1)).toBeLessThanOrEqual(0.01);
    const seconds = wavFrames(audio) / 44100;
    expect(seconds / ((bars * 240) / bpm), `a ${bars}-bar loop of ${seconds.toFixed(3)} s`).toBeCloseTo(1, 2);

    // Its groove goes to the drag strip under the page.
    const exported = await app.waitFor(
      (r) => r.op === "toNative" && r.payload.type === "exportState" && r.payload.filename === `daw-capture-1-auto-loop-${bars}-bars-groove.mid`,
      10_000,
      mark,
    );
    const midi = readMidi(Buffer.from(exported.payload.base64, "base64"));
    const notes = midi.events.filter((e) => e.type === "noteOn");
    expect(notes.length).toBeGreaterThan(0);
    // Cut on the one: the loop (and so the DAW's bar line) starts with the groove's downbeat kick.
    const kicksAtStart = notes.filter((e) => e.note === 36 && e.tick <= (midi.ticksPerBeat ?? 0) / 8);
    expect(kicksAtStart, `first notes ${JSON.stringify(notes.slice(0, 4))}`).not.toHaveLength(0);

    const shot = join(results, "capture-loaded.png");
    execFileSync("import", ["-window", "root", shot], { timeout: 20_000 });
    const { host } = windowLayout()!;
    const gold = colours(shot, host.absX + 20, host.absY + host.height + 4, 600, 26)
      .filter(({ rgb: [r, g, b] }) => r > 150 && g > 100 && b < 90 && r > b + 80)
      .reduce((n, c) => n + c.count, 0);
    expect(gold, `gold text in the drag strip of ${shot}`).toBeGreaterThan(50);
  });

  test('"2 bars" and "Full take" re-cut the kept take', async () => {
    let mark = app.mark;
    await chooseLength("2 bars");
    await view((v) => v.state === "analysed" && v.loadId === "1.02" && v.name === "DAW capture 1 · 2 bars", "the 2-bar re-cut analysed");
    const twoBars = await sourceAudio("DAW capture 1 · 2 bars", mark);
    const seconds = wavFrames(twoBars) / 44100;
    expect(seconds / (480 / bpm), `2 bars of ${seconds.toFixed(3)} s`).toBeCloseTo(1, 2);

    mark = app.mark;
    await chooseLength("Full take");
    const full = await view((v) => v.state === "analysed" && v.loadId === "1.1", "the full take analysed");
    expect(full.name).toBe("DAW capture 1 (full take)");
    const fullAudio = await sourceAudio(full.name, mark);
    const captured = await capturedFrames(1);
    expect(wavFrames(fullAudio)).toBe(captured);
    expect(captured / 44100).toBeGreaterThan(first.seconds);
    expect(full.info).toBe(`untrimmed · ${(roundHalfUp((captured / 44100) * 10) / 10).toFixed(1)}s`);
  });

  test("a second capture replaces the take", async () => {
    await capture(second);
    const loaded = await view((v) => v.state === "analysed" && v.loadId === "2", "capture 2 analysed", 60_000);
    expect(loaded.name).toMatch(/^DAW capture 2 · auto-loop [248] bars$/);
    expect(loaded.info).toMatch(/^cut @ \d+\.\d\ds · seam crossfaded · \d+% match$/);
  });
});
