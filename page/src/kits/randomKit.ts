// The random kit: one uniformly drawn sample per voice, from the catalogue, or from the
// built-in kits when the catalogue is empty. Randomness is injected. Pure.

import { BUILT_IN_KITS, builtInSample } from "./builtInKits.ts";
import { entrySample } from "./catalogue.ts";
import { VOICES, type CustomKit, type OneShotEntry } from "./types.ts";

function pickIndex(count: number, random: () => number): number {
  return Math.min(count - 1, Math.max(0, Math.floor(random() * count)));
}

export function drawRandomKit(catalogue: readonly OneShotEntry[], random: () => number): CustomKit {
  const kit: CustomKit = {};
  for (const voice of VOICES) {
    if (catalogue.length === 0) {
      kit[voice] = builtInSample(BUILT_IN_KITS[pickIndex(BUILT_IN_KITS.length, random)], voice);
      continue;
    }
    const ofVoice = catalogue.filter((entry) => entry.voice === voice);
    if (ofVoice.length > 0) kit[voice] = entrySample(ofVoice[pickIndex(ofVoice.length, random)]);
  }
  return kit;
}
