// Tindle's LV2 plug-in in jalv, Debian's LV2 host for JACK, under Xvfb with the private JACK
// dummy server of scripts/with-services.sh (44.1 kHz, 512 frames). The shipped bundle is loaded
// as built; the host-dependent paths are watched through the probed copy of the bundle (same
// code plus a reporter, see native/tests/hostprobe). jack_transport is the timebase master.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { writeDrumTake } from "../e2e/drumTake.ts";
import { bestAlignment, noiseBurstSignal, readWav, writeWav16 } from "../e2e/wavFiles.ts";
import { bundles, haveServices, HostRun, jackPorts, jackTool, jackTransportMaster, lv2Uri, repoRoot, retimedTake, until, waitJackClientGone, wavFrames16Stereo } from "./hostSupport.ts";

const results = join(repoRoot, "build/test-results/hosts");
let run: HostRun | undefined;
let transport: { stop: () => void } | undefined;

afterEach(async () => {
  transport?.stop();
  transport = undefined;
  await run?.dispose();
  run = undefined;
});

/** Starts jalv (console, or jalv.gtk3 showing the editor) on a JACK client named Tindle, once no earlier one is left. */
function startJalv(r: HostRun, lv2Folder: string, withEditor: boolean) {
  waitJackClientGone("Tindle");
  const env = r.environment({ lv2: lv2Folder });
  return withEditor ? r.start("jalv.gtk3", ["-x", "-n", "Tindle", lv2Uri], env) : r.start("jalv", ["-i", "-x", "-n", "Tindle", lv2Uri], env);
}

describe.skipIf(!haveServices)("Tindle's LV2 plug-in in jalv", () => {
  test("the shipped bundle describes a stereo effect and passes the track through unchanged", async () => {
    expect(existsSync(join(bundles.shipped.lv2, "Tindle.lv2/manifest.ttl"))).toBe(true);
    const info = execFileSync("lv2info", [lv2Uri], { encoding: "utf8", env: { ...process.env, LV2_PATH: bundles.shipped.lv2 } });
    expect(info).toMatch(/Name:\s+Tindle/);
    expect(info).toMatch(/Class:\s+Plugin/);
    for (const symbol of ["audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2"]) expect(info).toMatch(new RegExp(`Symbol:\\s+${symbol}\\n`));
    expect(info.match(/lv2core#AudioPort/g)).toHaveLength(4);

    run = new HostRun();
    const jalv = startJalv(run, bundles.shipped.lv2, false);
    await until(() => jackPorts("Tindle").filter((p) => /audio/i.test(p)).length >= 4, 20_000, "jalv's Tindle audio ports", () => `${jackPorts("Tindle")} ${run!.log(jalv)}`);

    // A noise burst through the track: what comes out is what went in, sample for sample.
    const left = noiseBurstSignal(22050, 7);
    const right = noiseBurstSignal(22050, 8);
    const input = join(run.home, "noise.wav");
    const output = join(run.home, "through.wav");
    writeFileSync(input, writeWav16(44100, [left, right]));
    const inPorts = jackPorts("Tindle").filter((p) => /in/i.test(p) && /audio/i.test(p));
    const outPorts = jackPorts("Tindle").filter((p) => /out/i.test(p) && /audio/i.test(p));
    execFileSync(jackTool, ["--play", input, "--record", output, ...inPorts.flatMap((p) => ["--to-port", p]), ...outPorts.flatMap((p) => ["--from-port", p]), "--tail", "4096", "--wait", "20"], { timeout: 30_000 });
    const through = readWav(readFileSync(output));
    for (const [c, sent] of [left, right].entries()) {
      const needle = Float32Array.from(sent, (v) => v / 32767);
      const { offset, maxError } = bestAlignment(through.channels[c], needle);
      expect(offset, `channel ${c} found in the output`).toBeGreaterThanOrEqual(0);
      expect(maxError, `channel ${c} unchanged`).toBeLessThan(1e-4);
    }
  });

  test("with its editor open: the transport's 96 BPM reaches the status record, a capture while it rolls is cut at 96 BPM, the direct output covers a silent host, and closing jalv removes it", async () => {
    mkdirSync(results, { recursive: true });
    run = new HostRun();
    // A funk take played at the session's 96 BPM; the tempo the cut uses is the host's, exactly.
    const take = retimedTake(writeDrumTake(run.home, "funk", { pattern: "funk 16ths ghosts 100", loopBars: 2, startBar: 0.5, loops: 4 }), 96);
    const jalv = startJalv(run, bundles.probed.lv2, true);
    const r = run;
    await r.waitInstance(1, (i) => i.blocks > 0 && i.editors === 1, "processing with its editor open", 30_000);
    await r.waitPage((p) => p.pageMessages.includes("ready") && p.statusRecords > 0, "the page ready and receiving status records", 30_000);
    expect(r.page()!.lastStatus).toMatchObject({ hostBpm: 0 });

    transport = jackTransportMaster(r, 96);
    await r.waitInstance(1, (i) => i.hostBpm === 96, "the host tempo 96");
    await r.waitPage((p) => p.lastStatus?.hostBpm === 96, "a status record with hostBpm 96");

    // The editor inside jalv's window, with the page in it.
    const shot = join(results, "jalv-editor.png");
    execFileSync("import", ["-window", "root", shot]);
    const colours = execFileSync("convert", [shot, "-format", "%k", "info:"], { encoding: "utf8" });
    expect(Number(colours), "distinct colours on screen (a drawn page, not a blank view)").toBeGreaterThan(50);

    // The page's capture button does what these commands do.
    await r.command(1, "startCapture");
    execFileSync(jackTool, ["--play", take.path, "--to", "Tindle", "--wait", "20"], { timeout: (take.seconds + 30) * 1000 });
    await r.command(1, "stopCapture");
    const cut = await r.waitInstance(1, (i) => i.session.srcName.startsWith("DAW capture 1") && i.session.srcWavBytes > 0, "the cut capture reported back as the session's source", 60_000);
    expect(cut.session.srcBpm).toBe(96);
    const bars = Number(/(\d+) bars?$/.exec(cut.session.srcName)?.[1]);
    expect(bars, cut.session.srcName).toBeGreaterThan(0);
    const seconds = wavFrames16Stereo(cut.session.srcWavBytes) / 44100;
    expect(seconds / ((bars * 240) / 96), `${bars} bars at 96 BPM, ${seconds.toFixed(3)} s`).toBeCloseTo(1, 2);
    expect(cut.audioAllocations, "allocations on the audio thread").toBe(0);

    // The host goes quiet (no more blocks): the editor opens the system's default output for the
    // audition, and releases it once the host calls the processor again.
    await r.command(1, "silence");
    await r.waitInstance(1, (i) => i.directOutputOpen, "the direct output opened while the host is silent", 10_000);
    await r.command(1, "resume");
    await r.waitInstance(1, (i) => !i.directOutputOpen, "the direct output released once blocks come again", 10_000);

    // Closing jalv with the editor open removes the plug-in cleanly.
    process.kill(jalv.pid!, "SIGINT");
    expect(await r.exited(jalv, 15_000, "jalv")).toBe(0);
    await r.waitInstance(1, (i) => !i.alive, "the processor deleted");
  });

  test("without an editor: prepared again at another rate mid-capture, and a corrupt state chunk, lose nothing", async () => {
    run = new HostRun();
    const r = run;
    const jalv = startJalv(r, bundles.probed.lv2, false);
    await r.waitInstance(1, (i) => i.blocks > 10, "processing");
    const ui = join(r.home, "ui.json");
    const wav = join(r.home, "source.wav");
    writeFileSync(ui, JSON.stringify({ kept: "edits", é: "ü" }));
    writeFileSync(wav, writeWav16(44100, [noiseBurstSignal(4410, 3), noiseBurstSignal(4410, 4)]));
    await r.command(1, `inject ${ui} ${wav} kept 91.5`);
    const saved = await r.stateBlob(1);

    await r.command(1, "startCapture");
    await r.waitInstance(1, (i) => i.captureWritePos > 44100, "a second captured");
    const before = r.instance(1)!;
    await r.command(1, "prepare 48000 256");
    const after = await r.waitInstance(1, (i) => i.blocks > before.blocks + 20, "blocks after the new preparation");
    expect(after.captureSampleRate).toBe(48000);
    expect(after.prepareCalls).toBe(before.prepareCalls + 1);

    // Chunks a damaged or mixed-up project could hand over; after each, the session must be the one saved.
    const chunks: [string, Buffer][] = [
      ["empty", Buffer.alloc(0)],
      ["zero-filled", Buffer.alloc(4096)],
      ["another plug-in's", Buffer.from('<?xml version="1.0"?><Other plugin="state"/>\0', "latin1")],
      ["cut short", saved.subarray(0, Math.floor(saved.length / 2))],
    ];
    const lost: string[] = [];
    for (const [kind, chunk] of chunks) {
      const corrupt = join(r.home, "corrupt.bin");
      writeFileSync(corrupt, chunk);
      await r.command(1, `setState ${corrupt}`);
      if (!(await r.stateBlob(1)).equals(saved)) {
        lost.push(kind);
        await r.command(1, `inject ${ui} ${wav} kept 91.5`); // the saved session again, for the next chunk
      }
    }
    expect(lost, "chunks after which the saved session was gone").toEqual([]);
    const last = await r.waitInstance(1, (i) => i.blocks > after.blocks + 20, "still processing");
    expect(last.editors).toBe(0);
    expect(last.audioAllocations, "allocations on the audio thread").toBe(0);
    expect(jalv.exitCode).toBeNull();
  });
});
