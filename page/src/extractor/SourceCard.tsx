// The source card: badge, title block with the "Source" tempo field, the audition slot,
// "✂ Trim", the Detect box and the "Drop a loop" picker.

import type { ComponentChildren } from "preact";
import { memo } from "./memo";
import type { DetectEngine, VoiceGains } from "../analysis/types";
import { setBpmOverride, updateEdits } from "../groove";
import type { ExtractorStore } from "./store";
import { DetectBox } from "./DetectBox";
import { TempoField } from "./TempoField";
import { TRIM_TOOLTIP, sourceBadge } from "./texts";

export interface SourceCardProps {
  store: ExtractorStore;
  sourceName: string;
  /** A clip is loaded (the raw clip exists). */
  loaded: boolean;
  hasGroove: boolean;
  trimOpen: boolean;
  bpmOverride: number | null;
  estimated: boolean;
  layered: boolean;
  engine: DetectEngine;
  gains: Readonly<VoiceGains>;
  pinned: number;
  /** The "Drop a loop" picker. */
  picker?: ComponentChildren;
  /** "▶ Play loop". */
  playLoop?: ComponentChildren;
  /** The audition group (play buttons, tempo control, kit controls) and the audition mixer. */
  audition?: ComponentChildren;
  mixer?: ComponentChildren;
}

export const SourceCard = memo(function SourceCard(props: SourceCardProps) {
  const { store, sourceName, loaded, hasGroove, trimOpen } = props;
  return (
    <section class="source-card panel">
      <span class="source-badge" data-role="badge">
        {sourceBadge(sourceName)}
      </span>
      <div class="title-block">
        <div class="title-line">
          <span class="app-title">Tindle</span>
          <span class="app-claim">Steal the feel of any beat</span>
        </div>
        <div class="source-name" data-role="source-name" title={sourceName || undefined}>
          {sourceName || "—"}
        </div>
        <div class="tempo-line">
          <span>Source</span>
          <TempoField
            bpmOverride={props.bpmOverride}
            newGesture={() => store.newGesture()}
            onTempo={(bpm, gesture) => store.edit((m) => updateEdits(m, (e) => setBpmOverride(e, bpm)), gesture)}
          />
          <span>
            BPM{props.estimated ? " (estimated)" : ""}
            {loaded ? " · local file" : ""}
          </span>
        </div>
      </div>
      {props.playLoop}
      {loaded && (
        <button
          type="button"
          class={trimOpen ? "trim-button open" : "trim-button"}
          title={TRIM_TOOLTIP}
          data-control="trim"
          aria-pressed={trimOpen}
          onClick={() => store.toggleTrim()}
        >
          ✂ Trim
        </button>
      )}
      {loaded && hasGroove && (
        <>
          <div class="audition-slot" data-slot="audition">
            {props.audition}
          </div>
          <div class="audition-slot" data-slot="mixer">
            {props.mixer}
          </div>
          <DetectBox store={store} layered={props.layered} engine={props.engine} gains={props.gains} pinned={props.pinned} />
        </>
      )}
      {props.picker}
    </section>
  );
});
