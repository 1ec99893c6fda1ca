// Audition: the player, its pure rules and the page's platform ties.
export { AuditionPlayer, START_LEAD_SEC, type AuditionDeps, type PreviewMessage } from "./AuditionPlayer";
export type { AuditionMode, AuditionStrip } from "./mode";
export { createWebAudioContext, type AuditionContext, type MeterStrip } from "./graph";
export { pageAuditionDeps, sendPreviewThroughShim, stretchForAudition } from "./platform";
export { auditionRate, isIdentityRate, stretchCacheKey, MIN_RATE, MAX_RATE } from "./rate";
export { startPosition, playheadSec, bufferOffsetSec, wrapSec } from "./position";
export { mixNativeLoop, type StripBuffer } from "./nativeMix";
export { RESTART_RULES, restartDelayMs, type RestartCause } from "./restarts";
export * from "./tempoControl";
