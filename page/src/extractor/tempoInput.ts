// What typing into the "Source" tempo field does: the offered range is 40 to 220 BPM; an
// empty field, 0 or text that is not a number clears the tempo (the analysis then runs at
// 120). A number outside the range is held back with a note rather than analysed at a
// tempo the grid cannot sensibly use; typing "96" passes "9" on its way.

import { OFFERED_TEMPO_MAX_BPM, OFFERED_TEMPO_MIN_BPM, typedTempo } from "../groove/tempo";

export type TempoInput = { readonly apply: true; readonly bpm: number | null } | { readonly apply: false; readonly note: string };

export const TEMPO_RANGE_NOTE = `tempo ${OFFERED_TEMPO_MIN_BPM}–${OFFERED_TEMPO_MAX_BPM} BPM — not applied`;

export function readTempoInput(text: string): TempoInput {
  const bpm = typedTempo(text);
  if (bpm === null || (bpm >= OFFERED_TEMPO_MIN_BPM && bpm <= OFFERED_TEMPO_MAX_BPM)) return { apply: true, bpm };
  return { apply: false, note: TEMPO_RANGE_NOTE };
}
