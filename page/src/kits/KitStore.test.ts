import { afterEach, describe, expect, it, vi } from "vitest";
import { wavBase64ToClip } from "../audio/wav.ts";
import { KitStore } from "./KitStore.ts";
import { entry, fakeService, scriptedRandom } from "./testing.ts";
import type { KitSamples } from "../audition/renderGroove.ts";
import type { OneShotEntry } from "./types.ts";

const KIT = "ostrel.tindle.kit";
const CUSTOM = "ostrel.tindle.customkit";
const SAVED = "ostrel.tindle.customkits";
const audio = (e: OneShotEntry) => `ostrelapi/plugin/oneshots/audio/${e.slug}/${e.voice}/${encodeURIComponent(e.file)}`;

const CATALOGUE = [
  entry("stadium-rock-stomps", "kick", "Kick 01", true),
  entry("stadium-rock-stomps", "snare", "Snare 01", true),
  entry("stadium-rock-stomps", "hat", "Hat 01", false),
  entry("backbeat-essentials", "kick", "Kick 01", true),
  entry("backbeat-essentials", "snare", "Snare 01", true),
  entry("backbeat-essentials", "hat", "Hat 01", true),
];

function lanes(service: ReturnType<typeof fakeService>, kit: KitSamples) {
  return { low: kit.low && service.decodedFrom(kit.low), mid: kit.mid && service.decodedFrom(kit.mid), high: kit.high && service.decodedFrom(kit.high) };
}

describe("stored kits at start-up", () => {
  it.each<[string, Record<string, string>, string]>([
    ["nothing stored: the first catalogue kit", {}, "backbeat-essentials"],
    ["a catalogue slug", { [KIT]: "ghost-note-grooves" }, "ghost-note-grooves"],
    ["custom", { [KIT]: "custom" }, "custom"],
    ["a built-in kit id is not selectable", { [KIT]: "rock" }, "backbeat-essentials"],
    ["an unknown id", { [KIT]: "gone" }, "backbeat-essentials"],
  ])("selected kit: %s", (_name, storage, selected) => {
    const kits = new KitStore(fakeService({ storage }).deps);
    expect(kits.selected).toBe(selected);
    expect(kits.previous).toBe("backbeat-essentials");
  });

  it.each<[string, string, object]>([
    ["corrupt JSON", "{kick:", {}],
    ["not an object", "[1,2]", {}],
    ["samples without a URL are dropped", JSON.stringify({ kick: { label: "x" }, snare: "s.wav", hat: { url: "h.wav", label: "H", free: true } }), {
      hat: { url: "h.wav", label: "H", free: true },
    }],
  ])("custom kit: %s", (_name, stored, expected) => {
    expect(new KitStore(fakeService({ storage: { [CUSTOM]: stored } }).deps).customKit).toEqual(expected);
  });

  it("reads saved kits with trimmed, non-empty names and usable kits", () => {
    const stored = JSON.stringify({ "  Tight ": { kick: { url: "k.wav", label: "K", free: false } }, "   ": {}, Broken: 3, __proto__: {} });
    const kits = new KitStore(fakeService({ storage: { [SAVED]: stored } }).deps);
    expect(kits.savedKits).toEqual({ Tight: { kick: { url: "k.wav", label: "K", free: false } } });
    expect(new KitStore(fakeService({ storage: { [SAVED]: "nope" } }).deps).savedKits).toEqual({});
  });
});

describe("switching kits", () => {
  it("A/B right after start-up with another kit restored goes to the first catalogue kit and back", () => {
    const service = fakeService({ storage: { [KIT]: "ghost-note-grooves" } });
    const kits = new KitStore(service.deps);
    kits.switchKit(kits.previous);
    expect([kits.selected, kits.previous]).toEqual(["backbeat-essentials", "ghost-note-grooves"]);
    expect(service.storage.data.get(KIT)).toBe("backbeat-essentials");
    kits.switchKit(kits.previous);
    expect([kits.selected, kits.previous]).toEqual(["ghost-note-grooves", "backbeat-essentials"]);
    expect(service.storage.data.get(KIT)).toBe("ghost-note-grooves");
  });

  it("selecting the selected kit keeps the previous kit", () => {
    const kits = new KitStore(fakeService({}).deps);
    kits.switchKit("brushwork-sessions");
    kits.switchKit("brushwork-sessions");
    expect([kits.selected, kits.previous]).toEqual(["brushwork-sessions", "backbeat-essentials"]);
  });

  it("stores the selected and the custom kit on every change and tells the subscribers", () => {
    const service = fakeService({});
    const kits = new KitStore(service.deps);
    const heard = vi.fn();
    const unsubscribe = kits.subscribe(heard);
    kits.setCustomVoice("snare", { url: "snare-C0SXY7le.wav", label: "Rock Kit snare", free: true });
    expect(JSON.parse(service.storage.data.get(CUSTOM)!)).toEqual({ snare: { url: "snare-C0SXY7le.wav", label: "Rock Kit snare", free: true } });
    expect(service.storage.data.get(KIT)).toBe("backbeat-essentials");
    kits.setCustomVoice("snare", undefined);
    expect(service.storage.data.get(CUSTOM)).toBe("{}");
    expect(heard).toHaveBeenCalledTimes(2);
    unsubscribe();
    kits.switchKit("custom");
    expect(heard).toHaveBeenCalledTimes(2);
  });
});

describe("loading kits", () => {
  it("plays a pack's first free samples and the session hat where the pack has no free hat", async () => {
    const service = fakeService({ catalogue: CATALOGUE });
    const kits = new KitStore(service.deps);
    const kit = await kits.loadKit("stadium-rock-stomps");
    expect(lanes(service, kit)).toEqual({ low: audio(CATALOGUE[0]), mid: audio(CATALOGUE[1]), high: "hat-zrbPMS1Y.wav" });
  });

  it("requests the catalogue once and a used kit never again", async () => {
    const service = fakeService({ catalogue: CATALOGUE });
    const kits = new KitStore(service.deps);
    const [first, second] = await Promise.all([kits.loadKit("backbeat-essentials"), kits.loadKit("backbeat-essentials")]);
    expect(second).toBe(first);
    await kits.loadCatalogue();
    expect(await kits.loadKit("backbeat-essentials")).toBe(first);
    expect(service.requests).toEqual(["ostrelapi/plugin/oneshots", ...CATALOGUE.slice(3).map(audio)]);
    expect(kits.catalogue).toHaveLength(6);
  });

  it("leaves a voice silent when it cannot be fetched, and keeps the kit", async () => {
    const service = fakeService({ catalogue: CATALOGUE, failing: [audio(CATALOGUE[4])] });
    const kits = new KitStore(service.deps);
    const kit = await kits.loadKit("backbeat-essentials");
    expect(lanes(service, kit)).toEqual({ low: audio(CATALOGUE[3]), mid: undefined, high: audio(CATALOGUE[5]) });
    const count = service.requests.length;
    expect(await kits.loadKit("backbeat-essentials")).toBe(kit);
    expect(service.requests).toHaveLength(count);
  });

  it.each<[string, string]>([
    ["no connection", "fail"],
    ["a body that is not JSON", "<html>"],
    ["JSON without samples", "{}"],
  ])("a catalogue failure (%s) counts as empty, catalogue kits play the session kit, no second request", async (_name, answer) => {
    const service = fakeService({ catalogue: answer });
    const kits = new KitStore(service.deps);
    const kit = await kits.loadKit("pocket-funk-vol-2");
    expect(lanes(service, kit)).toEqual({ low: "kick-7QJLqPNU.wav", mid: "snare-XLNZRdyd.wav", high: "hat-zrbPMS1Y.wav" });
    expect(kits.catalogue).toEqual([]);
    await kits.loadCatalogue();
    await kits.randomKit();
    expect(service.requests.filter((url) => url === "ostrelapi/plugin/oneshots")).toHaveLength(1);
  });

  it("loads the custom kit without the catalogue, cached by its picks", async () => {
    const service = fakeService({ catalogue: CATALOGUE, storage: { [KIT]: "custom" } });
    const kits = new KitStore(service.deps);
    const session = await kits.loadKit("custom");
    expect(service.requests).not.toContain("ostrelapi/plugin/oneshots");
    kits.setCustomVoice("kick", { url: "kick-qQ4TE5CK.wav", label: "Rock Kit kick", free: true });
    const rockKick = await kits.loadKit("custom");
    expect(rockKick).not.toBe(session);
    expect(lanes(service, rockKick)).toEqual({ low: "kick-qQ4TE5CK.wav", mid: "snare-XLNZRdyd.wav", high: "hat-zrbPMS1Y.wav" });
    kits.setCustomVoice("kick", undefined);
    expect(await kits.loadKit("custom")).toBe(session);
  });
});

describe("random kit", () => {
  it("from an empty catalogue: built-in samples per voice become the custom kit, selected", async () => {
    const service = fakeService({ catalogue: [], random: scriptedRandom([0.7, 0.5, 0.0]) });
    const kits = new KitStore(service.deps);
    await kits.randomKit();
    expect(kits.customKit).toEqual({
      kick: { url: "kick-qQ4TE5CK.wav", label: "Rock Kit kick", free: true },
      snare: { url: "snare-HAuwIW3Q.wav", label: "Funk Kit snare", free: true },
      hat: { url: "hat-zrbPMS1Y.wav", label: "Session Kit hat", free: true },
    });
    expect([kits.selected, kits.previous]).toEqual(["custom", "backbeat-essentials"]);
    expect(service.storage.data.get(KIT)).toBe("custom");
    expect(JSON.parse(service.storage.data.get(CUSTOM)!)).toEqual(kits.customKit);
  });

  it("from the catalogue: any entry of each voice, labelled with its pack", async () => {
    const service = fakeService({ catalogue: CATALOGUE, random: scriptedRandom([0.99, 0, 0.6]) });
    const kits = new KitStore(service.deps);
    await kits.randomKit();
    expect(kits.customKit).toEqual({
      kick: { url: audio(CATALOGUE[3]), label: "Kick 01 — BACKBEAT-ESSENTIALS", free: true },
      snare: { url: audio(CATALOGUE[1]), label: "Snare 01 — STADIUM-ROCK-STOMPS", free: true },
      hat: { url: audio(CATALOGUE[5]), label: "Hat 01 — BACKBEAT-ESSENTIALS", free: true },
    });
  });
});

describe("saved kits", () => {
  const rockKick = { url: "kick-qQ4TE5CK.wav", label: "Rock Kit kick", free: true };

  it("saves under the trimmed name, overwrites, loads and deletes, storing each change", () => {
    const service = fakeService({});
    const kits = new KitStore(service.deps);
    kits.setCustomVoice("kick", rockKick);
    kits.saveKit("   ");
    expect(service.storage.data.has(SAVED)).toBe(false);
    kits.saveKit("  Big Room ");
    expect(JSON.parse(service.storage.data.get(SAVED)!)).toEqual({ "Big Room": { kick: rockKick } });
    kits.setCustomVoice("kick", undefined);
    kits.saveKit("__proto__");
    expect(Object.keys(kits.savedKits).sort()).toEqual(["Big Room", "__proto__"]);
    kits.loadSavedKit("Big Room");
    expect(kits.customKit).toEqual({ kick: rockKick });
    expect(JSON.parse(service.storage.data.get(CUSTOM)!)).toEqual({ kick: rockKick });
    kits.saveKit("Big Room");
    kits.deleteSavedKit("Big Room");
    expect(JSON.parse(service.storage.data.get(SAVED)!)).toEqual({ ["__proto__"]: {} });
    kits.loadSavedKit("toString");
    expect(kits.customKit).toEqual({ kick: rockKick });
  });
});

describe("sample preview", () => {
  afterEach(() => void vi.useRealTimers());
  const useTimers = () => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });

  it("sends the sample as a WAV shot and marks it until its end plus 60 ms", async () => {
    useTimers();
    const service = fakeService({ durationSec: 0.5 });
    const kits = new KitStore(service.deps);
    await kits.previewSample("kick-7QJLqPNU.wav");
    expect(service.shots).toHaveLength(1);
    expect(wavBase64ToClip(service.shots[0])?.length).toBe(22050);
    expect(kits.previewing).toBe("kick-7QJLqPNU.wav");
    vi.advanceTimersByTime(559);
    expect(kits.previewing).toBe("kick-7QJLqPNU.wav");
    vi.advanceTimersByTime(1);
    expect(kits.previewing).toBeUndefined();
    await kits.previewSample("kick-7QJLqPNU.wav");
    expect(service.shots).toHaveLength(2);
    expect(service.requests).toEqual(["kick-7QJLqPNU.wav"]);
  });

  it("keeps a long sample's mark at most 4 s", async () => {
    useTimers();
    const kits = new KitStore(fakeService({ durationSec: 9 }).deps);
    await kits.previewSample("long.wav");
    vi.advanceTimersByTime(3999);
    expect(kits.previewing).toBe("long.wav");
    vi.advanceTimersByTime(1);
    expect(kits.previewing).toBeUndefined();
  });

  it("the sounding sample's button again only clears the mark; another sample takes over", async () => {
    useTimers();
    const service = fakeService({});
    const kits = new KitStore(service.deps);
    await kits.previewSample("a.wav");
    await kits.previewSample("a.wav");
    expect(kits.previewing).toBeUndefined();
    expect(service.shots).toHaveLength(1);
    await kits.previewSample("a.wav");
    await kits.previewSample("b.wav");
    expect(kits.previewing).toBe("b.wav");
    expect(service.shots).toHaveLength(3);
    vi.advanceTimersByTime(560);
    expect(kits.previewing).toBeUndefined();
  });

  it("drops a preview overtaken by a newer one, and ends a failed one silently", async () => {
    const service = fakeService({ failing: ["bad.wav"] });
    const kits = new KitStore(service.deps);
    await Promise.all([kits.previewSample("slow.wav"), kits.previewSample("fast.wav")]);
    expect(kits.previewing).toBe("fast.wav");
    expect(service.shots).toHaveLength(1);
    await kits.previewSample("bad.wav");
    expect(kits.previewing).toBeUndefined();
    expect(service.shots).toHaveLength(1);
  });
});
