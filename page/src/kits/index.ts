// Drum kits: built-in and catalogue kits, the random kit, custom and saved kits, and the
// single-sample preview, behind one store per extraction view.
export type { CustomKit, KitDeps, KitSample, OneShotEntry, Voice } from "./types.ts";
export { VOICES } from "./types.ts";
export { KitStore } from "./KitStore.ts";
export { CATALOGUE_KITS, CATALOGUE_SLUGS, CUSTOM_KIT, DEFAULT_KIT_ID } from "./catalogueKits.ts";
export { BUILT_IN_KITS, FALLBACK_KIT, builtInSample, sessionSampleUrl, type BuiltInKit } from "./builtInKits.ts";
export { CATALOGUE_URL, entrySample, oneShotAudioUrl, parseCatalogue } from "./catalogue.ts";
export { kitCacheKey, kitUrls, type KitUrls } from "./kitUrls.ts";
export { drawRandomKit } from "./randomKit.ts";
export { BROWSER_LIMIT, browserCountLine, browserList, noMatchText, searchPlaceholder, type BrowserList } from "./voiceBrowser.ts";
export { parseCustomKit, readStoredKits, writeSavedKits, writeSelection, type StoredKits } from "./kitStorage.ts";
export { previewMarkMs } from "./preview.ts";
export { fetchRelativeBytes, pageKitDeps } from "./pageDeps.ts";
