import { describe, expect, it } from "vitest";
import { makeClip, type AudioClip } from "../audio/clip";
import { base64ToBytes } from "../audio/base64";
import { addNoteAt, cycleVoice, initialModel, setFeelTiming, setMapId, updateEdits, type GrooveModel } from "../groove";
import { moveTrimIn } from "../groove/model";
import { testAnalysis } from "../groove/testing/analysis";
import { ExtractorStore } from "./store";

type Report = [string, ...unknown[]];

const clip = (seconds: number) => makeClip(44100, [new Float32Array(Math.round(seconds * 44100))]);
const analysisOf = (c: AudioClip, bpm: number) =>
  testAnalysis(
    [
      { time: 0.01, voices: ["low", "high"] },
      { time: 0.5, voices: ["mid"] },
      { time: 1.02, voices: ["low"] },
    ],
    { bpm, duration: c.length / c.sampleRate },
  );

function setup(storedMap?: string, extra: Partial<ConstructorParameters<typeof ExtractorStore>[1]> = {}) {
  const reports: Report[] = [];
  const stored: string[] = [];
  const decodes = new Map<string, { resolve(c: AudioClip): void; reject(e: Error): void }>();
  const store = new ExtractorStore(
    initialModel(storedMap),
    {
      analyze: (c, bpm) => analysisOf(c, bpm),
      cutLoop: (c, a, b) => makeClip(c.sampleRate, [c.channels[0].slice(Math.round(a * c.sampleRate), Math.round(b * c.sampleRate))]),
      decodeAudio: (bytes) =>
        new Promise((resolve, reject) => decodes.set(new TextDecoder().decode(bytes as Uint8Array), { resolve, reject })),
      estimateTempo: () => 100,
      storeMapId: (id) => stored.push(id),
      ...extra,
    },
    {
      uiState: (json) => reports.push(["uiState", JSON.parse(json)]),
      exportState: (filename, base64) => reports.push(["exportState", filename, base64.length > 0]),
      sourceAudio: (name, bpm, c, trimmed) => reports.push(["sourceAudio", name, bpm, c.length, ...(trimmed ? ["trimmed"] : [])]),
    },
  );
  const taken = () => reports.splice(0);
  return { store, reports, taken, stored, decodes };
}

const edit = (store: ExtractorStore, change: (m: GrooveModel) => GrooveModel, gesture?: number) => store.edit(change, gesture);
const firstHit = (store: ExtractorStore) => store.derived()!.muted.onsets[0];

describe("extractor store", () => {
  it("reports the initial state, then each load: uiState, exportState, sourceAudio", async () => {
    const { store, taken } = setup("bfd");
    store.reportInitial();
    expect(taken()).toEqual([
      ["uiState", expect.objectContaining({ mapId: "bfd", bpmOverride: null })],
      ["exportState", "", false],
    ]);
    await store.load({ name: "Demo Loop 94", data: clip(2), tempo: 94, loadId: -1 });
    expect(taken()).toEqual([
      ["uiState", expect.objectContaining({ bpmOverride: 94 })],
      ["exportState", "demo-loop-94-groove-bfd.mid", true],
      ["sourceAudio", "Demo Loop 94", 94, 88200],
    ]);
    expect(store.get().source.loadedId).toBe(-1);
  });

  it("installs a load with its background analysis, without analysing on the page; without one, on the page", async () => {
    const background = analysisOf(clip(2), 94);
    const onPage: number[] = [];
    const analyze = (c: AudioClip, bpm: number) => (onPage.push(bpm), analysisOf(c, bpm));
    const { store } = setup(undefined, { analyze, analyzeInBackground: async ({ bpm }) => (bpm === 94 ? background : undefined) });
    await store.load({ name: "a.wav", data: clip(2), tempo: 94 });
    expect([store.derived()?.analysis, onPage]).toEqual([background, []]);
    await store.load({ name: "b.wav", data: clip(2), tempo: 95 });
    expect([store.derived()?.analysis.bpm, onPage]).toEqual([95, [95]]);
  });

  it("undoes and redoes edits, each with its reports, and coalesces a drag", async () => {
    const { store, taken, stored } = setup();
    store.reportInitial();
    await store.load({ name: "loop.wav", data: clip(2), tempo: 120 });
    taken();
    edit(store, (m) => updateEdits(m, (e) => cycleVoice(e, firstHit(store))));
    const drag = store.newGesture();
    for (const pct of [90, 80, 70]) edit(store, (m) => updateEdits(m, (e) => setFeelTiming(e, pct)), drag);
    edit(store, (m) => addNoteAt(m, store.derived()!.analysis, 0.75, "high"));
    edit(store, (m) => updateEdits(m, (e) => setMapId(e, "agr")));
    expect(stored).toEqual(["agr"]);
    taken();

    const walk: unknown[] = [];
    const snapshot = () => {
      const e = store.get().edits;
      return [e.overrides[0] ?? "-", e.feelTiming, e.addedNotes.length, e.mapId];
    };
    while (store.canUndo) {
      store.undo();
      walk.push(snapshot());
    }
    expect(walk).toEqual([
      ["low", 70, 1, "gm"],
      ["low", 70, 0, "gm"],
      ["low", 100, 0, "gm"],
      ["-", 100, 0, "gm"],
    ]);
    // Every step reported both the edit state and the export it changed.
    const reports = taken();
    expect(reports.filter((r) => r[0] === "uiState")).toHaveLength(4);
    expect(reports.filter((r) => r[0] === "exportState")).toHaveLength(4);
    expect(reports[1]).toEqual(["exportState", "loop-groove.mid", true]);
    expect(stored).toEqual(["agr", "gm"]);
    store.redo();
    store.redo();
    expect(snapshot()).toEqual(["low", 70, 0, "gm"]);
  });

  it("starts a new history with every new source, and drops a superseded decode", async () => {
    const { store, taken, decodes } = setup();
    store.reportInitial();
    await store.load({ name: "first", data: clip(2), tempo: 120 });
    taken();
    edit(store, (m) => updateEdits(m, (e) => setFeelTiming(e, 50)));
    expect(store.canUndo).toBe(true);
    const slow = store.load({ name: "slow", data: new TextEncoder().encode("slow") });
    const fast = store.load({ name: "fast", data: new TextEncoder().encode("fast") });
    decodes.get("fast")!.resolve(clip(1));
    await fast;
    decodes.get("slow")!.resolve(clip(3));
    await slow;
    expect([store.get().source.sourceName, store.get().source.sourceClip?.length, store.canUndo]).toEqual(["fast", 44100, false]);
    // The tempo came from the estimate, and the report says no tempo was given.
    expect(taken().filter((r) => r[0] === "sourceAudio")).toEqual([["sourceAudio", "fast", null, 44100]]);
    expect(store.isTempoEstimated()).toBe(true);
  });

  it("keeps nothing of a failed decode but its message, and reports an empty export", async () => {
    const { store, taken, decodes } = setup();
    store.reportInitial();
    await store.load({ name: "good", data: clip(2), tempo: 120 });
    taken();
    const failing = store.load({ name: "notes.txt", data: new TextEncoder().encode("bad") });
    decodes.get("bad")!.reject(new Error("EncodingError"));
    await failing;
    expect(store.get().source.error).toBe('Couldn\'t decode "notes.txt" — is it an audio file?');
    expect(store.derived()).toBeUndefined();
    expect(taken().filter((r) => r[0] === "exportState").at(-1)).toEqual(["exportState", "", false]);
  });

  it("applies a trim with a new history and a sourceAudio report, and reopens a cancelled selection", async () => {
    const { store, taken } = setup();
    store.reportInitial();
    await store.load({ name: "take", data: clip(4), tempo: 120 });
    edit(store, (m) => updateEdits(m, (e) => setFeelTiming(e, 50)));
    store.toggleTrim();
    store.changeTrim((m) => moveTrimIn(m, 1));
    store.toggleTrim(); // closes, keeping 1…4 s
    store.toggleTrim();
    expect(store.get().source.trim).toEqual({ inSec: 1, outSec: 4 });
    taken();
    store.applyTrim();
    expect(taken().filter((r) => r[0] === "sourceAudio")).toEqual([["sourceAudio", "take", 120, 3 * 44100, "trimmed"]]);
    expect([store.get().source.trim, store.canUndo, store.get().edits.feelTiming]).toEqual([undefined, false, 50]);
  });

  it("lands a restore on the load with its id; indices beyond the hits change nothing shown", async () => {
    const { store, taken } = setup();
    store.reportInitial();
    store.restore({ id: 7, feelTiming: 80, overrides: { 1: "high", 99: "low" }, muteSteps: { 3: true } });
    await store.load({ name: "restored", data: clip(2), tempo: 120, loadId: 7 });
    const { edits } = store.get();
    expect([edits.feelTiming, edits.overrides, edits.muteSteps, store.canUndo]).toEqual([80, { 1: "high", 99: "low" }, { 3: true }, false]);
    expect(store.derived()!.muted.onsets.map((hit) => hit.band)).toEqual(["low", "high", "low"]);
    expect(taken().at(-2)).toEqual(["exportState", "restored-groove.mid", true]);
  });

  it("gives no export for an audio map until audition renders one", async () => {
    const { store } = setup("wav-loop");
    await store.load({ name: "loop", data: clip(2), tempo: 120 });
    expect(store.derived()).toBeDefined();
    expect(store.currentExport()).toBeUndefined();
    edit(store, (m) => updateEdits(m, (e) => setMapId(e, "gm")));
    expect(base64ToBytes(store.currentExport()!.base64)?.slice(0, 4)).toEqual(new TextEncoder().encode("MThd"));
  });

  it("reports rendered audio export bytes only while their map, clip and groove are current", async () => {
    const { store, taken } = setup("wav-both");
    store.reportInitial();
    await store.load({ name: "loop", data: clip(2), tempo: 120 });
    const bytes = new Uint8Array([1, 2, 3]);
    const rendered = () => ({ mapId: store.get().edits.mapId, clip: store.get().source.sourceClip!, groove: store.derived()!.exported, bytes });
    taken();
    store.setRenderedAudio(rendered());
    expect(taken()).toEqual([["exportState", "loop-loop-plus-midi.wav", true]]);
    const stale = rendered();
    // An edit of the groove makes the bytes stale at once; bytes for the old groove stay unused.
    edit(store, (m) => updateEdits(m, (e) => cycleVoice(e, firstHit(store))));
    expect(taken()).toEqual([["uiState", expect.anything()], ["exportState", "", false]]);
    store.setRenderedAudio({ ...stale });
    expect([taken(), store.currentExport()]).toEqual([[], undefined]);
    // The loop export does not depend on the groove.
    edit(store, (m) => updateEdits(m, (e) => setMapId(e, "wav-loop")));
    store.setRenderedAudio({ ...stale, mapId: "wav-loop" });
    expect(store.currentExport()).toMatchObject({ filename: "loop-loop.wav", mimeType: "audio/wav", bytes });
  });
});
