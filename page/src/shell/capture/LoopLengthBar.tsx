// The loop-length bar under the top bar: re-cuts the kept capture take to 2, 4 or 8 bars or
// the whole take.

import { loopChoiceEnabled, loopChoiceLabel, loopChoiceTooltip, loopInfoText, type CaptureTake } from "../../sources/captureTake.ts";
import { LOOP_CHOICES, type LoopChoice } from "../../sources/loadRequests.ts";

export interface LoopLengthBarProps {
  take: CaptureTake;
  choice: LoopChoice | null;
  onChoose(choice: LoopChoice): void;
}

export function LoopLengthBar({ take, choice, onChoose }: LoopLengthBarProps) {
  return (
    <div class="loop-length-bar">
      <span class="loop-length-label">✂ Loop length</span>
      <div class="loop-length-buttons">
        {LOOP_CHOICES.map((value) => (
          <button
            key={String(value)}
            type="button"
            class={value === choice ? "loop-length-button current" : "loop-length-button"}
            disabled={!loopChoiceEnabled(take, value)}
            title={loopChoiceTooltip(value)}
            onClick={() => onChoose(value)}
          >
            {loopChoiceLabel(value)}
          </button>
        ))}
      </div>
      <span class="loop-length-info">{loopInfoText(take, choice)}</span>
    </div>
  );
}
