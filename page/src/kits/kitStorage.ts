// The kit choices kept in web storage: the selected kit, the custom kit and the saved kits.
// Stored values are checked here; anything unusable reads as its default.

import { isPlainObject, type JsonObject } from "../json.ts";
import {
  STORAGE_KEYS,
  readCustomKit,
  readCustomKits,
  readKitId,
  writeItem,
  writeJson,
  type KeyValueStore,
} from "../shell/storage.ts";
import { CATALOGUE_SLUGS } from "./catalogueKits.ts";
import { VOICES, type CustomKit, type KitSample } from "./types.ts";

export interface StoredKits {
  selected: string;
  customKit: CustomKit;
  savedKits: Record<string, CustomKit>;
}

function parseSample(value: unknown): KitSample | undefined {
  if (!isPlainObject(value) || typeof value.url !== "string" || value.url === "") return undefined;
  return {
    url: value.url,
    label: typeof value.label === "string" ? value.label : value.url,
    free: value.free === true,
  };
}

/** Keeps the voices whose sample has a URL; everything else in the object is dropped. */
export function parseCustomKit(value: JsonObject): CustomKit {
  const kit: CustomKit = {};
  for (const voice of VOICES) {
    const sample = parseSample(value[voice]);
    if (sample) kit[voice] = sample;
  }
  return kit;
}

export function readStoredKits(store: KeyValueStore | null): StoredKits {
  const saved = readCustomKits(store);
  return {
    selected: readKitId(store, CATALOGUE_SLUGS),
    customKit: parseCustomKit(readCustomKit(store)),
    savedKits: Object.fromEntries(Object.entries(saved).map(([name, kit]) => [name, parseCustomKit(kit)])),
  };
}

/** The selected kit and the custom kit are stored together on every change of either. */
export function writeSelection(store: KeyValueStore | null, selected: string, customKit: CustomKit): void {
  writeItem(store, STORAGE_KEYS.kit, selected);
  writeJson(store, STORAGE_KEYS.customKit, customKit);
}

export function writeSavedKits(store: KeyValueStore | null, savedKits: Record<string, CustomKit>): void {
  writeJson(store, STORAGE_KEYS.customKits, savedKits);
}
