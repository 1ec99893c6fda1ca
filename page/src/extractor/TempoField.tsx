// The "Source" tempo field: shows the effective tempo rounded; while focused it shows what
// is typed. One focus of the field is one undo step.

import { useRef, useState } from "preact/hooks";
import { roundHalfUp } from "../analysis/round";
import type { GestureToken } from "../groove/history";
import { DEFAULT_TEMPO_BPM, OFFERED_TEMPO_MAX_BPM, OFFERED_TEMPO_MIN_BPM } from "../groove/tempo";
import { TEMPO_TOOLTIP } from "./texts";
import { readTempoInput } from "./tempoInput";

export interface TempoFieldProps {
  bpmOverride: number | null;
  newGesture(): GestureToken;
  onTempo(bpm: number | null, gesture?: GestureToken): void;
}

export function TempoField({ bpmOverride, newGesture, onTempo }: TempoFieldProps) {
  const [typed, setTyped] = useState<string | null>(null);
  const [note, setNote] = useState<string | null>(null);
  const gesture = useRef<GestureToken | undefined>(undefined);
  const shown = typed ?? String(roundHalfUp(bpmOverride ?? DEFAULT_TEMPO_BPM));
  return (
    <>
      <input
        class="tempo-field"
        type="number"
        min={OFFERED_TEMPO_MIN_BPM}
        max={OFFERED_TEMPO_MAX_BPM}
        step={1}
        value={shown}
        title={TEMPO_TOOLTIP}
        data-control="source-tempo"
        aria-label="Source tempo"
        onFocus={() => (gesture.current = newGesture())}
        onBlur={() => {
          gesture.current = undefined;
          setTyped(null);
          setNote(null);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") event.currentTarget.blur();
        }}
        onInput={(event) => {
          const field = event.currentTarget;
          // Text the number field cannot read (such as "1e") counts as not a number.
          const text = field.validity.badInput ? "not a number" : field.value;
          setTyped(field.value);
          const input = readTempoInput(text);
          setNote(input.apply ? null : input.note);
          if (input.apply) onTempo(input.bpm, gesture.current);
        }}
      />
      {note && (
        <span class="tempo-note" role="status" data-role="tempo-note">
          {note}
        </span>
      )}
    </>
  );
}
