// The trim panel: header with the selection's length, the overview with its handles, the
// bar buttons, "Full", "Cancel" and "Apply trim". The selection lives in the groove model.

import { useMemo } from "preact/hooks";
import type { AudioClip } from "../../audio/clip";
import { trimLengthText } from "../../displays/trimOverview";
import {
  closeTrim,
  initialModel,
  isTrimBarsOffered,
  moveTrimIn,
  moveTrimOut,
  selectTrimBars,
  selectTrimFull,
  type GrooveModel,
  type TrimSelection,
} from "../../groove/model";
import { TrimOverview } from "./TrimOverview";
import "./trim.css";

export interface TrimPanelProps {
  /** The raw (untrimmed) clip. */
  rawClip: AudioClip;
  /** model.source.trim; the panel only shows while it is set. */
  trim: TrimSelection;
  /** Effective tempo (bpmOverride ?? 120). */
  tempoBpm: number;
  onModel(change: (model: GrooveModel) => GrooveModel): void;
  /** The view runs applyTrim with cutLoop and reports the source audio. */
  onApply(): void;
}

const BAR_COUNTS = [1, 2, 4, 8] as const;

/** Just enough of a groove model to ask the model's own rule which bar buttons fit. */
function selectionModel(rawClip: AudioClip, trim: TrimSelection): GrooveModel {
  const start = initialModel();
  return { ...start, source: { ...start.source, rawClip, trim } };
}

export function TrimPanel({ rawClip, trim, tempoBpm, onModel, onApply }: TrimPanelProps) {
  const model = useMemo(() => selectionModel(rawClip, trim), [rawClip, trim]);
  return (
    <section class="trim-panel" data-trim-panel>
      <header class="trim-header">
        <span class="trim-title">Trim</span>
        <span class="trim-hint">drag a handle to set in/out · bar buttons cut an exact length from the in point</span>
        <span class="trim-length" data-trim-length>
          {trimLengthText(trim, tempoBpm)}
        </span>
      </header>
      <TrimOverview
        rawClip={rawClip}
        trim={trim}
        onHandleMove={({ handle, timeSec }) =>
          onModel((m) => (handle === "in" ? moveTrimIn(m, timeSec) : moveTrimOut(m, timeSec)))
        }
      />
      <div class="trim-controls">
        <span class="trim-from">From the in point:</span>
        {BAR_COUNTS.map((bars) => (
          <button
            key={bars}
            type="button"
            class="trim-action"
            data-trim-bars={bars}
            disabled={!isTrimBarsOffered(model, bars, tempoBpm)}
            onClick={() => onModel((m) => selectTrimBars(m, bars, tempoBpm))}
          >
            {bars === 1 ? "1 bar" : `${bars} bars`}
          </button>
        ))}
        <button type="button" class="trim-action" data-trim-full onClick={() => onModel(selectTrimFull)}>
          Full
        </button>
        <span class="trim-spacer" />
        <button type="button" class="trim-action" data-trim-cancel onClick={() => onModel(closeTrim)}>
          Cancel
        </button>
        <button type="button" class="trim-action trim-apply" data-trim-apply onClick={() => onApply()}>
          Apply trim
        </button>
      </div>
    </section>
  );
}
