// The mixer's levels in web storage under "ostrel.tindle.mix"; the guarded access is the shell's.

import { readMix, STORAGE_KEYS, writeJson, type KeyValueStore } from "../../shell/storage";
import type { MixLevels } from "../../writers/audioExport";

/** The stored levels when all three are numbers within 0-1.5, else 1, 1, 1. */
export function readMixLevels(storage: KeyValueStore | null): MixLevels {
  return readMix(storage);
}

export function writeMixLevels(storage: KeyValueStore | null, levels: MixLevels): void {
  writeJson(storage, STORAGE_KEYS.mix, { loop: levels.loop, midi: levels.midi, master: levels.master });
}
