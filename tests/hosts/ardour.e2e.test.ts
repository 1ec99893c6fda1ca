// Tindle in Ardour 7, driven headless through its Lua session tool (ardour7-lua) on Ardour's own
// dummy audio engine: a session at 96 BPM, an audio track with two Tindle instances (the LV2 and
// the VST3 plug-in in turn), a drum take played into the track, the transport rolling; then the
// project saved with a Tindle session inside and reopened. The probed copies of the bundles
// report what each processor sees (native/tests/hostprobe).
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { writeDrumTake } from "../e2e/drumTake.ts";
import { bestAlignment, readWav, writeWav16, noiseBurstSignal } from "../e2e/wavFiles.ts";
import { ArdourLua, ardourEnvironment, newTindle } from "./ardourLua.ts";
import { haveServices, HostRun, retimedTake, until } from "./hostSupport.ts";

let run: HostRun | undefined;

afterEach(async () => {
  await run?.dispose();
  run = undefined;
});

const formats = [{ name: "LV2" as const }, { name: "VST3" as const }];

describe.skipIf(!haveServices)("Tindle in Ardour 7", () => {
  test.each(formats)("$name: two instances on a drum track see 96 BPM, capture the take, and the saved project brings the session back byte for byte", async ({ name }) => {
    const plugin = newTindle[name];
    run = new HostRun();
    const r = run;
    const ardour = new ArdourLua(r, ardourEnvironment(r));
    const sessionDir = join(r.home, "project");

    // Ardour's own dummy audio engine: its JACK client intermittently garbles its requests to
    // jackd 1.9.21 ("CheckSize error", "Unknown request 0" in the server's log) and stops
    // processing, so this host runs on its own clock, like a DAW on a sound card.
    await ardour.run(["ARDOUR.config():set_hide_dummy_backend(false)", 'AudioEngine:set_backend("None (Dummy)", "", "")', 'AudioEngine:set_device_name("Sine Wave")', "assert(AudioEngine:start(false) == 0)"]);
    await ardour.run([
      `assert(create_session("${sessionDir}", "drums", 44100))`,
      "local tm = Temporal.TempoMap.fetch_writable(); tm:set_tempo(Temporal.Tempo(96, 96, 4), Temporal.timepos_t(0)); Temporal.TempoMap.update(tm)",
      'track = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()',
      "track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)",
      `first = ${plugin}; assert(not first:isnil()); assert(track:add_processor_by_index(first, 0, nil, true) == 0)`,
      `second = ${plugin}; assert(not second:isnil()); assert(track:add_processor_by_index(second, 1, nil, true) == 0)`,
    ], 60_000);
    const loaded = await r.waitInstance(2, (i) => i.blocks > 5, "the second instance processing on Ardour's process thread");
    expect(loaded.wrapper).toBe(name);
    const emptyBlob = await r.stateBlob(2);

    await ardour.run(["Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)"]);
    for (const n of [1, 2]) await r.waitInstance(n, (i) => i.hostBpm === 96, "the session tempo 96 while rolling");

    // A drum take on the track while the transport rolls; the first instance captures it. Ardour's
    // Lua tool cannot import a file as a region, so the probe plays the take into the plug-in's
    // input in place of the track's signal, block by block as the host calls it.
    const take = retimedTake(writeDrumTake(r.home, "funk", { pattern: "funk 16ths ghosts 100", loopBars: 2, startBar: 0, loops: 2 }), 96);
    const played = readWav(readFileSync(take.path)).channels;
    const raw = join(r.home, "take.f32");
    writeFileSync(raw, Buffer.from(Float32Array.from({ length: played[0].length * 2 }, (_, i) => played[i & 1][i >> 1]).buffer));
    await r.command(1, "startCapture");
    await r.command(1, `feed ${raw}`);
    await r.waitInstance(1, (i) => !i.feeding, "the take played into the track", (take.seconds + 30) * 1000);
    await r.command(1, "stopCapture");
    const capture = join(r.home, "capture.f32");
    await r.command(1, `dumpCapture ${capture}`);
    const bytes = readFileSync(capture);
    const captured = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.length / 4).filter((_, i) => i % 2 === 0);
    const middle = played[0].subarray(played[0].length >> 1, (played[0].length >> 1) + 4096);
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
    await ardour.run(["Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)"]);
    for (const i of reopened) await r.waitInstance(i.instance, (x) => x.hostBpm === 96 && x.blocks > i.blocks, "the reopened project rolling");
    const said = await ardour.run([
      'local t = Session:route_by_name("Drums"); local p = t:nth_plugin(0); print("removing", p:isnil() and "nothing" or p:name(), AudioEngine:running()); print("removed", t:remove_processor(p, nil, true)); p = nil; t = nil; collectgarbage()',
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
