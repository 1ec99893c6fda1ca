// The audition tempo control's rules: what it shows and which tempo each gesture sets. Every
// value it sets is held to half and twice the loop tempo and rounded to 0.1 BPM, except "Host",
// which takes the host's tempo as it is (the rate still stops at 0.5-2). Pure.

import { clamp, roundHalfUp } from "../../analysis/round";

export const DRAG_BPM_PER_PX = 0.25;
export const STEP_BPM = 1;
export const SHIFT_STEP_BPM = 5;
/** "Host" lights while the audition tempo is this close to the host's. */
export const HOST_MATCH_BPM = 0.05;

export function roundTenth(bpm: number): number {
  return roundHalfUp(bpm * 10) / 10;
}

/** The tempo the control stands at: the audition tempo, or the loop's own. */
export function effectiveTempo(auditionTempo: number | null, loopTempo: number): number {
  return auditionTempo ?? loopTempo;
}

/** Field text: pending typing wins; otherwise the effective tempo rounded to 0.1 BPM. */
export function tempoFieldText(pending: string | null, auditionTempo: number | null, loopTempo: number): string {
  return pending ?? String(roundTenth(effectiveTempo(auditionTempo, loopTempo)));
}

/** Held to half and twice the loop tempo (unbounded without one), rounded to 0.1 BPM. */
export function settleTempo(bpm: number, loopTempo: number): number {
  const held = loopTempo > 0 ? clamp(bpm, loopTempo / 2, loopTempo * 2) : bpm;
  return roundTenth(held);
}

/** Dragging the "Tempo" label: 0.25 BPM per pixel to the right from the tempo at the press. */
export function dragTempo(startBpm: number, dxPx: number, loopTempo: number): number {
  return settleTempo(startBpm + dxPx * DRAG_BPM_PER_PX, loopTempo);
}

/** An arrow key or arrow button: ±1 BPM, ±5 with Shift. */
export function stepTempo(currentBpm: number, direction: 1 | -1, shift: boolean, loopTempo: number): number {
  return settleTempo(currentBpm + direction * (shift ? SHIFT_STEP_BPM : STEP_BPM), loopTempo);
}

/** Typing keeps only digits and ".". */
export function filterTempoText(text: string): string {
  return text.replace(/[^0-9.]/g, "");
}

/** Leaving the field: a number above 0 sets the tempo; anything else sets nothing. */
export function committedTempo(pending: string, loopTempo: number): number | null {
  const bpm = Number.parseFloat(pending);
  return Number.isFinite(bpm) && bpm > 0 ? settleTempo(bpm, loopTempo) : null;
}

/** "Host" sets the host's tempo rounded to 0.1 BPM, without the clamp. */
export function hostTempo(hostBpm: number): number {
  return roundTenth(hostBpm);
}

export function showsHost(hostBpm: number | null): hostBpm is number {
  return hostBpm !== null && hostBpm > 0;
}

export function isHostSynced(auditionTempo: number | null, hostBpm: number | null): boolean {
  return auditionTempo !== null && showsHost(hostBpm) && Math.abs(auditionTempo - hostBpm) <= HOST_MATCH_BPM;
}

export function hostTooltip(hostBpm: number): string {
  return "sync the audition to the host transport (" + hostTempo(hostBpm) + " BPM)";
}
