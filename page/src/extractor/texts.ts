// The texts of the extraction view that depend on state: badge, tooltips, labels, the
// export button and the data of a browser drag. Pure, so the exact wording is tested in Node.

import type { Voice } from "../analysis/types";
import { AUDIO_EXPORT_HINT, isAudioExportId, laneMapFor } from "../drummaps/drumMaps";
import type { GrooveEditState } from "../groove/types";
import { exportTargetFor } from "../writers";

export const BUSY_TEXT = "Listening for transients…";
export const NO_AUDIO_DROP_TEXT = "Drop an audio file (wav, aiff, mp3, m4a, flac…).";

export const TEMPO_TOOLTIP =
  "the loop's own tempo — sets the analysis grid and the exported MIDI's tempo. Fix it here if detection missed. (Audition speed is the TEMPO control.)";
export const TRIM_TOOLTIP = "trim the source audio by hand — drag the handles or snap to a bar count";
export const LAYERED_TOOLTIP = "one hit can strike kick + hat together (how drummers actually play)";
export const SINGLE_TOOLTIP = "one voice per hit — the loudest band wins";
export const CLASSIC_TOOLTIP = "the standard detector";
export const ADAPTIVE_TOOLTIP = "fits kick, snare and hat to this loop's own kit: finds ghost notes, times each hit at its attack";
export const PIN_NOTE = "wrong voice? click the hit in Transients to pin it";
export const POCKET_TOOLTIP =
  "scale the pocket: 0% = quantized to the grid, 100% = as played, beyond = exaggerated feel (double-click resets)";
export const DYNAMICS_TOOLTIP =
  "scale the dynamics: 0% = flat velocities, 100% = as played, beyond = more dramatic (double-click resets)";
export const EXPORT_TOOLTIP = "Click to download — or drag straight into your DAW (Chrome)";

const CAPTURE_PREFIX = "DAW capture";

/** "DAW Capture" for a capture's exact, case-sensitive name prefix, else "Loop". */
export function sourceBadge(sourceName: string): string {
  return sourceName.startsWith(CAPTURE_PREFIX) ? "DAW Capture" : "Loop";
}

export function gainTooltip(voice: Voice, gain: number): string {
  return `${voice} balance ×${gain.toFixed(2)} — higher hears more ${voice}s`;
}

export function pinNote(pinned: number): string {
  return pinned > 0 ? `${PIN_NOTE} · ${pinned} pinned` : PIN_NOTE;
}

export function exportMapTooltip(mapId: string): string {
  return isAudioExportId(mapId) ? AUDIO_EXPORT_HINT : laneMapFor(mapId).hint;
}

export function exportButtonText(mapId: string): string {
  return `⠿ ↓ Export .${exportTargetFor(mapId).extension}`;
}

/** Chrome's DownloadURL drag data: MIME type, file name and a data URL of the bytes. */
export function downloadUrlData(mimeType: string, filename: string, base64: string): string {
  return `${mimeType}:${filename}:data:${mimeType};base64,${base64}`;
}

/** Pinned hits: lane overrides that still name a hit of the analysis. */
export function pinnedCount(edits: GrooveEditState, hitCount: number): number {
  return Object.keys(edits.overrides).filter((key) => Number(key) < hitCount).length;
}
