// The shell's sources: DAW captures, re-cuts, starter loops from the "Try" menu, library assets.
import { describe, expect, it } from "vitest";
import { makeClip, type AudioClip } from "../audio/clip.ts";
import type { StatusRecord } from "../bridge/messages.ts";
import type { LoopCandidate } from "../grid/types.ts";
import type { LoopTools } from "../sources/captureTake.ts";
import { DEMO_LOOPS } from "../sources/starterLoops.ts";
import { flush, harness, SERVICE_LIST, text, type HarnessOptions } from "./shellHarness.ts";
import type { ShellState } from "./model.ts";

const status = (fields: Partial<StatusRecord>): StatusRecord => ({
  capturing: false,
  seconds: 0,
  hostBpm: 0,
  captureId: 0,
  previewPlaying: false,
  previewEnded: 0,
  ...fields,
});

/** A 12 s take of a steady tone; the fake loop tools decide what is found in it. */
const TAKE = makeClip(1000, [new Float32Array(12000).fill(0.5)]);

function captureHarness(opts: { estimate?: number; loop?: LoopCandidate; decode?: (bytes: ArrayBuffer) => Promise<AudioClip> } & HarnessOptions = {}) {
  const searches: { bpm: number; barCounts?: readonly number[] }[] = [];
  const loopTools: LoopTools = {
    estimateTempo: () => opts.estimate,
    findLoop: (_clip, bpm, barCounts) => {
      searches.push({ bpm, barCounts });
      return barCounts ? undefined : opts.loop;
    },
    cutLoop: (clip, start, end) => makeClip(clip.sampleRate, [clip.channels[0].subarray(start * 1000, end * 1000)]),
  };
  const h = harness({ ...opts, loopTools, decodeAudio: opts.decode ?? (async () => TAKE) });
  const states: ShellState[] = [];
  h.model.subscribe((state) => states.push(state));
  return { ...h, searches, states };
}

const settled = async () => {
  for (let i = 0; i < 5; i++) await flush();
};

describe("a DAW capture", () => {
  const loop: LoopCandidate = { startSec: 1.5, endSec: 9.5, bars: 4, score: 0.91 };

  it("is fetched and cut once however many status pushes carry its id, at the host's tempo", async () => {
    const h = captureHarness({ estimate: 131, loop });
    await h.model.start();
    h.fetched.length = 0;
    for (let i = 0; i < 5; i++) h.native("tnFromNative", status({ captureId: 3, hostBpm: 120 }));
    expect(h.model.state.busy).toBe(true);
    await settled();
    expect(h.fetched).toEqual(["capture.wav?id=3"]);
    expect(h.searches).toEqual([{ bpm: 120, barCounts: undefined }]);
    const { loadRequest, captureTake, loopChoice, busy } = h.model.state;
    expect(loadRequest).toMatchObject({ id: 3, name: "DAW capture 3 · auto-loop 4 bars", bpm: 120 });
    expect((loadRequest!.data as AudioClip).length).toBe(8000);
    expect(captureTake).toMatchObject({ id: 3, bpm: 120, suggestion: loop, buffer: TAKE });
    expect([loopChoice, busy]).toEqual([4, false]);
  });

  it.each([
    ["the host's tempo while it plays", 96, 131, 96],
    ["the take's own tempo with the host stopped", 0, 131, 131],
    ["120 without either", 0, undefined, 120],
  ])("is cut at %s", async (_case, hostBpm, estimate, expected) => {
    const h = captureHarness({ estimate, loop });
    h.model.start();
    h.native("tnFromNative", status({ captureId: 1, hostBpm }));
    await settled();
    expect(h.searches[0].bpm).toBe(expected);
    expect(h.model.state.loadRequest).toMatchObject({ id: 1, bpm: expected });
  });

  it("without a loop in it is loaded whole under its plain name, with \"Full take\" chosen", async () => {
    const h = captureHarness();
    h.model.start();
    h.native("tnFromNative", status({ captureId: 2 }));
    await settled();
    expect(h.model.state.loadRequest).toEqual({ id: 2, name: "DAW capture 2", data: TAKE, bpm: 120 });
    expect(h.model.state.loopChoice).toBe("full");
  });

  const secondOnly = (second: () => Promise<AudioClip>) => async (bytes: ArrayBuffer) =>
    text(bytes) === "capture.wav?id=2" ? second() : TAKE;
  it.each<[string, Parameters<typeof captureHarness>[0]]>([
    ["cannot be fetched", { missing: ["capture.wav?id=2"] }],
    ["cannot be decoded", { decode: secondOnly(() => Promise.reject(new Error("not audio"))) }],
    ["is silent", { decode: secondOnly(async () => makeClip(1000, [new Float32Array(5000)])) }],
  ])("that %s changes nothing: the earlier take and its loop stay", async (_case, failing) => {
    const h = captureHarness({ loop, ...failing });
    h.model.start();
    h.native("tnFromNative", status({ captureId: 1 }));
    await settled();
    const before = h.model.state;
    expect(before.loadRequest?.id).toBe(1);
    h.states.length = 0;
    h.native("tnFromNative", status({ captureId: 2 }));
    await settled();
    expect(h.states.map((s) => s.busy)).toEqual([true, false]);
    expect(h.model.state).toEqual(before);
    expect(h.logged).toEqual(["capture failed:"]);
  });

  it("is replaced by the next capture", async () => {
    const h = captureHarness({ loop });
    h.model.start();
    h.native("tnFromNative", status({ captureId: 1 }));
    await settled();
    h.model.recut("full");
    h.native("tnFromNative", status({ captureId: 2 }));
    await settled();
    expect(h.model.state.captureTake?.id).toBe(2);
    expect(h.model.state.loopChoice).toBe(4);
    expect(h.model.state.loadRequest?.name).toBe("DAW capture 2 · auto-loop 4 bars");
  });
});

describe("re-cuts of the take", () => {
  it("load the full take as k + 0.1, fall back from the first loop's start, and keep ids per choice", async () => {
    const h = captureHarness({ loop: { startSec: 1.0, endSec: 5.0, bars: 2, score: 0.8 } });
    h.model.start();
    h.native("tnFromNative", status({ captureId: 5 }));
    await settled();
    h.model.recut("full");
    expect(h.model.state.loadRequest).toEqual({ id: 5.1, name: "DAW capture 5 (full take)", data: TAKE, bpm: 120 });
    h.model.recut(4);
    expect(h.model.state.loadRequest).toMatchObject({ id: 5.04, name: "DAW capture 5 · 4 bars" });
    expect((h.model.state.loadRequest!.data as AudioClip).length).toBe(8000);
    // 8 bars at 120 BPM are 16 s: the choice shows, nothing loads.
    const loaded = h.model.state.loadRequest;
    h.model.recut(8);
    expect(h.model.state.loopChoice).toBe(8);
    expect(h.model.state.loadRequest).toBe(loaded);
  });

  it("do nothing without a take", async () => {
    const h = captureHarness();
    await h.model.start();
    const before = h.model.state;
    h.model.recut(2);
    expect(h.model.state).toBe(before);
  });
});

describe("the capture button", () => {
  it("starts, and stops while the status says capturing", async () => {
    const h = captureHarness();
    await h.model.start();
    h.model.toggleCapture();
    h.native("tnFromNative", status({ capturing: true, seconds: 1.2 }));
    expect(h.model.state.capturing).toBe(true);
    h.model.toggleCapture();
    expect(h.emitted.slice(1)).toEqual([{ type: "startCapture" }, { type: "stopCapture" }]);
  });

  it("sends nothing and changes nothing without a backend", async () => {
    const h = captureHarness({ backend: false });
    await h.model.start();
    const before = h.model.state;
    h.model.toggleCapture();
    expect(h.emitted).toEqual([]);
    expect(h.model.state).toBe(before);
  });

  it("re-renders the page only when the capture flag or the host tempo changes, not on every push", async () => {
    const h = captureHarness();
    await h.model.start();
    const pushes: StatusRecord[] = [];
    h.model.subscribeStatus((s) => pushes.push(s));
    h.states.length = 0;
    for (let i = 1; i <= 10; i++) h.native("tnFromNative", status({ capturing: true, seconds: i / 10, peaks: [i / 10] }));
    expect(pushes).toHaveLength(10);
    expect(h.states.map((s) => s.capturing)).toEqual([true]);
  });
});

describe("starter loops from the \"Try\" menu", () => {
  it("load under new ids each time, re-apply their edits, and forget the take", async () => {
    const h = captureHarness({ service: SERVICE_LIST, loop: { startSec: 0, endSec: 8, bars: 4, score: 0.9 } });
    await h.model.start();
    h.native("tnFromNative", status({ captureId: 1 }));
    await settled();
    const funk = h.model.state.starterLoops[0];
    await h.model.chooseStarter(funk);
    expect(h.model.state).toMatchObject({ captureTake: null, loopChoice: null, busy: false });
    expect(h.model.state.loadRequest).toMatchObject({ id: -11, name: "Pocket Funk", bpm: 101 });
    expect(text(h.model.state.loadRequest!.data)).toBe("ostrelapi/plugin/starterloops/audio/pocket%20funk.wav");
    expect(h.model.state.restoreDocument).toEqual({ id: -11, sensitivity: 0.7 });
    await h.model.chooseStarter(funk);
    expect(h.model.state.loadRequest?.id).toBe(-21);
    expect(h.model.state.restoreDocument).toEqual({ id: -21, sensitivity: 0.7 });
  });

  it("that cannot be fetched leave the source and the take as they were", async () => {
    const h = captureHarness({ missing: [DEMO_LOOPS[2].url], loop: { startSec: 0, endSec: 8, bars: 4, score: 0.9 } });
    await h.model.start();
    h.native("tnFromNative", status({ captureId: 1 }));
    await settled();
    const before = h.model.state;
    await h.model.chooseStarter(DEMO_LOOPS[2]);
    expect(h.model.state).toEqual(before);
    await h.model.chooseStarter(DEMO_LOOPS[1]);
    // The failed choice was not counted.
    expect(h.model.state.loadRequest).toMatchObject({ id: -11, name: "Demo Loop 128", bpm: 128 });
  });
});

describe("library assets", () => {
  it("load on the extractor tab as 1000000 + n under their title, else their file name", async () => {
    const h = captureHarness();
    await h.model.start();
    h.model.setTab("ostrel");
    await h.model.extractAsset({ id: "a 7", title: "Late Night Brushes", bpm: 84 });
    expect(h.model.state.tab).toBe("extract");
    expect(h.fetched.at(-1)).toBe("ostrelapi/assets/a%207/preview-audio");
    expect(h.model.state.loadRequest).toMatchObject({ id: 1000001, name: "Late Night Brushes", bpm: 84 });
    await h.model.extractAsset({ id: 9, filename: "brush.wav" });
    expect(h.model.state.loadRequest).toMatchObject({ id: 1000002, name: "brush.wav", bpm: null });
  });

  it("that cannot be fetched log \"ostrel extract failed:\" and keep the source", async () => {
    const h = captureHarness({ missing: ["ostrelapi/assets/4/preview-audio"] });
    await h.model.start();
    const loaded = h.model.state.loadRequest;
    await h.model.extractAsset({ id: 4, title: "Gone" });
    expect(h.logged).toEqual(["ostrel extract failed:"]);
    expect(h.model.state).toMatchObject({ loadRequest: loaded, busy: false });
  });
});

describe("odd captures, with the page's own tempo and loop search", () => {
  const rate = 44100;
  const noise = (seconds: number) => {
    let s = 1;
    return Float32Array.from({ length: seconds * rate }, () => ((s = (s * 1664525 + 1013904223) >>> 0) / 2 ** 32) * 0.6 - 0.3);
  };
  const oneHit = (seconds: number) => {
    const out = new Float32Array(seconds * rate);
    for (let i = 0; i < 4000; i++) out[rate + i] = Math.sin(i / 5) * Math.exp(-i / 800);
    return out;
  };

  it.each([
    ["a single hit", oneHit(6)],
    ["0.3 s", noise(0.3)],
    ["a full 60 s of noise", noise(60)],
  ])("of %s ends busy with a take, a loop choice and a request that agree", async (_case, samples) => {
    const clip = makeClip(rate, [samples]);
    const h = harness({ decodeAudio: async () => clip });
    h.model.start();
    h.native("tnFromNative", status({ captureId: 1 }));
    await settled();
    const { busy, captureTake, loopChoice, loadRequest } = h.model.state;
    expect(busy).toBe(false);
    expect(captureTake?.buffer).toBe(clip);
    if (captureTake?.suggestion) {
      expect(loopChoice).toBe(captureTake.suggestion.bars);
      expect(loadRequest?.name).toBe(`DAW capture 1 · auto-loop ${captureTake.suggestion.bars} bars`);
    } else {
      expect(loopChoice).toBe("full");
      expect(loadRequest).toMatchObject({ id: 1, name: "DAW capture 1", data: clip });
    }
  }, 20_000);
});
