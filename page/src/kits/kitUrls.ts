// Which sample URL each voice of a kit plays, and the kit cache's key. Pure.

import { sessionSampleUrl } from "./builtInKits.ts";
import { CUSTOM_KIT } from "./catalogueKits.ts";
import { oneShotAudioUrl } from "./catalogue.ts";
import { VOICES, type CustomKit, type OneShotEntry, type Voice } from "./types.ts";

export type KitUrls = Record<Voice, string>;

/**
 * A catalogue kit plays the first free entry of its pack per voice; the custom kit its picks.
 * Whatever is missing plays the session kit's sample.
 */
export function kitUrls(kitId: string, catalogue: readonly OneShotEntry[], customKit: CustomKit): KitUrls {
  const pick = (voice: Voice): string | undefined => {
    if (kitId === CUSTOM_KIT) return customKit[voice]?.url;
    const entry = catalogue.find((e) => e.slug === kitId && e.voice === voice && e.free);
    return entry && oneShotAudioUrl(entry);
  };
  const urls = {} as KitUrls;
  for (const voice of VOICES) urls[voice] = pick(voice) ?? sessionSampleUrl(voice);
  return urls;
}

/** The custom kit is cached by its three URLs, so each set of picks is decoded once. */
export function kitCacheKey(kitId: string, urls: KitUrls): string {
  return kitId === CUSTOM_KIT ? `custom:${urls.kick}|${urls.snare}|${urls.hat}` : kitId;
}
