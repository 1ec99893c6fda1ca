// MIDI Out gestures: click and Shift/Cmd-click select notes, a drag on a selected note
// moves the selection (in time and across rows), a drag on empty space draws a lasso,
// double-click adds or removes a note, and Delete removes the selection.

import type { Lane } from "../analysis/types";
import { clamp } from "../analysis/round";
import type { GrooveHit } from "../groove/types";
import {
  laneRow,
  MIDI_OUT_WIDTH,
  noteAt,
  noteKey,
  notesInLasso,
  rowLane,
  rowUnderPointer,
  spanRect,
  timeAtPointer,
  type MidiLayout,
  type NoteRect,
  type Rect,
  type RowKey,
} from "../displays/midiOut";
import type { GestureStep, PointerRecord } from "./pointer";

const MOVE_THRESHOLD_X = 2;
const MOVE_THRESHOLD_Y = 4;
const LASSO_THRESHOLD = 3;

export interface MidiOutContext {
  readonly hits: readonly GrooveHit[];
  readonly notes: readonly NoteRect[];
  readonly layout: MidiLayout;
  readonly selection: ReadonlySet<string>;
}

interface MovingHit {
  readonly hit: GrooveHit;
  readonly timeSec: number;
  readonly row: number;
  /** The hit's selected keys at the press. */
  readonly keys: readonly string[];
}

export type MidiOutState =
  | { readonly kind: "idle" }
  /** A press that ends with the release (a note left unselected, or a modifier click). */
  | { readonly kind: "pressed" }
  | {
      readonly kind: "onNote";
      readonly pressX: number;
      readonly pressY: number;
      readonly baseRow: number;
      readonly moving: readonly MovingHit[];
      /** The selection at the press, kept while the moved notes' keys are re-derived. */
      readonly selection: readonly string[];
      readonly dragging: boolean;
      readonly lastSelection: readonly string[];
    }
  | {
      readonly kind: "lasso";
      readonly pressX: number;
      readonly pressY: number;
      readonly additive: boolean;
      readonly base: readonly string[];
      readonly drawing: boolean;
    };

export interface NoteMove {
  readonly hit: GrooveHit;
  readonly timeSec: number;
  /** The new lane, when the hit leaves its own lane's row. */
  readonly lane?: Lane;
}

/** A hit's lanes to delete; "all" deletes the whole hit. */
export interface NoteRemoval {
  readonly hit: GrooveHit;
  readonly lanes: readonly Lane[] | "all";
}

export type MidiOutOp =
  | { readonly op: "select"; readonly keys: readonly string[] }
  | { readonly op: "moveNotes"; readonly moves: readonly NoteMove[] }
  | { readonly op: "lasso"; readonly rect: Rect | null }
  | { readonly op: "addNote"; readonly timeSec: number; readonly lane: Lane }
  | { readonly op: "removeNotes"; readonly removals: readonly NoteRemoval[] };

export const MIDI_OUT_IDLE: MidiOutState = { kind: "idle" };

const sameKeys = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((k, i) => k === b[i]);

function pressNote(note: NoteRect, record: PointerRecord, ctx: MidiOutContext): GestureStep<MidiOutState, MidiOutOp> {
  const current = [...ctx.selection];
  let selection: string[];
  if (record.shift || record.meta) {
    selection = ctx.selection.has(note.key) ? current.filter((k) => k !== note.key) : [...current, note.key];
  } else {
    selection = ctx.selection.has(note.key) ? current : [note.key];
  }
  const ops: MidiOutOp[] = sameKeys(selection, current) ? [] : [{ op: "select", keys: selection }];
  if (!selection.includes(note.key)) return { state: { kind: "pressed" }, ops };
  const chosen = new Set(selection);
  const moving: MovingHit[] = [];
  ctx.hits.forEach((hit, hitIndex) => {
    const keys = ctx.notes.filter((n) => n.hitIndex === hitIndex && chosen.has(n.key)).map((n) => n.key);
    if (keys.length > 0) moving.push({ hit, timeSec: hit.time, row: laneRow(hit.band, ctx.layout), keys });
  });
  const pressedHit = ctx.hits[note.hitIndex];
  const state: MidiOutState = {
    kind: "onNote",
    pressX: record.x,
    pressY: record.y,
    baseRow: pressedHit ? laneRow(pressedHit.band, ctx.layout) : 0,
    moving,
    selection,
    dragging: false,
    lastSelection: selection,
  };
  return { state, ops };
}

function dragNotes(
  state: Extract<MidiOutState, { kind: "onNote" }>,
  record: PointerRecord,
  ctx: MidiOutContext,
): GestureStep<MidiOutState, MidiOutOp> {
  const dx = record.x - state.pressX;
  if (!state.dragging && Math.abs(dx) < MOVE_THRESHOLD_X && Math.abs(record.y - state.pressY) < MOVE_THRESHOLD_Y) {
    return { state, ops: [] };
  }
  const { layout } = ctx;
  const { start, length } = layout.span;
  const deltaSec = (dx / MIDI_OUT_WIDTH) * length;
  const deltaRow = layout.single ? 0 : rowUnderPointer(record.y, layout) - state.baseRow;
  const renamed = new Map<string, string>();
  const moves = state.moving.map(({ hit, timeSec, row, keys }): NoteMove => {
    const time = clamp(timeSec + deltaSec, start, start + length);
    const lane = layout.single ? undefined : rowLane(clamp(row + deltaRow, 0, layout.rows.length - 1), layout);
    if (lane === undefined || lane === hit.band) return { hit, timeSec: time };
    // The hit now sounds only in its new lane; its selected notes follow it there.
    for (const key of keys) renamed.set(key, noteKey(hit, lane));
    return { hit, timeSec: time, lane };
  });
  const selection = [...new Set(state.selection.map((k) => renamed.get(k) ?? k))];
  const ops: MidiOutOp[] = [{ op: "moveNotes", moves }];
  if (!sameKeys(selection, state.lastSelection)) ops.push({ op: "select", keys: selection });
  return { state: { ...state, dragging: true, lastSelection: selection }, ops };
}

function drawLasso(
  state: Extract<MidiOutState, { kind: "lasso" }>,
  record: PointerRecord,
  ctx: MidiOutContext,
): GestureStep<MidiOutState, MidiOutOp> {
  if (!state.drawing && Math.abs(record.x - state.pressX) < LASSO_THRESHOLD && Math.abs(record.y - state.pressY) < LASSO_THRESHOLD) {
    return { state, ops: [] };
  }
  const rect = spanRect(state.pressX, state.pressY, record.x, record.y);
  const keys = [...new Set([...state.base, ...notesInLasso(ctx.notes, rect, ctx.layout)])];
  return { state: { ...state, drawing: true }, ops: [{ op: "lasso", rect }, { op: "select", keys }] };
}

function doubleClick(record: PointerRecord, ctx: MidiOutContext): MidiOutOp[] {
  const note = noteAt(ctx.notes, record.x, record.y);
  if (!note) {
    const lane = ctx.layout.single ? "mid" : (rowLane(rowUnderPointer(record.y, ctx.layout), ctx.layout) ?? "mid");
    return [{ op: "addNote", timeSec: timeAtPointer(record.x, ctx.layout.span), lane }];
  }
  const hit = ctx.hits[note.hitIndex];
  if (!hit) return [];
  const ops: MidiOutOp[] = [{ op: "removeNotes", removals: [{ hit, lanes: note.lane === "all" ? "all" : [note.lane] }] }];
  if (ctx.selection.has(note.key)) ops.push({ op: "select", keys: [...ctx.selection].filter((k) => k !== note.key) });
  return ops;
}

export function midiOutStep(state: MidiOutState, record: PointerRecord, ctx: MidiOutContext): GestureStep<MidiOutState, MidiOutOp> {
  switch (record.kind) {
    case "down": {
      const note = noteAt(ctx.notes, record.x, record.y);
      if (note) return pressNote(note, record, ctx);
      const additive = Boolean(record.shift || record.meta);
      return {
        state: { kind: "lasso", pressX: record.x, pressY: record.y, additive, base: additive ? [...ctx.selection] : [], drawing: false },
        ops: [],
      };
    }
    case "move":
      if (state.kind === "onNote") return dragNotes(state, record, ctx);
      if (state.kind === "lasso") return drawLasso(state, record, ctx);
      return { state, ops: [] };
    case "up":
      if (state.kind === "lasso") {
        if (state.drawing) return { state: MIDI_OUT_IDLE, ops: [{ op: "lasso", rect: null }] };
        return { state: MIDI_OUT_IDLE, ops: state.additive || ctx.selection.size === 0 ? [] : [{ op: "select", keys: [] }] };
      }
      return { state: MIDI_OUT_IDLE, ops: [] };
    case "dblclick":
      return { state: MIDI_OUT_IDLE, ops: doubleClick(record, ctx) };
    case "leave":
      return { state, ops: [] };
  }
}

/** Delete or Backspace: every hit with selected lanes loses them (the whole hit in single-row mode). */
export function removeSelection(notes: readonly NoteRect[], hits: readonly GrooveHit[], selection: ReadonlySet<string>): NoteRemoval[] {
  const byHit = new Map<number, RowKey[]>();
  for (const note of notes) {
    if (!selection.has(note.key)) continue;
    byHit.set(note.hitIndex, [...(byHit.get(note.hitIndex) ?? []), note.lane]);
  }
  const removals: NoteRemoval[] = [];
  for (const [hitIndex, lanes] of byHit) {
    const hit = hits[hitIndex];
    if (!hit) continue;
    removals.push({ hit, lanes: lanes.includes("all") ? "all" : (lanes as Lane[]) });
  }
  return removals;
}

/** The selection without keys that match no shown note (the same set when all match). */
export function liveSelection(selection: ReadonlySet<string>, notes: readonly NoteRect[]): ReadonlySet<string> {
  if (selection.size === 0) return selection;
  const shown = new Set(notes.map((n) => n.key));
  const kept = [...selection].filter((k) => shown.has(k));
  return kept.length === selection.size ? selection : new Set(kept);
}
