import { describe, expect, it } from "vitest";
import type { AudioClip } from "../../audio/clip";
import type { RenderableGroove } from "../renderGroove";
import { AuditionPlayer } from "./AuditionPlayer";
import { FakeClock, constantClip, deferred, fakeDeps, fakeStretch } from "./fakeAudition";

const LOOP_SEC = 4;
const KICK_AT_ZERO: RenderableGroove = { onsets: [{ time: 0, velocity: 127, band: "low", voices: [], vels: {} }] };

function setup(options: { clip?: AudioClip; groove?: RenderableGroove } = {}) {
  const clock = new FakeClock();
  const fake = fakeDeps(clock);
  const player = new AuditionPlayer(fake.deps);
  player.setClip(options.clip ?? constantClip(LOOP_SEC, 0.5), 100);
  player.setExportGroove(options.groove ?? KICK_AT_ZERO);
  return { clock, fake, player };
}

describe("AuditionPlayer", () => {
  it("plays a mode, sends one finished loop, and the same button stops it", async () => {
    const { fake, player } = setup();
    await player.play("loop");
    expect(player.mode).toBe("loop");
    expect(fake.lastBuffer()!.loopEndSec).toBe(LOOP_SEC);
    expect(fake.lastPlay()!.offsetSec).toBe(0);
    expect(fake.takeTypes()).toEqual(["previewBuffer", "previewPlay"]);
    const [source] = fake.context().active();
    expect(source.loop).toBe(true);
    expect(source.started).toEqual({ when: 0.03, offset: 0 });

    await player.play("loop");
    expect(player.mode).toBeNull();
    expect(fake.takeTypes()).toEqual(["previewStop"]);
    expect(fake.context().active()).toEqual([]);
  });

  it("builds the native loop again only when what it is made of changed", async () => {
    const { fake, player } = setup();
    await player.play("both");
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.98, 3); // loop and kick, limited
    player.stop();
    await player.play("both"); // same loop, groove, kit and levels: the same loop again
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.98, 3);
    player.stop();
    player.setExportGroove({ onsets: [] });
    await player.play("both");
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.5, 3); // the kick is gone
    player.stop();
    player.setLevels({ loop: 0.5, midi: 1, master: 1 });
    await player.play("both");
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.25, 3);
  });

  it("resumes the loop where it stopped, while MIDI and Both start at the start mark", async () => {
    const { clock, fake, player } = setup();
    await player.play("loop");
    clock.advance(1030);
    player.stop();
    await player.play("loop");
    expect(fake.lastPlay()!.offsetSec).toBeCloseTo(1, 9);
    player.stop();
    await player.play("groove");
    expect(fake.lastPlay()!.offsetSec).toBe(0);
    expect(player.lastMode).toBe("groove");
  });

  it("mixes the groove through the kit on the MIDI strip, and Both layers it over the loop", async () => {
    const { fake, player } = setup();
    player.setLevels({ loop: 0.5, midi: 1, master: 1 });
    await player.play("both");
    const sources = fake.context().active();
    expect(sources).toHaveLength(2);
    const [loopGain, midiGain] = fake.context().gains;
    expect(sources.map((s) => s.destination)).toEqual([loopGain, midiGain]);
    // The kick (gain 0.9 at velocity 127) on the loop's 0.25 peaks at 1.15, so the whole loop is scaled to 0.98 there.
    const mix = fake.lastBuffer()!.clip;
    expect(mix.channels[0][0]).toBeCloseTo(0.98, 3);
    expect(mix.channels[1][1000]).toBeCloseTo((0.25 * 0.98) / 1.15, 3);
  });

  it("plays the loop of Both with a silent groove when the kit fails to load", async () => {
    const { fake, player } = setup();
    fake.deps.kitImpl = () => Promise.reject(new Error("offline"));
    await player.play("both");
    expect(player.mode).toBe("both");
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.5, 3);
  });

  it("restarts at a new start mark while playing, whatever time had elapsed", async () => {
    const { clock, fake, player } = setup();
    await player.play("loop");
    clock.advance(2700);
    fake.takeTypes();
    const restarted = fake.nextSend("previewPlay");
    player.setStartMark(1.5);
    await restarted;
    expect(fake.lastPlay()!.offsetSec).toBe(1.5);
    expect(fake.takeTypes()).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
    expect(fake.context().active().map((s) => s.started!.offset)).toEqual([1.5]);
    expect([player.mode, player.startMark]).toEqual(["loop", 1.5]);
  });

  it("stops and resets to the top when a new clip arrives", async () => {
    const { clock, fake, player } = setup();
    player.setStartMark(1);
    await player.play("loop");
    clock.advance(500);
    player.setClip(constantClip(2, 0.3), 120);
    expect(fake.takeTypes()).toEqual(["previewBuffer", "previewPlay", "previewStop"]);
    expect([player.mode, player.startMark, player.playhead.get()]).toEqual([null, 0, null]);
    await player.play("loop");
    expect(fake.lastPlay()!.offsetSec).toBe(0);
    expect(fake.lastBuffer()!.loopEndSec).toBe(2);
  });

  it("hears a mix change on the loop after 250 ms, from the same position, while the page gains glide at once", async () => {
    const { clock, fake, player } = setup();
    await player.play("loop");
    clock.advance(1000);
    player.setLevels({ loop: 0.8, midi: 1, master: 0.9 });
    clock.advance(100);
    player.setLevels({ loop: 0.5, midi: 1, master: 1 });
    const [loopGain] = fake.context().gains;
    expect(loopGain.gain.targets.at(-1)).toEqual({ target: 0.5, startTime: 1.11, timeConstant: 0.02 });
    fake.takeTypes();
    clock.advance(249);
    expect(fake.takeTypes()).toEqual([]);
    const restarted = fake.nextSend("previewPlay");
    clock.advance(1);
    await restarted;
    // Stopped at 1.35 s on the audio clock, 30 ms after a start at 0.
    expect(fake.lastPlay()!.offsetSec).toBeCloseTo(1.32, 9);
    expect(fake.lastBuffer()!.clip.channels[0][0]).toBeCloseTo(0.25, 3);
    expect(fake.takeTypes()).toEqual(["previewStop", "previewBuffer", "previewPlay"]);
  });

  it.each([
    { change: "kit", mode: "loop", restarts: false },
    { change: "kit", mode: "groove", restarts: true },
    { change: "groove", mode: "loop", restarts: false },
    { change: "groove", mode: "both", restarts: true },
    { change: "equal groove", mode: "groove", restarts: false },
  ] as const)("a $change change while $mode plays restarts: $restarts (after 180 ms)", async ({ change, mode, restarts }) => {
    const { clock, fake, player } = setup();
    await player.play(mode);
    fake.takeTypes();
    if (change === "kit") player.kitChanged();
    // A groove derived again from the same inputs is a new object that sounds the same.
    else if (change === "equal groove") player.setExportGroove({ onsets: KICK_AT_ZERO.onsets.map((hit) => ({ ...hit })) });
    else player.setExportGroove({ onsets: KICK_AT_ZERO.onsets.map((hit) => ({ ...hit, velocity: hit.velocity - 1 })) });
    clock.advance(179);
    expect(fake.takeTypes()).toEqual([]);
    clock.advance(1);
    expect(fake.takeTypes()).toEqual(restarts ? ["previewStop"] : []);
  });

  it("coalesces a tempo burst into one restart 220 ms after the last change, stretching once per rate", async () => {
    const { clock, fake, player } = setup();
    await player.play("loop");
    clock.advance(100);
    player.setAuditionTempo(110);
    clock.advance(100);
    player.setAuditionTempo(120);
    fake.takeTypes();
    clock.advance(219);
    expect(fake.takeTypes()).toEqual([]);
    const restarted = fake.nextSend("previewPlay");
    clock.advance(1);
    await restarted;
    expect(fake.stretchCalls).toEqual([1.2]);
    expect(fake.lastBuffer()!.loopEndSec).toBeCloseTo(LOOP_SEC / 1.2, 3);
    // 0.39 s of source played at rate 1 (from 0.03 to 0.42), now 0.39 / 1.2 into the faster loop.
    expect(fake.lastPlay()!.offsetSec).toBeCloseTo(0.39 / 1.2, 9);
    expect(player.rate).toBe(1.2);

    player.stop();
    await player.play("groove");
    player.setAuditionTempo(100.05);
    player.setAuditionTempo(120);
    clock.advance(220);
    await fake.nextSend("previewPlay");
    expect(fake.stretchCalls).toEqual([1.2]);
  });

  it("takes a new rate at once when stopped, without restarting", async () => {
    const { clock, fake, player } = setup();
    player.setAuditionTempo(200);
    clock.advance(1000);
    expect(fake.sent).toEqual([]);
    await player.play("loop");
    expect(fake.stretchCalls).toEqual([2]);
    expect(fake.lastBuffer()!.loopEndSec).toBe(LOOP_SEC / 2);
  });

  it("never leaves two loops playing when a second request overtakes one still waiting", async () => {
    const { fake, player } = setup();
    const stretch = deferred<AudioClip>();
    fake.deps.stretchImpl = () => stretch.promise;
    player.setAuditionTempo(120);
    const first = player.play("loop");
    const second = player.play("both");
    stretch.resolve(fakeStretch(constantClip(LOOP_SEC, 0.5), 1.2));
    await Promise.all([first, second]);
    expect(fake.takeTypes()).toEqual(["previewBuffer", "previewPlay"]);
    expect(fake.context().active()).toHaveLength(2);
    expect(player.mode).toBe("both");
    expect(fake.stretchCalls).toEqual([1.2]);

    // A kit still loading for MIDI is dropped when the loop is asked for meanwhile.
    player.stop();
    const kit = deferred<Awaited<ReturnType<typeof fake.deps.loadKit>>>();
    fake.deps.kitImpl = () => kit.promise;
    const groove = player.play("groove");
    await player.play("loop");
    kit.resolve({ low: constantClip(0.01, 1, 8000, 1) });
    await groove;
    expect(player.mode).toBe("loop");
    expect(fake.context().active()).toHaveLength(1);
    expect(fake.context().active()[0].destination).toBe(fake.context().gains[0]);
  });

  it("drops a waiting request when stopped (Space) before its stretch arrives", async () => {
    const { fake, player } = setup();
    const stretch = deferred<AudioClip>();
    fake.deps.stretchImpl = () => stretch.promise;
    player.setAuditionTempo(150);
    const waiting = player.play("loop");
    player.toggleLast();
    stretch.resolve(fakeStretch(constantClip(LOOP_SEC, 0.5), 1.5));
    await waiting;
    expect(fake.sent).toEqual([]);
    expect(player.mode).toBeNull();
  });

  it("toggles the last mode with Space", async () => {
    const { fake, player } = setup();
    player.toggleLast();
    await fake.nextSend("previewPlay");
    expect(player.mode).toBe("loop");
    player.toggleLast();
    expect(player.mode).toBeNull();
  });

  it("reports the playhead per frame and meters only while running", async () => {
    const { clock, player } = setup();
    let frames = 0;
    player.playhead.subscribe(() => frames++);
    expect(player.rms("master")).toBeNull();
    await player.play("loop");
    clock.advance(1030);
    clock.runFrame();
    clock.runFrame();
    expect(frames).toBeGreaterThanOrEqual(2);
    expect(player.playhead.get()).toBeCloseTo(1 / LOOP_SEC, 9);
    expect(player.running()).toBe(true);
    expect(player.rms("master")).toBeCloseTo(0.5, 6);
    player.stop();
    expect([player.playhead.get(), player.rms("loop"), player.running()]).toEqual([null, null, false]);
  });

  it("does nothing without a clip, and closes the context on dispose", async () => {
    const clock = new FakeClock();
    const fake = fakeDeps(clock);
    const empty = new AuditionPlayer(fake.deps);
    await empty.play("loop");
    expect([fake.contexts.length, fake.sent.length]).toEqual([0, 0]);

    const { fake: other, player } = setup();
    await player.play("loop");
    player.dispose();
    expect(other.context().closed).toBe(true);
    expect(other.context().active()).toEqual([]);
    expect(other.takeTypes()).toEqual(["previewBuffer", "previewPlay", "previewStop"]);
    await player.play("loop");
    expect(other.sent).toEqual([]);
  });
});
