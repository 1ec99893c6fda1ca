// The drum-kit state of one extraction view: selection with A/B, custom and saved kits, the
// service's catalogue (loaded once), decoded kits and samples (cached), and the single-sample
// preview. Page thread; every state change notifies the subscribers.

import { clipDurationSec, type AudioClip } from "../audio/clip.ts";
import { clipToWavBase64 } from "../audio/wav.ts";
import type { KitSamples } from "../audition/renderGroove.ts";
import { CATALOGUE_URL, parseCatalogue } from "./catalogue.ts";
import { CUSTOM_KIT, DEFAULT_KIT_ID } from "./catalogueKits.ts";
import { kitCacheKey, kitUrls } from "./kitUrls.ts";
import { readStoredKits, writeSavedKits, writeSelection } from "./kitStorage.ts";
import { previewMarkMs } from "./preview.ts";
import { drawRandomKit } from "./randomKit.ts";
import type { CustomKit, KitDeps, KitSample, OneShotEntry, Voice } from "./types.ts";

export class KitStore {
  selected: string;
  /** The kit "A/B" returns to; not stored. */
  previous: string = DEFAULT_KIT_ID;
  customKit: CustomKit;
  savedKits: Record<string, CustomKit>;
  catalogue: OneShotEntry[] | undefined = undefined;
  /** URL of the sample whose preview is sounding. */
  previewing: string | undefined = undefined;

  private readonly deps: KitDeps;
  private readonly listeners = new Set<() => void>();
  private cataloguePromise: Promise<OneShotEntry[]> | undefined;
  private readonly kitCache = new Map<string, Promise<KitSamples>>();
  /** Decoded one-shots by URL; failures are not kept, so a later request tries again. */
  private readonly sampleCache = new Map<string, Promise<AudioClip>>();
  private previewTimer: ReturnType<typeof setTimeout> | undefined;
  /** Drops a preview whose load was overtaken by a newer request. */
  private previewRequest = 0;

  constructor(deps: KitDeps) {
    this.deps = deps;
    const stored = readStoredKits(deps.storage);
    this.selected = stored.selected;
    this.customKit = stored.customKit;
    this.savedKits = stored.savedKits;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }

  private storeSelection(): void {
    writeSelection(this.deps.storage, this.selected, this.customKit);
  }

  /** GET once per page life; any failure counts as an empty catalogue. */
  loadCatalogue(): Promise<OneShotEntry[]> {
    this.cataloguePromise ??= this.fetchCatalogue().then((entries) => {
      this.catalogue = entries;
      this.changed();
      return entries;
    });
    return this.cataloguePromise;
  }

  private async fetchCatalogue(): Promise<OneShotEntry[]> {
    try {
      const bytes = await this.deps.fetchBytes(CATALOGUE_URL);
      return parseCatalogue(JSON.parse(new TextDecoder().decode(bytes)));
    } catch {
      return [];
    }
  }

  /** Decoded one-shots for "low" (kick), "mid" (snare), "high" (hat); a failing voice is silent. */
  async loadKit(kitId: string): Promise<KitSamples> {
    const catalogue = kitId === CUSTOM_KIT ? [] : await this.loadCatalogue();
    const urls = kitUrls(kitId, catalogue, this.customKit);
    const key = kitCacheKey(kitId, urls);
    let kit = this.kitCache.get(key);
    if (!kit) {
      kit = Promise.all([urls.kick, urls.snare, urls.hat].map((url) => this.sample(url).catch(() => undefined))).then(
        ([low, mid, high]) => {
          const samples: KitSamples = {};
          if (low) samples.low = low;
          if (mid) samples.mid = mid;
          if (high) samples.high = high;
          return samples;
        },
      );
      this.kitCache.set(key, kit);
    }
    return kit;
  }

  private sample(url: string): Promise<AudioClip> {
    let clip = this.sampleCache.get(url);
    if (!clip) {
      clip = this.deps.fetchBytes(url).then((bytes) => this.deps.decodeAudio(bytes));
      this.sampleCache.set(url, clip);
      clip.catch(() => {
        if (this.sampleCache.get(url) === clip) this.sampleCache.delete(url);
      });
    }
    return clip;
  }

  /** Selecting another kit makes the current one the kit "A/B" returns to. */
  switchKit(kitId: string): void {
    if (kitId !== this.selected) {
      this.previous = this.selected;
      this.selected = kitId;
    }
    this.storeSelection();
    this.changed();
  }

  /** A random pick per voice becomes the custom kit, and the custom kit is selected. */
  async randomKit(): Promise<void> {
    const catalogue = await this.loadCatalogue();
    this.customKit = drawRandomKit(catalogue, this.deps.random);
    this.switchKit(CUSTOM_KIT);
  }

  setCustomVoice(voice: Voice, sample: KitSample | undefined): void {
    const kit: CustomKit = { ...this.customKit };
    if (sample) kit[voice] = { ...sample };
    else delete kit[voice];
    this.customKit = kit;
    this.storeSelection();
    this.changed();
  }

  /** Saves the custom kit under the trimmed name; an empty name saves nothing. */
  saveKit(name: string): void {
    const trimmed = name.trim();
    if (trimmed === "") return;
    this.savedKits = { ...this.savedKits, [trimmed]: { ...this.customKit } };
    writeSavedKits(this.deps.storage, this.savedKits);
    this.changed();
  }

  loadSavedKit(name: string): void {
    const kit = Object.hasOwn(this.savedKits, name) ? this.savedKits[name] : undefined;
    if (!kit) return;
    this.customKit = { ...kit };
    this.storeSelection();
    this.changed();
  }

  deleteSavedKit(name: string): void {
    if (!Object.hasOwn(this.savedKits, name)) return;
    this.savedKits = Object.fromEntries(Object.entries(this.savedKits).filter(([saved]) => saved !== name));
    writeSavedKits(this.deps.storage, this.savedKits);
    this.changed();
  }

  /**
   * Plays one sample on the plug-in's one-shot voice. Pressing the sounding sample's button
   * again only clears its mark; a sample that cannot be loaded does nothing.
   */
  async previewSample(url: string): Promise<void> {
    const again = this.previewing === url;
    const request = ++this.previewRequest;
    this.clearPreviewMark();
    if (again) return;
    let clip: AudioClip;
    try {
      clip = await this.sample(url);
    } catch {
      return;
    }
    if (request !== this.previewRequest) return;
    this.deps.sendPreviewShot(clipToWavBase64(clip));
    this.previewing = url;
    this.previewTimer = setTimeout(() => this.clearPreviewMark(), previewMarkMs(clipDurationSec(clip)));
    this.changed();
  }

  private clearPreviewMark(): void {
    clearTimeout(this.previewTimer);
    this.previewTimer = undefined;
    if (this.previewing === undefined) return;
    this.previewing = undefined;
    this.changed();
  }
}
