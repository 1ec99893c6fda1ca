import { describe, expect, it } from "vitest";
import { CURATED_FIRST_SLUGS, CURATED_LAST_SLUGS, PRODUCT_SERIES_WORDS } from "../../../service/catalogue-config.ts";
import { stripWidth, waveformStripBars } from "../displays/waveformStrip.ts";
import {
  assetName,
  curatedKey,
  isListedPack,
  libraryPacks,
  parsePackDetail,
  parseReleaseList,
  sizedArtworkUrl,
  tempoText,
  type Release,
} from "./catalogue.ts";
import { LIBRARY_STRIP } from "./LibraryStrip.tsx";
import { previewStreamUrl } from "./stream.ts";

const pack = (slug: string, title = slug, genre = "Loops and Samples"): Release => ({ id: slug, slug, title, genre });

describe("the pack list", () => {
  it.each([
    ["Funk Grooves MIDI Pack", false],
    ["midi", false],
    ["Drums (Midi)", false],
    ["Midilands Breaks", true],
    ["Amidi Grooves", true],
    ["Locked Grooves: Stems", false],
    ["Unlocked", false],
    ["Multitrack Sessions Vol. 1", false],
    ["MASCHINE Expansion", false],
    ["Ableton Pack: Live Drums", false],
    ["Ableton Live Drums", true],
    ["Pro Tools Session: Big Room", false],
    ["The Vandery Sample Library", false],
    ["Sample Libraries", true],
    [`${PRODUCT_SERIES_WORDS[0].toUpperCase()}: Jazz Trio`, false],
    [`My${PRODUCT_SERIES_WORDS[1]}Rock`, false],
    ["Pocket Funk", true],
    ["", true],
  ])("title %j listed: %s", (title, listed) => {
    expect(isListedPack(pack("p", title))).toBe(listed);
  });

  it("keeps only the loops genre, exactly", () => {
    expect(["Loops and Samples", "Loops & Samples", "loops and samples", "Virtual Instruments", undefined].map((genre) => isListedPack({ id: 1, title: "Fine", genre }))).toEqual([
      true, false, false, false, false,
    ]);
    expect(isListedPack({ id: 1, genre: "Loops and Samples" })).toBe(true);
  });

  it("orders curated packs first and last, the rest as the service gave them", () => {
    const [f0, f1, f2, f3, f4] = CURATED_FIRST_SLUGS;
    const [l0, l1] = CURATED_LAST_SLUGS;
    const service = [pack(l1), pack("x"), pack(f4), pack("y"), pack(l0), pack(f0), pack("midi-x", "Beats MIDI"), pack(f2), pack("z"), pack(f1), pack(f3)];
    expect(libraryPacks(service).map((p) => p.slug)).toEqual([f0, f1, f2, f3, f4, "x", "y", "z", l0, l1]);
    expect([curatedKey(f0), curatedKey(f4), curatedKey("other"), curatedKey(undefined), curatedKey(l0), curatedKey(l1)]).toEqual([0, 4, 5, 5, 100000, 100001]);
  });
});

describe("the release list answer", () => {
  const releases = [{ id: 7, slug: "a", title: "A", artist: "Ann", genre: "Loops and Samples", artworkUrlSm: "u" }];

  it("is a bare list or an object holding it; a missing list is empty", () => {
    expect(parseReleaseList(releases)).toEqual(releases);
    expect(parseReleaseList({ releases })).toEqual(releases);
    expect(parseReleaseList({})).toEqual([]);
    expect(parseReleaseList({ releases: null })).toEqual([]);
  });

  it.each([[null], ["<html>"], [42], [{ releases: "many" }], [{ releases: {} }]])("fails on %j", (json) => {
    expect(() => parseReleaseList(json)).toThrow();
  });

  it("skips entries that are not releases and fields of the wrong kind", () => {
    expect(parseReleaseList([null, 3, { title: "no id" }, { id: 4, title: 9, slug: "s" }])).toEqual([
      { id: 4, slug: "s", title: undefined, artist: undefined, genre: undefined, artworkUrlSm: undefined },
    ]);
  });
});

describe("the pack detail answer", () => {
  it("lists the audio assets with what each has", () => {
    const assets = parsePackDetail({
      id: 1,
      assets: [
        { id: 10, type: "midi", title: "Groove (MIDI)" },
        { id: 11, type: "audio", title: "Greasy 96", filename: "g.wav", bpm: 96, waveform: { peaks: [0.5, 1], tone: [0.1, 0.9] } },
        { id: "12", type: "audio", filename: "bare.wav" },
        { id: 13, type: "audio", title: "", filename: "f.wav", bpm: 0, waveform: { peaks: [] } },
        { id: 14, type: "audio", title: "No tone", waveform: { peaks: [0.2], tone: "x" } },
        { type: "audio", title: "no id" },
      ],
    });
    expect(assets).toEqual([
      { id: 11, title: "Greasy 96", filename: "g.wav", bpm: 96, waveform: { peaks: [0.5, 1], tone: [0.1, 0.9] } },
      { id: "12", title: undefined, filename: "bare.wav" },
      { id: 13, title: "", filename: "f.wav" },
      { id: 14, title: "No tone", filename: undefined, waveform: { peaks: [0.2], tone: undefined } },
    ]);
    expect(assets.map(assetName)).toEqual(["Greasy 96", "bare.wav", "f.wav", "No tone"]);
    expect(assets.map(tempoText)).toEqual(["96 BPM", undefined, undefined, undefined]);
  });

  it.each([[null], [[]], ["text"], [{ id: 1 }], [{ assets: { 0: {} } }]])("fails without an asset list: %j", (json) => {
    expect(() => parsePackDetail(json)).toThrow();
  });
});

describe("artwork sizing", () => {
  it.each([
    ["https://x/a.jpg?width=160&fit=crop", 160, 1, "https://x/a.jpg?width=160&fit=crop"],
    ["https://x/a.jpg?width=160&fit=crop", 160, 2, "https://x/a.jpg?width=320&fit=crop"],
    ["https://x/a.jpg?width=160&fit=crop", 56, 1.25, "https://x/a.jpg?width=112&fit=crop"],
    ["https://x/a.jpg?width=160", 160, 4, "https://x/a.jpg?width=480"],
    ["https://x/a.jpg?fit=crop&width=9&width=7", 56, undefined, "https://x/a.jpg?fit=crop&width=56&width=7"],
    ["https://x/a.jpg?width=160", 56, 0, "https://x/a.jpg?width=56"],
    ["https://x/a.jpg?maxwidth=160", 56, 2, "https://x/a.jpg?maxwidth=160"],
    ["https://x/width=160/a.jpg", 56, 2, "https://x/width=160/a.jpg"],
    ["https://x/a.jpg?width=auto", 56, 2, "https://x/a.jpg?width=auto"],
    [undefined, 56, 2, undefined],
    ["", 56, 2, undefined],
  ])("%s at %i px, ratio %s", (url, size, ratio, expected) => {
    expect(sizedArtworkUrl(url, size, ratio)).toBe(expected);
  });
});

describe("the audition stream and the row's strip", () => {
  it.each([
    ["http://127.0.0.1:47810/", 5007, "http://127.0.0.1:47810/assets/5007/preview-audio"],
    ["https://api.example/v1", "a b/c", "https://api.example/v1/assets/a%20b%2Fc/preview-audio"],
  ])("%s + %s", (base, id, url) => {
    expect(previewStreamUrl(base, id)).toBe(url);
  });

  it("reduces the service's peaks to 72 bars 22 units high", () => {
    const peaks = Array.from({ length: 144 }, (_, i) => (i === 31 ? 1 : 0.25));
    const bars = waveformStripBars({ peaks, bars: LIBRARY_STRIP.bars, height: LIBRARY_STRIP.height });
    expect(bars).toHaveLength(72);
    expect(stripWidth(LIBRARY_STRIP.bars)).toBe(216);
    expect(bars[15]).toMatchObject({ x: 45, y: 0, height: 22 });
    expect(bars[16]).toMatchObject({ height: 5.5, y: 8.25 });
  });
});
