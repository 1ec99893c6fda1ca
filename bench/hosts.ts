// Tindle's plug-ins in real hosts, timed (figures, never a verdict): plug-in load to its first
// processed block in jalv (LV2) and in Ardour 7 (LV2 and VST3, through ardour7-lua), and editor
// open to the page's "ready" in jalv.gtk3. Uses the probed bundles of the host tests; run it
// under scripts/with-services.sh after scripts/build.sh:
//   scripts/with-services.sh npx tsx bench/hosts.ts [runs]
// Times are the monotonic clock the probe also reads (process.hrtime = CLOCK_MONOTONIC).
import { join } from "node:path";
import { ArdourLua, ardourEnvironment, newTindle } from "../tests/hosts/ardourLua.ts";
import { bundles, HostRun, lv2Uri, waitJackClientGone } from "../tests/hosts/hostSupport.ts";

const runs = Number(process.argv.find((a) => /^\d+$/.test(a)) ?? 3);
const nowMs = () => Number(process.hrtime.bigint()) / 1e6;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figures = new Map<string, number[]>();
const note = (name: string, ms: number) => figures.set(name, [...(figures.get(name) ?? []), ms]);

async function jalv(withEditor: boolean) {
  const r = new HostRun();
  try {
    waitJackClientGone("Tindle");
    const started = nowMs();
    const env = r.environment({ lv2: bundles.probed.lv2 });
    if (withEditor) r.start("jalv.gtk3", ["-x", "-n", "Tindle", lv2Uri], env);
    else r.start("jalv", ["-i", "-x", "-n", "Tindle", lv2Uri], env);
    const first = await r.waitInstance(1, (i) => i.blocks > 0, "the first block", 60_000);
    note(`jalv${withEditor ? ".gtk3" : ""}: host start to first block`, first.firstBlockMs - started);
    note(`jalv${withEditor ? ".gtk3" : ""}: plug-in created to first block`, first.firstBlockMs - first.createdMs);
    if (withEditor) {
      const page = await r.waitPage((p) => p.firstReadyMs > 0, "the page ready", 60_000);
      const opened = r.instance(1)!.editorOpenedMs;
      note("jalv.gtk3: editor open to page ready", page.firstReadyMs - opened);
    }
  } finally {
    await r.dispose();
  }
}

async function ardour(format: keyof typeof newTindle) {
  const r = new HostRun();
  try {
    const ardourLua = new ArdourLua(r, ardourEnvironment(r));
    await ardourLua.run(["ARDOUR.config():set_hide_dummy_backend(false)", 'AudioEngine:set_backend("None (Dummy)", "", "")', "assert(AudioEngine:start(false) == 0)"]);
    await ardourLua.run([
      `assert(create_session("${join(r.home, "project")}", "bench", 44100))`,
      'track = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()',
    ], 60_000);
    const asked = nowMs();
    await ardourLua.run([`p = ${newTindle[format]}; assert(track:add_processor_by_index(p, 0, nil, true) == 0)`]);
    // Ardour may run one block on its main thread while it adds the plug-in; the figure is the
    // first of its process thread's blocks as well as that.
    const first = await r.waitInstance(1, (i) => i.blocks > 1, "blocks from Ardour's process thread", 60_000);
    note(`Ardour ${format}: plug-in requested to first block`, first.firstBlockMs - asked);
    note(`Ardour ${format}: plug-in created to first block`, first.firstBlockMs - first.createdMs);
    await ardourLua.run(["p = nil; track = nil; collectgarbage()", "close_session()"], 60_000);
    ardourLua.child.stdin!.end();
    await r.exited(ardourLua.child, 30_000, "ardour7-lua");
  } finally {
    await r.dispose();
  }
}

for (let i = 0; i < runs; i++) {
  await jalv(false);
  await jalv(true);
  await ardour("LV2");
  await ardour("VST3");
}
console.log(`median of ${runs} runs (ms):`);
for (const [name, values] of figures) console.log(`  ${name.padEnd(52)} ${median(values).toFixed(1).padStart(9)}   (${values.map((v) => v.toFixed(0)).join(", ")})`);
console.log("  Ardour editor open to page ready: not measurable: ardour7-lua has no GUI, so no plug-in window");
