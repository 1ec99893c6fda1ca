// Where an audition starts and where its playhead is, in source time (seconds of the
// unstretched clip). Pure.

import type { AuditionMode } from "./mode";

/** Seconds wrapped into [0, duration); 0 for an empty clip. */
export function wrapSec(sec: number, durationSec: number): number {
  if (!(durationSec > 0)) return 0;
  const wrapped = sec % durationSec;
  return wrapped < 0 ? wrapped + durationSec : wrapped;
}

/** "Play loop" and restarts continue from the anchor; MIDI and Both start at the start mark. */
export function startPosition(mode: AuditionMode, restart: boolean, anchorSec: number, startMarkSec: number): number {
  return mode === "loop" || restart ? anchorSec : startMarkSec;
}

/** Source-time position while playing: the anchor plus the elapsed audio-clock time at the rate. */
export function playheadSec(
  anchorSec: number,
  startTimeSec: number,
  nowSec: number,
  rate: number,
  clipDurationSec: number,
): number {
  return wrapSec(anchorSec + Math.max(0, nowSec - startTimeSec) * rate, clipDurationSec);
}

/** Where a buffer stretched to `rate` starts for source position `positionSec`. */
export function bufferOffsetSec(positionSec: number, rate: number, bufferDurationSec: number): number {
  return wrapSec(positionSec / rate, bufferDurationSec);
}
