// The five groove panels of the extraction view, in order: Transients, MIDI Out, the
// custom kit's panel when given, The Pocket, then Velocity beside Groove DNA. The
// composite owns the hover hit (shared by Transients, The Pocket and Velocity) and the
// MIDI Out selection, and removes the selection on Delete or Backspace.

import type { ComponentChildren } from "preact";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import type { DrumMap } from "../../drummaps";
import type { DerivedGroove, GrooveEditState, GrooveModel } from "../../groove";
import { midiLayout, noteRects } from "../../displays/midiOut";
import { liveSelection, removeSelection } from "../../gestures/midiOutGesture";
import { isEntryTarget } from "../keys";
import { DnaPanel } from "./DnaPanel";
import { hoverIdentity, hoverIndex } from "./hoverHit";
import { applyRemovals } from "./midiEdits";
import { MidiOutPanel } from "./MidiOutPanel";
import type { GestureToken, PlayheadSource } from "./panelTypes";
import { PocketPanel } from "./PocketPanel";
import { TransientsPanel } from "./TransientsPanel";
import { useStagedPanels } from "./useStagedPanels";
import { VelocityPanel } from "./VelocityPanel";
import "./panels.css";

export type { GestureToken, PlayheadSource };

export interface GroovePanelsProps {
  derived: DerivedGroove;
  clipDurationSec: number;
  edits: GrooveEditState;
  map: DrumMap;
  active: boolean;
  startMarkSec: number;
  playhead?: PlayheadSource;
  onChange(change: (model: GrooveModel) => GrooveModel, gesture?: GestureToken): void;
  onStartMark(timeSec: number): void;
  customKitPanel?: ComponentChildren;
}

const EMPTY_SELECTION: ReadonlySet<string> = new Set();

export function GroovePanels(props: GroovePanelsProps) {
  const { derived, clipDurationSec, edits, map, active, startMarkSec, playhead, customKitPanel } = props;
  const { muted, analysis } = derived;
  const [hoverHit, setHoverHit] = useState<string | null>(null);
  const [selection, setSelection] = useState<ReadonlySet<string>>(EMPTY_SELECTION);
  const hover = useMemo(() => hoverIndex(muted.onsets, hoverHit), [muted, hoverHit]);

  // Stable callbacks, so hovering re-renders only the three panels that show the hover hit.
  const latest = useRef(props);
  latest.current = props;
  const edit = useCallback<GroovePanelsProps["onChange"]>((change, gesture) => latest.current.onChange(change, gesture), []);
  const onStartMark = useCallback((timeSec: number) => latest.current.onStartMark(timeSec), []);
  const onHover = useCallback((index: number | null) => setHoverHit(hoverIdentity(latest.current.derived.muted.onsets, index)), []);
  // Drags from different mounts never share a token, so they never merge into one undo step.
  const tokens = useRef(Date.now());
  const nextToken = useCallback(() => ++tokens.current, []);

  const layout = useMemo(() => midiLayout(muted, map, clipDurationSec), [muted, map, clipDurationSec]);
  const shownNotes = useMemo(() => noteRects(muted, layout, selection), [muted, layout, selection]);
  const live = liveSelection(selection, shownNotes);
  useEffect(() => {
    if (live !== selection) setSelection(live);
  }, [live, selection]);

  // What Delete acts on, current from the moment a selection is made, before any re-render.
  const forDelete = useRef({ notes: shownNotes, hits: muted.onsets, selection: live });
  forDelete.current = { notes: shownNotes, hits: muted.onsets, selection: live };
  const onSelect = useCallback((keys: readonly string[]) => {
    const next = new Set(keys);
    forDelete.current = { ...forDelete.current, selection: next };
    setSelection(next);
  }, []);

  // Attached at the commit that makes the view active, like the view's own keys.
  useLayoutEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Delete" && event.key !== "Backspace") return;
      if (isEntryTarget(event.target instanceof HTMLElement ? event.target : null)) return;
      const { notes, hits } = forDelete.current;
      const selected = liveSelection(forDelete.current.selection, notes);
      if (selected.size === 0) return;
      event.preventDefault();
      const removals = removeSelection(notes, hits, selected);
      forDelete.current = { ...forDelete.current, selection: EMPTY_SELECTION };
      if (removals.length > 0) edit((model) => applyRemovals(model, removals));
      setSelection(EMPTY_SELECTION);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active, edit]);

  const shown = useStagedPanels(analysis, muted.onsets.length, 4);

  return (
    <div class="groove-panels">
      {shown > 0 && (
        <TransientsPanel
          muted={muted}
          clipDurationSec={clipDurationSec}
          overrides={edits.overrides}
          hover={hover}
          startMarkSec={startMarkSec}
          playhead={playhead}
          edit={edit}
          nextToken={nextToken}
          onHover={onHover}
          onStartMark={onStartMark}
        />
      )}
      {shown > 1 && (
        <MidiOutPanel
          muted={muted}
          analysis={analysis}
          map={map}
          layout={layout}
          notes={shownNotes}
          selection={live}
          edit={edit}
          nextToken={nextToken}
          onSelect={onSelect}
        />
      )}
      {customKitPanel}
      {shown > 2 && <PocketPanel muted={muted} analysis={analysis} hover={hover} edit={edit} nextToken={nextToken} onHover={onHover} />}
      <div class="groove-panel-pair">
        {shown > 3 && <VelocityPanel muted={muted} clipDurationSec={clipDurationSec} hover={hover} onHover={onHover} />}
        <DnaPanel dna={derived.dna} gridDiv={edits.gridDiv} muteSteps={edits.muteSteps} edit={edit} />
      </div>
    </div>
  );
}
