// The MIDI Out panel: the muted groove as notes in the drum map's rows, with selection,
// lasso, moves, adds and removals. The selection belongs to the panels' composite.

import { memo } from "../memo";
import { useMemo, useRef, useState } from "preact/hooks";
import type { DrumMap } from "../../drummaps";
import type { GrooveAnalysis } from "../../grid/types";
import { addNoteAt, type GrooveModel } from "../../groove";
import type { Groove, GrooveEditState } from "../../groove/types";
import { midiBeatLines, MIDI_OUT_HEIGHT, MIDI_OUT_WIDTH, noteTooltip, rowLines, type MidiLayout, type NoteRect, type Rect } from "../../displays/midiOut";
import { MIDI_OUT_IDLE, midiOutStep, type MidiOutOp, type NoteMove } from "../../gestures/midiOutGesture";
import { applyMoves, applyRemovals } from "./midiEdits";
import { PanelBox } from "./PanelBox";
import { StepLines } from "./StepLines";
import { MIDI_OUT_TEXT, midiOutHint } from "./panelTexts";
import type { PanelEdit } from "./panelTypes";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: MIDI_OUT_WIDTH, height: MIDI_OUT_HEIGHT };

export interface MidiOutPanelProps {
  muted: Groove;
  analysis: GrooveAnalysis;
  map: DrumMap;
  layout: MidiLayout;
  notes: readonly NoteRect[];
  selection: ReadonlySet<string>;
  edit: PanelEdit;
  nextToken(): number;
  onSelect(keys: readonly string[]): void;
}

/** One drag of the selection: its undo token and the edits it started from. */
interface NoteDrag {
  readonly token: number;
  base?: GrooveEditState;
}

export const MidiOutPanel = memo(function MidiOutPanel(props: MidiOutPanelProps) {
  const { muted, map, layout, notes, selection } = props;
  const [lasso, setLasso] = useState<Rect | null>(null);
  const drag = useRef<NoteDrag | null>(null);
  const { gridPhase, stepSec, steps, gridDiv } = muted;
  const { start, length } = layout.span;
  const beatLines = useMemo(
    () => midiBeatLines({ gridPhase, stepSec, steps, gridDiv }, { start, length }),
    [gridPhase, stepSec, steps, gridDiv, start, length],
  );

  // Every move of a drag is applied to the edits as they were when it started, so a note
  // dragged across rows and back ends in its own lanes again.
  const moveNotes = (moves: readonly NoteMove[]) => {
    const current = drag.current ?? (drag.current = { token: props.nextToken() });
    props.edit((model: GrooveModel) => {
      current.base ??= model.edits;
      return { ...model, edits: applyMoves(current.base, props.analysis, moves) };
    }, current.token);
  };

  const run = (ops: MidiOutOp[]) => {
    for (const op of ops) {
      if (op.op === "select") props.onSelect(op.keys);
      else if (op.op === "lasso") setLasso(op.rect);
      else if (op.op === "moveNotes") moveNotes(op.moves);
      else if (op.op === "addNote") props.edit((model) => addNoteAt(model, props.analysis, op.timeSec, op.lane));
      else if (op.op === "removeNotes") props.edit((model) => applyRemovals(model, op.removals));
    }
  };
  const handlers = usePanelGesture(
    (state, record, ctx) => {
      if (record.kind === "down") drag.current = null;
      return midiOutStep(state, record, ctx);
    },
    MIDI_OUT_IDLE,
    SIZE,
    () => ({ hits: muted.onsets, notes, layout, selection }),
    run,
    () => setLasso(null),
  );

  return (
    <PanelBox title={MIDI_OUT_TEXT.title} hint={midiOutHint(map.hint)} tour={MIDI_OUT_TEXT.tour}>
      <svg
        class="groove-panel-svg gp-midiout"
        data-panel="midiout"
        data-rows={layout.rows.length}
        viewBox={`0 0 ${MIDI_OUT_WIDTH} ${MIDI_OUT_HEIGHT}`}
        preserveAspectRatio="none"
        {...handlers}
      >
        <g class="gp-rows">
          {rowLines(layout).map((row) => (
            <g key={row.label} data-row={row.label}>
              <line class="gp-line-hair" stroke-width={0.5} x1={0} x2={MIDI_OUT_WIDTH} y1={row.y} y2={row.y} />
              <text class="gp-row-label" x={3} y={row.labelY}>
                {row.label}
              </text>
            </g>
          ))}
        </g>
        <StepLines class="gp-beats" lines={beatLines} barClass="gp-line-bar30" strokeWidth={0.6} y1={5} y2={79} />
        <g class="gp-notes">
          {notes.map((n) => (
            <rect
              key={n.key}
              data-note={n.key}
              data-selected={n.selected ? "" : undefined}
              data-added={n.added ? "" : undefined}
              class={n.selected ? "gp-note gp-note-selected" : n.added ? "gp-note gp-note-added" : "gp-note"}
              x={n.x}
              y={n.y}
              width={n.width}
              height={n.height}
              rx={1}
              fill={n.fill}
              opacity={n.opacity}
            >
              <title>{noteTooltip(n)}</title>
            </rect>
          ))}
        </g>
        {lasso && <rect class="gp-lasso" data-lasso x={lasso.x} y={lasso.y} width={lasso.width} height={lasso.height} />}
      </svg>
    </PanelBox>
  );
});
