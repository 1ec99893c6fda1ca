// Detect settings: Layered or Single, Classic or Adaptive, the three voice balances, "Reset", and the pin note.

import { memo } from "./memo";
import type { DetectEngine, Voice, VoiceGains } from "../analysis/types";
import { roundHalfUp } from "../analysis/round";
import { LANE_COLOURS } from "../displays/colour";
import { resetEdits, setEngine, setGain, setLayered, updateEdits } from "../groove";
import type { ExtractorStore } from "./store";
import { Slider } from "./Slider";
import { ADAPTIVE_TOOLTIP, CLASSIC_TOOLTIP, LAYERED_TOOLTIP, SINGLE_TOOLTIP, gainTooltip, pinNote } from "./texts";

const VOICES: readonly { voice: Voice; label: string; colour: string }[] = [
  { voice: "kick", label: "KICK", colour: LANE_COLOURS.low },
  { voice: "snare", label: "SNARE", colour: LANE_COLOURS.mid },
  { voice: "hat", label: "HAT", colour: LANE_COLOURS.high },
];

export interface DetectBoxProps {
  store: ExtractorStore;
  layered: boolean;
  engine: DetectEngine;
  gains: Readonly<VoiceGains>;
  pinned: number;
}

export const DetectBox = memo(function DetectBox({ store, layered, engine, gains, pinned }: DetectBoxProps) {
  const newGesture = () => store.newGesture();
  const choose = (value: boolean) => store.edit((m) => updateEdits(m, (e) => setLayered(e, value)));
  const chooseEngine = (value: DetectEngine) => store.edit((m) => updateEdits(m, (e) => setEngine(e, value)));
  return (
    <div class="detect-box" data-role="detect">
      <span class="detect-label">Detect</span>
      <div class="button-group">
        <button type="button" class={layered ? "choice current" : "choice"} title={LAYERED_TOOLTIP} data-control="layered" onClick={() => choose(true)}>
          Layered
        </button>
        <button type="button" class={layered ? "choice" : "choice current"} title={SINGLE_TOOLTIP} data-control="single" onClick={() => choose(false)}>
          Single
        </button>
      </div>
      <div class="button-group">
        <button type="button" class={engine === "classic" ? "choice current" : "choice"} title={CLASSIC_TOOLTIP} data-control="engine-classic" onClick={() => chooseEngine("classic")}>
          Classic
        </button>
        <button type="button" class={engine === "adaptive" ? "choice current" : "choice"} title={ADAPTIVE_TOOLTIP} data-control="engine-adaptive" onClick={() => chooseEngine("adaptive")}>
          Adaptive
        </button>
      </div>
      {VOICES.map(({ voice, label, colour }) => (
        <Slider
          key={voice}
          label={label}
          min={0}
          max={200}
          value={roundHalfUp(gains[voice] * 100)}
          title={gainTooltip(voice, gains[voice])}
          colour={colour}
          control={`gain-${voice}`}
          newGesture={newGesture}
          onValue={(value, gesture) => store.edit((m) => updateEdits(m, (e) => setGain(e, voice, value / 100)), gesture)}
        />
      ))}
      <button type="button" class="reset-button" data-control="reset" onClick={() => store.edit((m) => updateEdits(m, resetEdits))}>
        Reset
      </button>
      <span class="pin-note" data-role="pin-note">
        {pinNote(pinned)}
      </span>
    </div>
  );
});
