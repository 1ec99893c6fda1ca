// The service's one-shot catalogue: its route, the shape check of its answer and the audio
// address of each row. Pure.

import { isPlainObject } from "../json.ts";
import { VOICES, type KitSample, type OneShotEntry, type Voice } from "./types.ts";

export const CATALOGUE_URL = "ostrelapi/plugin/oneshots";
const AUDIO_PREFIX = "ostrelapi/plugin/oneshots/audio/";

export function oneShotAudioUrl(entry: Pick<OneShotEntry, "slug" | "voice" | "file">): string {
  return AUDIO_PREFIX + entry.slug + "/" + entry.voice + "/" + encodeURIComponent(entry.file);
}

/** The entry as a custom-kit pick, labelled label + " — " + pack. */
export function entrySample(entry: OneShotEntry): KitSample {
  return { url: oneShotAudioUrl(entry), label: `${entry.label} — ${entry.pack}`, free: entry.free };
}

function isVoice(value: unknown): value is Voice {
  return typeof value === "string" && (VOICES as readonly string[]).includes(value);
}

/** The `samples` list of the answer; rows without a slug, voice or file are dropped. */
export function parseCatalogue(body: unknown): OneShotEntry[] {
  if (!isPlainObject(body) || !Array.isArray(body.samples)) return [];
  const entries: OneShotEntry[] = [];
  for (const row of body.samples) {
    if (!isPlainObject(row) || typeof row.slug !== "string" || !isVoice(row.voice)) continue;
    if (typeof row.file !== "string" || row.file === "") continue;
    entries.push({
      slug: row.slug,
      voice: row.voice,
      file: row.file,
      label: typeof row.label === "string" ? row.label : row.file,
      pack: typeof row.pack === "string" ? row.pack : row.slug,
      free: row.free === true,
    });
  }
  return entries;
}
