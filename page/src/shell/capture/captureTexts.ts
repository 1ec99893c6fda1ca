import { roundHalfUp } from "../../analysis/round.ts";
import type { StatusRecord } from "../../bridge/messages.ts";

export const CAPTURE_IDLE_TEXT = "● Capture from track";
export const TRY_TOOLTIP = "starter loops — real Vandery grooves the extractor converts perfectly";
export const TRY_PLACEHOLDER = "starter loops…";

export function captureButtonText({ capturing, seconds }: Pick<StatusRecord, "capturing" | "seconds">): string {
  return capturing ? `■ Stop · ${(roundHalfUp(seconds * 10) / 10).toFixed(1)}s` : CAPTURE_IDLE_TEXT;
}

export const starterEntryText = (name: string, bpm: number): string => `${name} · ${bpm}`;
