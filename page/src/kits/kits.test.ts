import { describe, expect, it } from "vitest";
import { KIT_FILE_NAMES } from "../../../tools/media/kitFiles.ts";
import { CATALOGUE_KITS as SERVICE_KITS } from "../../../service/catalogue-config.ts";
import { BUILT_IN_KITS, FALLBACK_KIT, sessionSampleUrl } from "./builtInKits.ts";
import { CATALOGUE_KITS, DEFAULT_KIT_ID } from "./catalogueKits.ts";
import { entrySample, oneShotAudioUrl, parseCatalogue } from "./catalogue.ts";
import { kitCacheKey, kitUrls } from "./kitUrls.ts";
import { previewMarkMs } from "./preview.ts";
import { drawRandomKit } from "./randomKit.ts";
import { entry, scriptedRandom, seededRandom } from "./testing.ts";
import { VOICES } from "./types.ts";

describe("kit tables", () => {
  it("lists the six built-in kits with their labels, session first as the fallback", () => {
    expect(BUILT_IN_KITS.map((kit) => [kit.id, kit.label])).toEqual([
      ["session", "Session Kit"],
      ["dry", "Dry Kit"],
      ["jazz", "Jazz Kit"],
      ["funk", "Funk Kit"],
      ["rock", "Rock Kit"],
      ["indie", "Indie Rock Kit"],
    ]);
    expect(FALLBACK_KIT.id).toBe("session");
  });

  it("addresses every built-in one-shot by the embedded file's name", () => {
    for (const kit of BUILT_IN_KITS) expect(kit.files).toEqual(KIT_FILE_NAMES[kit.id as keyof typeof KIT_FILE_NAMES]);
    expect(VOICES.map(sessionSampleUrl)).toEqual(["kick-7QJLqPNU.wav", "snare-XLNZRdyd.wav", "hat-zrbPMS1Y.wav"]);
  });

  it("offers the service's five kit packs, the first as the default", () => {
    expect(CATALOGUE_KITS).toEqual(SERVICE_KITS);
    expect(DEFAULT_KIT_ID).toBe("backbeat-essentials");
  });
});

describe("catalogue", () => {
  it.each([
    [{ slug: "pack", voice: "kick", file: "Kick 01.wav" }, "ostrelapi/plugin/oneshots/audio/pack/kick/Kick%2001.wav"],
    [{ slug: "p", voice: "hat", file: "a/b?c#d.wav" }, "ostrelapi/plugin/oneshots/audio/p/hat/a%2Fb%3Fc%23d.wav"],
    [{ slug: "p", voice: "snare", file: "Crème.wav" }, "ostrelapi/plugin/oneshots/audio/p/snare/Cr%C3%A8me.wav"],
  ] as const)("audio URL of %o", (row, url) => {
    expect(oneShotAudioUrl(row)).toBe(url);
  });

  it("labels a catalogue pick with its pack", () => {
    expect(entrySample(entry("pack", "kick", "Kick 01 Felt", true, "Backbeat Essentials"))).toEqual({
      url: "ostrelapi/plugin/oneshots/audio/pack/kick/Kick%2001%20Felt.wav",
      label: "Kick 01 Felt — Backbeat Essentials",
      free: true,
    });
  });

  it.each<[string, unknown, number]>([
    ["not an object", "x", 0],
    ["no samples field", { loops: [] }, 0],
    ["samples not a list", { samples: {} }, 0],
    ["unknown voice and missing file dropped", { samples: [{ slug: "a", voice: "tom", file: "f" }, { slug: "a", voice: "kick" }, null] }, 0],
    ["a usable row", { samples: [{ slug: "a", voice: "kick", file: "f.wav", label: "L", pack: "P", free: true }] }, 1],
  ])("parses hostile answers: %s", (_name, body, count) => {
    expect(parseCatalogue(body)).toHaveLength(count);
  });

  it("reads a free flag only when it is true", () => {
    const [row] = parseCatalogue({ samples: [{ slug: "a", voice: "hat", file: "f.wav", free: "yes" }] });
    expect(row).toEqual({ slug: "a", voice: "hat", file: "f.wav", label: "f.wav", pack: "a", free: false });
  });
});

describe("kit URLs", () => {
  const catalogue = [
    entry("rock", "kick", "K1", false),
    entry("rock", "kick", "K2", true),
    entry("rock", "kick", "K3", true),
    entry("rock", "snare", "S1", true),
    entry("rock", "hat", "H1", false), // no free hat in this pack
    entry("jazz", "hat", "H2", true),
  ];
  const url = (slug: string, voice: string, label: string) => `ostrelapi/plugin/oneshots/audio/${slug}/${voice}/${label}.wav`;

  it.each([
    ["a pack: first free entry per voice, session hat when no hat is free", "rock", {}, {
      kick: url("rock", "kick", "K2"),
      snare: url("rock", "snare", "S1"),
      hat: "hat-zrbPMS1Y.wav",
    }],
    ["an unknown pack: the session kit", "gone", {}, { kick: "kick-7QJLqPNU.wav", snare: "snare-XLNZRdyd.wav", hat: "hat-zrbPMS1Y.wav" }],
    ["custom: its picks, session for the rest", "custom", { snare: { url: "snare-C0SXY7le.wav", label: "Rock Kit snare", free: true } }, {
      kick: "kick-7QJLqPNU.wav",
      snare: "snare-C0SXY7le.wav",
      hat: "hat-zrbPMS1Y.wav",
    }],
  ])("%s", (_name, kitId, customKit, expected) => {
    expect(kitUrls(kitId, catalogue, customKit)).toEqual(expected);
  });

  it("keys catalogue kits by id and the custom kit by its three URLs", () => {
    const urls = { kick: "k.wav", snare: "s.wav", hat: "h.wav" };
    expect(kitCacheKey("rock", urls)).toBe("rock");
    expect(kitCacheKey("custom", urls)).toBe("custom:k.wav|s.wav|h.wav");
  });
});

describe("random kit", () => {
  it("draws from the built-in kits per voice when the catalogue is empty", () => {
    // 0.7 → rock (index 4), 0.2 → dry (1), 0.99 → indie (5)
    expect(drawRandomKit([], scriptedRandom([0.7, 0.2, 0.99]))).toEqual({
      kick: { url: "kick-qQ4TE5CK.wav", label: "Rock Kit kick", free: true },
      snare: { url: "snare-n78LVvYp.wav", label: "Dry Kit snare", free: true },
      hat: { url: "hat-B6UVBJS7.wav", label: "Indie Rock Kit hat", free: true },
    });
  });

  it("draws one entry per voice from the catalogue; a voice without entries stays empty", () => {
    const catalogue = [
      entry("a", "kick", "K1", false, "Pack A"),
      entry("b", "kick", "K2", true, "Pack B"),
      entry("a", "snare", "S1", false, "Pack A"),
    ];
    const kit = drawRandomKit(catalogue, scriptedRandom([0.5, 0.999999]));
    expect(kit).toEqual({ kick: entrySample(catalogue[1]), snare: entrySample(catalogue[2]) });
    expect(kit.kick?.label).toBe("K2 — Pack B");
  });

  it("reaches every entry, uniformly, with a seeded generator", () => {
    const catalogue = [0, 1, 2, 3].map((i) => entry("a", "hat", `H${i}`, false));
    const random = seededRandom(42);
    const counts = new Map<string, number>();
    for (let i = 0; i < 4000; i++) {
      const label = drawRandomKit(catalogue, random).hat!.label;
      counts.set(label, (counts.get(label) ?? 0) + 1);
    }
    expect(counts.size).toBe(4);
    for (const count of counts.values()) expect(count).toBeGreaterThan(850);
  });
});

describe("preview mark", () => {
  it.each([
    [0.5, 560],
    [1.8, 1860],
    [3.94, 4000],
    [12, 4000],
  ])("a %s s sample keeps its mark %s ms", (durationSec, ms) => {
    expect(previewMarkMs(durationSec)).toBeCloseTo(ms, 6);
  });
});
