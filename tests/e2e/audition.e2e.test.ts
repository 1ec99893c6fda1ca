// Hearing the groove in the real Tindle window: the audition buttons, the mixer's MIDI fader,
// Space, the audition tempo and the custom kit's sample preview, pressed with the real pointer
// and keys, and what Tindle then puts on its JACK outputs, recorded sample-exactly with the
// project's JACK tool and measured.
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, test } from "vitest";
import { readMidi } from "../../page/src/writers/testing/readMidi.ts";
import {
  alignOnsets,
  detectOnsets,
  dominantFrequency,
  fitTwo,
  isolatedHits,
  loopPeriod,
  loopShift,
  peak,
  readFloatWav,
  rotated,
} from "./audioAnalysis.ts";
import { e2eAppPath, repoRoot, TindleApp, type Report } from "./tindleApp.ts";
import { toBase64, writeWav16 } from "./wavFiles.ts";
import { clickAt, pageValue, screenBox } from "./pageInput.ts";
import { jackListing, jackPortNames } from "./jackListing.ts";

const haveServices = Boolean(process.env.DISPLAY && process.env.JACK_DEFAULT_SERVER);
const jackTool = join(repoRoot, "build/native/tindle-jack-io");
const results = join(repoRoot, "build/test-results");
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** One recording of Tindle's outputs: the first channel (both carry the same mix) and its rate. */
interface Take {
  samples: Float32Array;
  sampleRate: number;
}

/** Hits closer than this to another hit of the loop (a flam) sound as one onset and are not timed one by one. */
const MERGE_GAP_SEC = 0.008;

/** A source with a sustained tone: 2 bars at 120 BPM, a click on every beat (uneven accents, so only the whole loop repeats) over a 440 Hz sine. */
function toneLoopWav(): Uint8Array {
  const rate = 44100;
  const frames = 4 * rate;
  const accents = [0.9, 0.3, 0.6, 0.3, 0.75, 0.3, 0.6, 0.45];
  const out = new Int16Array(frames);
  let seed = 12345;
  for (let i = 0; i < frames; i++) {
    const beat = Math.floor(i / (rate / 2));
    const sinceBeat = i - beat * (rate / 2);
    seed = (Math.imul(seed, 1664525) + 1013904223) >>> 0;
    const noise = (seed / 2 ** 32) * 2 - 1;
    const click = sinceBeat < 0.03 * rate ? accents[beat % 8] * noise * Math.exp(-sinceBeat / (0.004 * rate)) : 0;
    out[i] = Math.round(32767 * (0.5 * click + 0.25 * Math.sin((2 * Math.PI * 440 * i) / rate)));
  }
  return writeWav16(rate, [out]);
}

describe.skipIf(!haveServices || !existsSync(e2eAppPath))("hearing the groove in the Tindle window", () => {
  let home = "";
  let app: TindleApp;
  let takes = 0;

  beforeAll(async () => {
    mkdirSync(results, { recursive: true });
    home = mkdtempSync(join(tmpdir(), "tindle-e2e-audition-"));
    app = await TindleApp.launch({ home, startPath: "" });
    await app.waitFor((r) => r.op === "toNative" && r.payload.type === "ready", 30_000);
    // The status records, counted, so a take can wait for the processor to be playing.
    await app.evaluate(`window.__e2eStatus = { count: 0, last: null };
      window.__JUCE__.backend.addEventListener("tnFromNative", (p) => { window.__e2eStatus.count++; window.__e2eStatus.last = p; });
      "null"`);
  });

  afterAll(async () => {
    await app?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  const nextToNative = (type: string, fromSeq: number, timeoutMs = 10_000): Promise<Report> =>
    app.waitFor((r) => r.op === "toNative" && r.payload.type === type, timeoutMs, fromSeq);

  async function clickOn(selector: string, timeoutMs = 10_000) {
    const box = await screenBox(app, selector, timeoutMs);
    clickAt(box.x + box.width / 2, box.y + box.height / 2);
  }

  /** Tindle's JACK output ports, once its device has started. */
  async function tindleOutputs(): Promise<string[]> {
    const deadline = Date.now() + 15_000;
    for (;;) {
      const ports = jackPortNames()
        .filter((l) => /^(Tindle|JUCE)/.test(l) && /:out/i.test(l));
      if (ports.length > 0) return ports;
      if (Date.now() > deadline) throw new Error("timed out waiting for Tindle's JACK output ports; jack_lsp lists none");
      await sleep(100);
    }
  }

  /**
   * Starts recording Tindle's outputs for `seconds`; `connected` resolves once the JACK graph
   * holds the recorder's connections (from then on every output sample is recorded).
   */
  async function startRecording(seconds: number, label: string): Promise<{ connected: Promise<void>; done: Promise<Take> }> {
    const outputs = await tindleOutputs();
    const name = `audition-rec-${process.pid}-${++takes}`;
    const path = join(home, `${name}.wav`);
    const frames = Math.ceil(seconds * 44100);
    const child = spawn(jackTool, ["--record", path, "--frames", String(frames), "--name", name, ...outputs.slice(0, 2).flatMap((p) => ["--from-port", p])], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (c) => (output += c));
    child.stderr.on("data", (c) => (output += c));
    const done = new Promise<Take>((resolve, reject) => {
      const timer = setTimeout(() => {
        child.kill("SIGKILL");
        reject(new Error(`the JACK recorder did not finish ${seconds.toFixed(1)} s within ${(seconds + 20).toFixed(0)} s; it said: ${output}`));
      }, (seconds + 20) * 1000);
      child.on("exit", (code) => {
        clearTimeout(timer);
        if (code !== 0) return reject(new Error(`the JACK recorder exited with ${code}: ${output}`));
        // Kept for a person to listen to.
        copyFileSync(path, join(results, `hearing-${label}.wav`));
        const xruns = /"xruns":(\d+)/.exec(output)?.[1] ?? "?";
        console.log(`[ figure ] recording "${label}": ${seconds.toFixed(1)} s, JACK xruns ${xruns}`);
        const pcm = readFloatWav(new Uint8Array(readFileSync(path)));
        resolve({ samples: pcm.channels[0], sampleRate: pcm.sampleRate });
      });
    });
    const connected = (async () => {
      const deadline = Date.now() + 10_000;
      let listing = "";
      for (;;) {
        listing = jackListing(["-c"]);
        // A connection shows as the recorder's port indented below one of Tindle's.
        if (new RegExp(`^\\s+${name}:rec_1$`, "m").test(listing)) return;
        if (Date.now() > deadline) throw new Error(`timed out waiting for the recorder's connections; jack_lsp -c: ${listing.slice(0, 600)}`);
        await sleep(20);
      }
    })();
    return { connected, done };
  }

  async function record(seconds: number, label: string): Promise<Take> {
    const recording = await startRecording(seconds, label);
    await recording.connected;
    return recording.done;
  }

  /** Records and fails when the page restarted or stopped the playback meanwhile (a take must hold one playback). */
  async function recordSteady(seconds: number, label: string): Promise<Take> {
    // The page has sent "previewPlay"; a take starts once a later status record shows the
    // processor playing, since a busy message thread may take a while to get there.
    const before = await app.evaluate("JSON.stringify(window.__e2eStatus.count)").then(Number);
    await pageValue<{ count: number; playing: boolean }>(
      app,
      `JSON.stringify({ count: window.__e2eStatus.count, playing: window.__e2eStatus.last?.previewPlaying === true })`,
      (v) => v.count > before && v.playing,
      `a status record with previewPlaying before the recording "${label}"`,
      10_000,
    );
    const mark = app.mark;
    const take = await record(seconds, label);
    const changes = app.reports
      .filter((r) => r.seq >= mark && r.op === "toNative" && /^preview(Buffer|Play|Stop)$/.test(r.payload.type))
      .map((r) => `${r.payload.type} at ${(r.receivedAt - app.startedAt).toFixed(0)} ms`);
    expect(changes, `the playback changed during the ${seconds.toFixed(1)} s recording "${label}" (nothing was touched)`).toEqual([]);
    return take;
  }

  /** The playback a click started: its "previewBuffer" (loop length) and "previewPlay". */
  async function playbackAfter(mark: number, what: string, timeoutMs = 15_000): Promise<{ loopEndSec: number }> {
    try {
      const buffer = await nextToNative("previewBuffer", mark, timeoutMs);
      await nextToNative("previewPlay", buffer.seq, 5_000);
      return { loopEndSec: buffer.payload.loopEndSec };
    } catch (error) {
      const sent = app.reports.filter((r) => r.seq >= mark && r.op === "toNative").map((r) => r.payload.type);
      throw new Error(`${what}: no previewBuffer + previewPlay; messages since the click: ${JSON.stringify(sent)}\n${error}`);
    }
  }

  // Shared between the steps, in order.
  let hits: number[] = [];
  let loopSec = 0;
  let grooveTake: Take;
  let loopTake: Take;

  /** A take's weights of the loop and the groove (each aligned to it over the loop), and what neither explains. */
  function loopAndGrooveIn(take: Take) {
    const period = Math.round(loopSec * take.sampleRate);
    const at = (reference: Take) => rotated(reference.samples, loopShift(take.samples, reference.samples, period), period, take.samples.length);
    return fitTwo(take.samples, at(loopTake), at(grooveTake));
  }

  test("the default starter loop is analysed and its groove exported as MIDI", async () => {
    await pageValue<{ state?: string; hits: number }>(
      app,
      `JSON.stringify({ state: document.querySelector(".extractor-view")?.dataset.state,
        hits: Number(document.querySelector(".extractor-view")?.dataset.hits ?? 0) })`,
      (v) => v.state === "analysed" && v.hits > 0,
      "the analysed screen",
    );
    const exported = await app.waitFor((r) => r.op === "toNative" && r.payload.type === "exportState" && r.payload.filename !== "", 10_000);
    // The latest export is what audition renders.
    const last = app.reports.filter((r) => r.op === "toNative" && r.payload.type === "exportState" && r.payload.filename !== "").at(-1) ?? exported;
    const midi = readMidi(Buffer.from(last.payload.base64, "base64"));
    expect(midi.ticksPerBeat).toBe(960);
    const secondsPerTick = (midi.microsecondsPerBeat ?? 500_000) / 1e6 / 960;
    hits = [...new Set(midi.events.filter((e) => e.type === "noteOn").map((e) => e.tick))].map((tick) => tick * secondsPerTick);
    expect(hits.length).toBeGreaterThan(3);
    writeFileSync(join(results, "hearing-groove-hits.json"), JSON.stringify({ hits, bpm: 60e6 / (midi.microsecondsPerBeat ?? 500_000) }));
  });

  test('"♪ Play MIDI" puts the rendered groove on the output, every hit within 2 ms after a constant latency', async () => {
    const mark = app.mark;
    await clickOn("[data-control=play-midi]", 20_000);
    ({ loopEndSec: loopSec } = await playbackAfter(mark, '"♪ Play MIDI"'));
    grooveTake = await recordSteady(2 * loopSec + 0.3, "groove");
    const { samples, sampleRate } = grooveTake;
    expect(peak(samples), "something is heard").toBeGreaterThan(0.01);

    const onsets = detectOnsets(samples, sampleRate);
    const found = alignOnsets(onsets, hits, { period: loopSec, duration: samples.length / sampleRate });
    // The file places its first grid line at tick 0 and any earlier hit there too: a hit at
    // tick 0 is timed only as far as the others place the loop.
    const timed = isolatedHits(hits, MERGE_GAP_SEC, loopSec).map((separate, i) => separate && hits[i] > 0);
    const late = hits.flatMap((h, i) => (timed[i] && !(found.errors[i] <= 0.002) ? [`${h.toFixed(4)} s: ${(found.errors[i] * 1000).toFixed(2)} ms`] : []));
    const worst = Math.max(...found.errors.filter((_, i) => timed[i]));
    console.log(`[ figure ] groove loop ${loopSec.toFixed(3)} s: ${hits.length} hits, ${onsets.length} onsets, phase ${(found.latency * 1000).toFixed(1)} ms, worst timed hit ${(worst * 1000).toFixed(2)} ms`);
    expect(late, `hits without an onset within 2 ms (latency ${(found.latency * 1000).toFixed(1)} ms, ${onsets.length} onsets)`).toEqual([]);
  });

  test('"♪♪ Play Both" carries the loop and the groove together, at one level', async () => {
    let mark = app.mark;
    await clickOn("[data-control=play-loop]");
    const loopPlayback = await playbackAfter(mark, '"▶ Play loop"');
    expect(loopPlayback.loopEndSec).toBeCloseTo(loopSec, 4);
    loopTake = await recordSteady(loopSec + 0.3, "loop");

    mark = app.mark;
    await clickOn("[data-control=play-both]");
    const bothPlayback = await playbackAfter(mark, '"♪♪ Play Both"');
    expect(bothPlayback.loopEndSec).toBeCloseTo(loopSec, 4);
    const both = loopAndGrooveIn(await recordSteady(loopSec + 0.3, "both"));
    // At unity levels both parts share one weight (the whole mix is scaled below full scale as one).
    // Within 3 % (0.26 dB): a level fault is a matter of decibels.
    console.log(`[ figure ] "both": loop weight ${both.a.toFixed(4)}, groove weight ${both.b.toFixed(4)}, residual ${both.residual.toFixed(4)}`);
    expect(both.a).toBeGreaterThan(0.3);
    expect(both.b).toBeGreaterThan(0.3);
    expect(Math.abs(both.a - both.b) / Math.max(both.a, both.b)).toBeLessThan(0.03);
    expect(both.residual).toBeLessThan(0.01);
  });

  test("the MIDI fader dragged to 0 with the real pointer takes the groove out of the output after the restart", async () => {
    const slot = await screenBox(app, "[data-strip=midi] [data-fader]");
    const y = Math.round(slot.y + slot.height / 2);
    const mark = app.mark;
    // One xdotool run for the whole drag: the press already moves the fader, and a pause of
    // more than 250 ms before the next move (two runs on a busy machine) restarts playback
    // once for the press and again for the release, as the mixer does for a hand that pauses.
    execFileSync("xdotool", [
      "mousemove", "--sync", String(Math.round(slot.x + slot.width / 2)), String(y), "mousedown", "1",
      "mousemove", "--sync", String(Math.round(slot.x - 20)), String(y), "mouseup", "1",
    ]);
    await pageValue<string | null>(
      app,
      `JSON.stringify(document.querySelector("[data-strip=midi] [data-fader]")?.getAttribute("aria-valuenow") ?? null)`,
      (level) => level === "0",
      "the MIDI fader at 0",
      5_000,
    );
    await playbackAfter(mark, "the restart after the fader moved");
    const take = await recordSteady(loopSec + 0.3, "midi-fader-0");
    const mix = loopAndGrooveIn(take);
    expect(Math.abs(mix.b), "the groove's weight").toBeLessThan(0.005);
    expect(mix.a, "the loop's weight").toBeGreaterThan(0.3);
    expect(mix.residual).toBeLessThan(0.01);
  });

  test("Space stops the sound", async () => {
    await app.evaluate(`(document.activeElement instanceof HTMLElement && document.activeElement.blur(), document.body.focus(), "null")`);
    const mark = app.mark;
    execFileSync("xdotool", ["key", "space"]);
    await nextToNative("previewStop", mark, 5_000);
    const after = await record(1, "after-space");
    expect(peak(after.samples)).toBeLessThan(1e-4);
  });

  test("an audition tempo 1.25 times the loop's makes the loop 0.8 times as long and keeps a sustained tone's pitch", async () => {
    const marked = app.mark;
    await app.evaluate(`(() => {
      const bytes = Uint8Array.from(atob(${JSON.stringify(toBase64(toneLoopWav()))}), (c) => c.charCodeAt(0));
      const input = document.querySelector("[data-file-input]");
      const files = new DataTransfer();
      files.items.add(new File([bytes], "tone-loop-120.wav", { type: "audio/wav" }));
      input.files = files.files;
      input.dispatchEvent(new Event("change", { bubbles: true }));
      return "null";
    })()`);
    await pageValue<{ state?: string; name: string }>(
      app,
      `JSON.stringify({ state: document.querySelector(".extractor-view")?.dataset.state,
        name: document.querySelector("[data-role=source-name]")?.textContent ?? "" })`,
      (v) => v.state === "analysed" && v.name.includes("tone-loop"),
      "the dropped tone loop analysed",
    );
    // The source audio goes out after the panels are drawn, encoded in slices.
    await app.waitFor((r) => r.seq >= marked && r.op === "toNative" && r.payload.type === "sourceAudio", 20_000, marked);

    const field = "input[data-control=audition-tempo], [data-control=audition-tempo] input";
    const loopTempo = await pageValue<number>(
      app,
      `JSON.stringify(Number.parseFloat(document.querySelector(${JSON.stringify(field)})?.value ?? ""))`,
      (v) => Number.isFinite(v) && v > 0,
      "the loop tempo in the tempo field",
    );

    // At the loop's own tempo first.
    let mark = app.mark;
    await clickOn("[data-control=play-loop]");
    const own = await playbackAfter(mark, '"▶ Play loop" at the loop tempo');
    const ownTake = await recordSteady(2.6 * own.loopEndSec, "tone-own-tempo");
    mark = app.mark;
    await clickOn("[data-control=play-loop]");
    await nextToNative("previewStop", mark, 5_000);

    const target = Math.round(loopTempo * 1.25 * 10) / 10;
    await clickOn(field);
    execFileSync("xdotool", ["key", "ctrl+a"]);
    execFileSync("xdotool", ["type", "--delay", "30", String(target)]);
    execFileSync("xdotool", ["key", "Return"]);
    await pageValue<number>(
      app,
      `JSON.stringify(Number.parseFloat(document.querySelector(${JSON.stringify(field)})?.value ?? ""))`,
      (v) => Math.abs(v - target) < 0.05,
      `the tempo field showing ${target}`,
      5_000,
    );

    mark = app.mark;
    await clickOn("[data-control=play-loop]");
    // The stretch may take the native service's full 30 s and then the page's own.
    const faster = await playbackAfter(mark, '"▶ Play loop" at the audition tempo', 60_000);
    const fasterTake = await recordSteady(2.6 * own.loopEndSec, "tone-audition-tempo");
    mark = app.mark;
    await clickOn("[data-control=play-loop]");
    await nextToNative("previewStop", mark, 5_000);

    const ratio = loopTempo / target;
    console.log(`[ figure ] tone loop: loop tempo ${loopTempo}, audition tempo ${target}, loop ${own.loopEndSec} s then ${faster.loopEndSec} s`);
    expect(faster.loopEndSec / own.loopEndSec).toBeCloseTo(ratio, 2);
    const range = [0.5 * own.loopEndSec, 1.25 * own.loopEndSec] as const;
    const ownPeriod = loopPeriod(ownTake.samples, ownTake.sampleRate, ...range);
    const fasterPeriod = loopPeriod(fasterTake.samples, fasterTake.sampleRate, ...range);
    const soundFrom = (take: Take) => take.samples.findIndex((x) => Math.abs(x) > 0.01) / take.sampleRate;
    expect(ownPeriod / own.loopEndSec, `recorded period ${ownPeriod} s; the take's sound starts at ${soundFrom(ownTake)} s`).toBeCloseTo(1, 2);
    expect(Math.abs(fasterPeriod / ownPeriod / ratio - 1), `recorded periods ${ownPeriod} s and ${fasterPeriod} s`).toBeLessThan(0.01);
    const middle = fasterTake.samples.subarray(Math.round(0.5 * fasterTake.sampleRate));
    expect(Math.abs(dominantFrequency(middle, fasterTake.sampleRate, 200, 2000) / 440 - 1)).toBeLessThan(0.01);
  });

  test('a sample\'s "▶" in the custom kit panel is heard once', async () => {
    await app.evaluate(`(() => {
      const select = document.querySelector("[data-control=kit-select]");
      const option = Array.from(select.options).find((o) => o.textContent.trim() === "Custom MIDI Kit…");
      select.value = option.value;
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return "null";
    })()`);
    // The kick voice's sample button opens the voice browser on the catalogue; its first row's "▶" previews.
    await clickOn("[data-custom-kit] [data-voice=kick] .kit-sample", 10_000);
    await pageValue<string>(
      app,
      `JSON.stringify(document.querySelector("[data-custom-kit] [data-voice-browser=kick] [data-browser-row] .kit-play")?.textContent?.trim() ?? null)`,
      (text) => text === "▶",
      'a "▶" in the kick voice\'s browser',
      20_000,
    );
    const box = await screenBox(app, "[data-custom-kit] [data-voice-browser=kick] [data-browser-row] .kit-play");
    const recording = await startRecording(3, "kit-preview");
    await recording.connected;
    const mark = app.mark;
    clickAt(box.x + box.width / 2, box.y + box.height / 2);
    await nextToNative("previewShot", mark, 10_000);
    const take = await recording.done;
    expect(peak(take.samples), "the sample is heard").toBeGreaterThan(0.01);
    expect(app.reports.filter((r) => r.seq >= mark && r.op === "toNative" && r.payload.type === "previewShot")).toHaveLength(1);
    // One strike: a one-shot's own second transient (a beater then its head) lies within its first 250 ms.
    expect(detectOnsets(take.samples, take.sampleRate, { refractorySec: 0.25 })).toHaveLength(1);
  });
});
