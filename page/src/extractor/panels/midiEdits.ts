// The MIDI Out operations as changes of the groove model.

import type { GrooveAnalysis } from "../../grid/types";
import { moveNote, removeNote, removeVoices, updateEdits, type GrooveModel } from "../../groove";
import type { GrooveEditState } from "../../groove/types";
import type { NoteMove, NoteRemoval } from "../../gestures/midiOutGesture";

/** A hit moved back to where it was at the press keeps its edits as they were. */
export function applyMoves(edits: GrooveEditState, analysis: GrooveAnalysis, moves: readonly NoteMove[]): GrooveEditState {
  return moves.reduce(
    (e, m) => (m.timeSec === m.hit.time && m.lane === undefined ? e : moveNote(e, analysis, m.hit, m.timeSec, m.lane)),
    edits,
  );
}

export function applyRemovals(model: GrooveModel, removals: readonly NoteRemoval[]): GrooveModel {
  return updateEdits(model, (edits) =>
    removals.reduce((e, r) => (r.lanes === "all" ? removeNote(e, r.hit) : removeVoices(e, r.hit, r.lanes)), edits),
  );
}
