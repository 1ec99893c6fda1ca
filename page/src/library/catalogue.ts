// The library's catalogue data: parsing the service's release list and pack details, the
// pack list's filter and curated order, and artwork sizing. Pure: no DOM, no fetch.

import { CURATED_FIRST_SLUGS, CURATED_LAST_SLUGS, LIBRARY_GENRE, PRODUCT_SERIES_WORDS } from "../../../service/catalogue-config.ts";
import { isPlainObject, type JsonObject } from "../json.ts";

export type CatalogueId = string | number;

/** A loop pack as the library uses it. */
export interface Release {
  readonly id: CatalogueId;
  readonly slug?: string;
  readonly title?: string;
  readonly artist?: string;
  readonly genre?: string;
  readonly artworkUrlSm?: string;
}

export interface AssetWaveform {
  readonly peaks: readonly number[];
  readonly tone?: readonly number[];
}

/** One audio loop of a pack. */
export interface AudioAsset {
  readonly id: CatalogueId;
  readonly title?: string;
  readonly filename?: string;
  /** Present only for a positive tempo. */
  readonly bpm?: number;
  /** Present only when the service gave peaks. */
  readonly waveform?: AssetWaveform;
}

const text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const isId = (value: unknown): value is CatalogueId =>
  (typeof value === "string" && value !== "") || (typeof value === "number" && Number.isFinite(value));
const numbers = (value: unknown): number[] | undefined =>
  Array.isArray(value) && value.every((v) => typeof v === "number" && Number.isFinite(v)) ? value : undefined;

function toRelease(entry: JsonObject): Release | undefined {
  if (!isId(entry.id)) return undefined;
  return {
    id: entry.id,
    slug: text(entry.slug),
    title: text(entry.title),
    artist: text(entry.artist),
    genre: text(entry.genre),
    artworkUrlSm: text(entry.artworkUrlSm),
  };
}

/** The release list: a bare list, or an object whose `releases` is the list (absent: empty). Throws on anything else. */
export function parseReleaseList(json: unknown): Release[] {
  const list = isPlainObject(json) ? (json.releases ?? []) : json;
  if (!Array.isArray(list)) throw new Error("the release list is not a list");
  return list.filter(isPlainObject).map(toRelease).filter((r): r is Release => r !== undefined);
}

function toAudioAsset(entry: JsonObject): AudioAsset | undefined {
  if (entry.type !== "audio" || !isId(entry.id)) return undefined;
  const bpm = typeof entry.bpm === "number" && Number.isFinite(entry.bpm) && entry.bpm > 0 ? entry.bpm : undefined;
  const wave = isPlainObject(entry.waveform) ? entry.waveform : undefined;
  const peaks = numbers(wave?.peaks);
  return {
    id: entry.id,
    title: text(entry.title),
    filename: text(entry.filename),
    ...(bpm === undefined ? {} : { bpm }),
    ...(peaks && peaks.length > 0 ? { waveform: { peaks, tone: numbers(wave?.tone) } } : {}),
  };
}

/** A pack's audio assets, in the service's order. Throws when the answer has no `assets` list. */
export function parsePackDetail(json: unknown): AudioAsset[] {
  if (!isPlainObject(json) || !Array.isArray(json.assets)) throw new Error("the pack has no asset list");
  return json.assets.filter(isPlainObject).map(toAudioAsset).filter((a): a is AudioAsset => a !== undefined);
}

const escapeRegExp = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** Titles of releases that are not plain loop packs: MIDI, locked, multitrack, other products. */
export const EXCLUDED_TITLE = new RegExp(
  ["\\bmidi\\b", ...["locked", "multitrack", "maschine", "ableton pack", "pro tools session", "sample library", ...PRODUCT_SERIES_WORDS].map(escapeRegExp)].join("|"),
  "i",
);

export function isListedPack(release: Release): boolean {
  return release.genre === LIBRARY_GENRE && !EXCLUDED_TITLE.test(release.title ?? "");
}

const FIRST: readonly string[] = CURATED_FIRST_SLUGS;
const LAST: readonly string[] = CURATED_LAST_SLUGS;

/** The curated order key: the first list's position, 100000 + the last list's position, else between them. */
export function curatedKey(slug: string | undefined): number {
  const first = slug === undefined ? -1 : FIRST.indexOf(slug);
  if (first >= 0) return first;
  const last = slug === undefined ? -1 : LAST.indexOf(slug);
  return last >= 0 ? 100000 + last : FIRST.length;
}

/** The grid's packs: listed ones only, curated ones first and last, the rest in the service's order. */
export function libraryPacks(releases: readonly Release[]): Release[] {
  return releases.filter(isListedPack).sort((a, b) => curatedKey(a.slug) - curatedKey(b.slug));
}

/** Artwork sizes in CSS pixels. */
export const GRID_ARTWORK_SIZE = 160;
export const HEADER_ARTWORK_SIZE = 56;

/** The artwork URL asking for `size` CSS pixels at the device's pixel ratio (capped at 3×); URLs without a width stay as they are. */
export function sizedArtworkUrl(url: string | undefined, size: number, devicePixelRatio?: number): string | undefined {
  if (!url) return undefined;
  const ratio = devicePixelRatio && devicePixelRatio > 0 ? devicePixelRatio : 1;
  const width = Math.round(size * Math.min(3, Math.ceil(ratio)));
  return url.replace(/([?&]width=)\d+/, `$1${width}`);
}

/** What a row shows as the asset's name. */
export const assetName = (asset: AudioAsset) => asset.title || asset.filename || "";

/** The row's tempo text, when the asset has one. */
export const tempoText = (asset: AudioAsset) => (asset.bpm === undefined ? undefined : `${asset.bpm} BPM`);
