// Tindle in Ardour 7, driven headless through its Lua session tool (ardour7-lua) on the private
// JACK dummy server of scripts/with-services.sh: a session at 96 BPM, an audio track with two
// Tindle instances (the LV2 and the VST3 plug-in in turn), a drum take played into the track,
// the transport rolling; then the project saved with a Tindle session inside and reopened. The
// probed copies of the bundles report what each processor sees (native/tests/hostprobe).
import { execFileSync, type ChildProcess } from "node:child_process";
import { cpSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { writeDrumTake } from "../e2e/drumTake.ts";
import { bestAlignment, readWav, writeWav16, noiseBurstSignal } from "../e2e/wavFiles.ts";
import { bundles, haveServices, HostRun, jackTool, lv2Uri, retimedTake, until } from "./hostSupport.ts";

let run: HostRun | undefined;

afterEach(async () => {
  await run?.dispose();
  run = undefined;
});

/** ardour7-lua in interactive mode (-i: it runs each line of stdin as it arrives, where it
    would otherwise read stdin to its end first); each step ends with a marker line it prints. */
class ArdourLua {
  private output = "";
  private step = 0;

  constructor(
    private readonly r: HostRun,
    readonly child: ChildProcess,
  ) {
    child.stdout!.on("data", (chunk: Buffer) => (this.output += chunk.toString("utf8")));
  }

  /** Runs the statements in order and waits until Ardour has printed the step's marker. */
  async run(statements: string[], timeoutMs = 30_000): Promise<string> {
    const marker = `@@step-${++this.step}`;
    const from = this.output.length;
    this.child.stdin!.write([...statements, `print("${marker}"); io.stdout:flush()`].join("\n") + "\n");
    await until(() => this.output.includes(marker, from) || this.child.exitCode !== null, timeoutMs, `Ardour to finish: ${statements.join("; ").slice(0, 300)}`, () => this.r.log(this.child).slice(-1500));
    if (!this.output.includes(marker, from)) throw new Error(`ardour7-lua exited (${this.child.exitCode}) during: ${statements.join("; ")}\n${this.r.log(this.child)}`);
    const said = this.output.slice(from, this.output.indexOf(marker, from));
    if (/^Error:/m.test(said)) throw new Error(`Lua error during ${statements.join("; ")}:\n${said}`);
    return said;
  }
}

const formats = [
  { name: "LV2", plugin: `ARDOUR.LuaAPI.new_plugin(Session, "${lv2Uri}", ARDOUR.PluginType.LV2, "")` },
  { name: "VST3", plugin: `ARDOUR.LuaAPI.new_plugin(Session, "Tindle", ARDOUR.PluginType.VST3, "")` },
];

describe.skipIf(!haveServices)("Tindle in Ardour 7", () => {
  test.each(formats)("$name: two instances on a drum track see 96 BPM, capture the take, and the saved project brings the session back byte for byte", async ({ name, plugin }) => {
    run = new HostRun();
    const r = run;
    // Where this run's Ardour finds plug-ins: the probed LV2 bundle through LV2_PATH, the probed
    // VST3 bundle in ~/.vst3, indexed by Ardour's own scanner as its plug-in manager would.
    const vst3 = join(r.home, ".vst3");
    mkdirSync(vst3, { recursive: true });
    cpSync(join(bundles.probed.vst3, "Tindle.vst3"), join(vst3, "Tindle.vst3"), { recursive: true });
    // Ardour takes a scan made in the same second as the bundle's copy for out of date.
    execFileSync("find", [vst3, "-exec", "touch", "-d", "1 hour ago", "{}", "+"]);
    execFileSync("/usr/lib/ardour7/ardour-vst3-scanner", ["-f", "-q", join(vst3, "Tindle.vst3")], { env: { ...r.environment(), LD_LIBRARY_PATH: "/usr/lib/ardour7" }, timeout: 60_000 });
    const env = r.environment({ lv2: bundles.probed.lv2 });
    const ardour = new ArdourLua(r, r.start("ardour7-lua", ["-i"], env, { stdin: true }));
    const sessionDir = join(r.home, "project");

    await ardour.run(['AudioEngine:set_backend("JACK", "", "")', "assert(AudioEngine:start(false) == 0)"]);
    await ardour.run([
      `assert(create_session("${sessionDir}", "drums", 44100))`,
      "local tm = Temporal.TempoMap.fetch_writable(); tm:set_tempo(Temporal.Tempo(96, 96, 4), Temporal.timepos_t(0)); Temporal.TempoMap.update(tm)",
      'track = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()',
      "track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)",
      `first = ${plugin}; assert(not first:isnil()); assert(track:add_processor_by_index(first, 0, nil, true) == 0)`,
      `second = ${plugin}; assert(not second:isnil()); assert(track:add_processor_by_index(second, 1, nil, true) == 0)`,
    ], 60_000);
    const loaded = await r.waitInstance(2, (i) => i.blocks > 0, "the second instance processing");
    expect(loaded.wrapper).toBe(name);
    const emptyBlob = await r.stateBlob(2);

    await ardour.run(["Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)"]);
    for (const n of [1, 2]) await r.waitInstance(n, (i) => i.hostBpm === 96, "the session tempo 96 while rolling");

    // A drum take played into the track's inputs while the transport rolls; the first instance captures it.
    const take = retimedTake(writeDrumTake(r.home, "funk", { pattern: "funk 16ths ghosts 100", loopBars: 2, startBar: 0, loops: 2 }), 96);
    const inputs = execFileSync("jack_lsp", [], { encoding: "utf8" }).split("\n").map((l) => l.trim()).filter((p) => /Drums\/audio_in [12]$/.test(p)).sort();
    expect(inputs, "the track's JACK inputs").toHaveLength(2);
    await r.command(1, "startCapture");
    execFileSync(jackTool, ["--play", take.path, ...inputs.flatMap((p) => ["--to-port", p]), "--wait", "20"], { timeout: (take.seconds + 30) * 1000 });
    await r.command(1, "stopCapture");
    const capture = join(r.home, "capture.f32");
    await r.command(1, `dumpCapture ${capture}`);
    const bytes = readFileSync(capture);
    const captured = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4).filter((_, i) => i % 2 === 0);
    const played = readWav(readFileSync(take.path)).channels[0];
    const middle = played.subarray(played.length >> 1, (played.length >> 1) + 4096);
    expect(bestAlignment(captured, middle).maxError, "the take's middle found in the capture, unchanged").toBeLessThan(1e-3);

    // The page's reports after a load, then the project saved, closed and opened again.
    const ui = join(r.home, "ui.json");
    const wav = join(r.home, "source.wav");
    writeFileSync(ui, JSON.stringify({ lanes: ["kick", "snare", "hat"], note: "grüße" }));
    writeFileSync(wav, writeWav16(44100, [noiseBurstSignal(44100, 5), noiseBurstSignal(44100, 6)]));
    await r.command(1, `inject ${ui} ${wav} take 96`);
    const saved = await r.stateBlob(1);
    // Lua's references to the track and the plug-ins would keep them alive past the session.
    await ardour.run(['Session:save_state("", false, false, false, false, false)', "first = nil; second = nil; track = nil; collectgarbage()", "close_session()"], 60_000);
    for (const n of [1, 2]) await r.waitInstance(n, (i) => !i.alive, "deleted with the closed session");
    await ardour.run([`assert(load_session("${sessionDir}", "drums"))`], 60_000);
    const reopened = await until(() => {
      // Ardour unloads the module with the session, so the reopened instances count from 1 again.
      const alive = r.aliveInstances().filter((i) => i.blocks > 0);
      return alive.length === 2 ? alive : undefined;
    }, 60_000, "the reopened project's two instances processing", () => r.aliveInstances());
    const restored = await Promise.all(reopened.map((i) => r.stateBlob(i.instance)));
    expect(restored[0].equals(saved), "the first instance's session, reopened").toBe(true);
    expect(restored[1].equals(emptyBlob), "the second instance's empty session, reopened").toBe(true);

    // Removing one instance while the transport rolls leaves the other processing.
    const said = await ardour.run([
      "Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)",
      'local t = Session:route_by_name("Drums"); local p = t:nth_plugin(0); print("removed", t:remove_processor(p, nil, true)); p = nil; t = nil; collectgarbage()',
    ]);
    expect(said).toMatch(/^removed\s+0$/m);
    const [removed, kept] = reopened.map((i) => i.instance);
    await r.waitInstance(removed, (i) => !i.alive, "removed from the track");
    const before = r.instance(kept)!.blocks;
    const last = await r.waitInstance(kept, (i) => i.blocks > before + 20, "the remaining instance processing");
    expect(last.hostBpm).toBe(96);
    expect(last.blockAllocations, "allocations inside processBlock").toBe(0);
    expect(last.audioAllocations, `allocations by the plug-in on Ardour's process threads; the first:\n${last.firstAllocation}`).toBe(0);

    await ardour.run(["close_session()"], 60_000);
    ardour.child.stdin!.end();
    expect(await r.exited(ardour.child, 30_000, "ardour7-lua")).toBe(0);
  });
});
