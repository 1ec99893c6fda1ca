import { describe, expect, it } from "vitest";
import { makeClip } from "../audio/clip";
import type { KitSamples, RenderableGroove } from "../audition/renderGroove";
import { UNITY_MIX, type MixLevels } from "../writers/audioExport";
import { AUDIO_EXPORT_RENDER_DELAY_MS, AudioExportRenderer, type AudioExportInputs, type RenderedAudioExport } from "./audioExportRenderer";

const clip = makeClip(44100, [new Float32Array(4410).fill(0.25)]);
const kick = makeClip(44100, [new Float32Array(100).fill(0.5)]);
const groove: RenderableGroove = { onsets: [{ time: 0, velocity: 127, band: "low", voices: ["low"], vels: {} }] };

/** A renderer on a hand-driven clock, with kit loads the test resolves one by one. */
function harness() {
  const timers: { at: number; run(): void }[] = [];
  let now = 0;
  const kitLoads: ((kit: KitSamples) => void)[] = [];
  const delivered: (RenderedAudioExport | undefined)[] = [];
  const renderer = new AudioExportRenderer({
    loadKit: () => new Promise((resolve) => kitLoads.push(resolve)),
    deliver: (rendered) => delivered.push(rendered),
    setTimer: (run, ms) => {
      const timer = { at: now + ms, run };
      timers.push(timer);
      return timer;
    },
    clearTimer: (handle) => timers.splice(timers.indexOf(handle as (typeof timers)[number]), 1),
  });
  const advance = async (ms: number) => {
    now += ms;
    for (const timer of timers.filter((t) => t.at <= now)) {
      timers.splice(timers.indexOf(timer), 1);
      timer.run();
    }
    await Promise.resolve();
  };
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { renderer, advance, kitLoads, delivered, settle };
}

const inputs = (overrides: Partial<AudioExportInputs> = {}): AudioExportInputs => ({
  mapId: "wav-both",
  clip,
  groove,
  kitVersion: 0,
  levels: UNITY_MIX,
  ...overrides,
});

describe("audio export rendering", () => {
  it("renders after the quiet spell with the loaded kit, and only once for a burst of changes", async () => {
    const h = harness();
    const levels: MixLevels[] = [0.2, 0.4, 0.6].map((loop) => ({ ...UNITY_MIX, loop }));
    for (const l of levels) {
      h.renderer.update(inputs({ levels: l }));
      await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS - 1);
    }
    expect(h.kitLoads).toHaveLength(0);
    await h.advance(1);
    expect(h.kitLoads).toHaveLength(1);
    h.kitLoads[0]({ low: kick });
    await h.settle();
    expect(h.delivered).toHaveLength(1);
    const wav = h.delivered[0]!;
    expect([wav.mapId, wav.clip, wav.groove]).toEqual(["wav-both", clip, groove]);
    // First sample: (0.25 · 0.6 + 0.9 · 0.5) · 1, as 16-bit PCM after the 44-byte header.
    const first = new DataView(wav.bytes.buffer, wav.bytes.byteOffset).getInt16(44, true);
    expect(first / 32767).toBeCloseTo(0.25 * 0.6 + 0.9 * 0.5, 3);
  });

  it("drops the old bytes at once on a change and discards a render overtaken meanwhile", async () => {
    const h = harness();
    h.renderer.update(inputs());
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    h.kitLoads[0]({});
    await h.settle();
    expect(h.delivered).toHaveLength(1);

    h.renderer.update(inputs({ kitVersion: 1 }));
    expect(h.delivered).toEqual([expect.anything(), undefined]);
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    // A newer change while the kit loads: the older render never arrives.
    h.renderer.update(inputs({ kitVersion: 2 }));
    h.kitLoads[1]({});
    await h.settle();
    expect(h.delivered).toHaveLength(2);
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    h.kitLoads[2]({});
    await h.settle();
    expect(h.delivered).toHaveLength(3);
  });

  it.each([
    ["a drum map", inputs({ mapId: "gm" })],
    ["no clip", inputs({ clip: undefined })],
  ])("renders nothing for %s", async (_, given) => {
    const h = harness();
    h.renderer.update(given);
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    await h.settle();
    expect([h.kitLoads, h.delivered]).toEqual([[], []]);
  });

  it("the loop export ignores groove and kit changes and needs no kit", async () => {
    const h = harness();
    h.renderer.update(inputs({ mapId: "wav-loop" }));
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    await h.settle();
    expect(h.delivered).toHaveLength(1);
    h.renderer.update(inputs({ mapId: "wav-loop", groove: undefined, kitVersion: 5 }));
    await h.advance(AUDIO_EXPORT_RENDER_DELAY_MS);
    await h.settle();
    expect([h.delivered.length, h.kitLoads.length]).toEqual([1, 0]);
  });
});
