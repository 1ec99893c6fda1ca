// MIDI Out panel geometry: the muted groove as notes in the drum map's rows, 720 × 84 units.
// Drawing, hit tests, drags and the lasso all use these positions.

import type { Lane } from "../analysis/types";
import { clamp } from "../analysis/round";
import { isSingleNoteMap, type DrumMap } from "../drummaps";
import type { Groove, GrooveHit } from "../groove/types";
import { colourRamp } from "./colour";

export const MIDI_OUT_WIDTH = 720;
export const MIDI_OUT_HEIGHT = 84;
const ROWS_TOP = 5;
const ROWS_HEIGHT = 74;
/** A note is hit-tested a little wider than its drawn width, which can be 3 units. */
const NOTE_HIT_SLACK = 1;
const LASSO_X_SLACK = 3;

export type RowKey = Lane | "all";

export interface MidiRow {
  readonly key: RowKey;
  readonly label: string;
}

/** The time span the panel shows: it starts at m and lasts g seconds. */
export interface TimeSpan {
  readonly start: number;
  readonly length: number;
}

export interface MidiLayout {
  readonly rows: readonly MidiRow[];
  readonly rowHeight: number;
  readonly single: boolean;
  readonly span: TimeSpan;
}

const ROW_ORDER: readonly Lane[] = ["high", "mid", "low"];

/** High, mid, low; one row "all" when the map's three notes are equal. */
export function midiRows(map: DrumMap): MidiRow[] {
  if (isSingleNoteMap(map)) return [{ key: "all", label: `${map.laneNames.low} ${map.notes.low}` }];
  return ROW_ORDER.map((lane) => ({ key: lane, label: `${map.laneNames[lane]} ${map.notes[lane]}` }));
}

export function midiTimeSpan(groove: Pick<Groove, "gridPhase" | "stepSec" | "steps" | "onsets">, clipDurationSec: number): TimeSpan {
  const first = groove.onsets[0];
  const start = Math.min(groove.gridPhase, first ? first.time : groove.gridPhase);
  const grid = groove.steps * groove.stepSec;
  const length = (grid || clipDurationSec) + (groove.gridPhase - start);
  // A groove with neither grid nor clip length still needs a finite axis.
  return { start, length: length > 0 ? length : 1 };
}

export function midiLayout(groove: Groove, map: DrumMap, clipDurationSec: number): MidiLayout {
  const rows = midiRows(map);
  return { rows, rowHeight: ROWS_HEIGHT / rows.length, single: rows.length === 1, span: midiTimeSpan(groove, clipDurationSec) };
}

export function midiX(timeSec: number, span: TimeSpan): number {
  return ((timeSec - span.start) / span.length) * MIDI_OUT_WIDTH;
}

export function timeAtPointer(x: number, span: TimeSpan): number {
  return span.start + clamp(x / MIDI_OUT_WIDTH, 0, 1) * span.length;
}

export function rowUnderPointer(y: number, layout: Pick<MidiLayout, "rows" | "rowHeight">): number {
  return clamp(Math.floor((y - ROWS_TOP) / layout.rowHeight), 0, layout.rows.length - 1);
}

export function rowCentre(row: number, layout: Pick<MidiLayout, "rowHeight">): number {
  return 7 + row * layout.rowHeight + (layout.rowHeight - 4) / 2;
}

/** A lane's row: its index in the row list; 0 in single-row mode and for a lane not listed. */
export function laneRow(lane: Lane, layout: Pick<MidiLayout, "rows">): number {
  const row = layout.rows.findIndex((r) => r.key === lane);
  return row < 0 ? 0 : row;
}

/** The lane of a row; none for the single row. */
export function rowLane(row: number, layout: Pick<MidiLayout, "rows">): Lane | undefined {
  const key = layout.rows[row]?.key;
  return key === undefined || key === "all" ? undefined : key;
}

export function rowLines(layout: MidiLayout): { y: number; labelY: number; label: string }[] {
  return layout.rows.map((row, i) => ({
    y: ROWS_TOP + (i + 1) * layout.rowHeight,
    labelY: ROWS_TOP + i * layout.rowHeight + 10,
    label: row.label,
  }));
}

export interface BeatLine {
  readonly x: number;
  readonly bar: boolean;
}

export function midiBeatLines(groove: Pick<Groove, "gridPhase" | "stepSec" | "steps" | "gridDiv">, span: TimeSpan): BeatLine[] {
  const lines: BeatLine[] = [];
  for (let s = 0; s <= groove.steps; s += groove.gridDiv) {
    lines.push({ x: midiX(groove.gridPhase + s * groove.stepSec, span), bar: s % (groove.gridDiv * 4) === 0 });
  }
  return lines;
}

/** A hit's identity in the edit collections: its added-note id, else its hit index. */
export function hitIdentity(hit: Pick<GrooveHit, "srcIdx" | "addedId">): string {
  return hit.addedId !== undefined ? `a${hit.addedId}` : String(hit.srcIdx);
}

export function noteKey(hit: Pick<GrooveHit, "srcIdx" | "addedId">, lane: RowKey): string {
  return `${hitIdentity(hit)}:${lane}`;
}

export interface NoteRect {
  readonly key: string;
  /** Index in the muted groove's hits. */
  readonly hitIndex: number;
  readonly lane: RowKey;
  readonly row: number;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly fill: string;
  readonly velocity: number;
  readonly opacity: number;
  readonly selected: boolean;
  readonly added: boolean;
}

/** One note per hit and lane (per hit in single-row mode), in drawing order. */
export function noteRects(groove: Groove, layout: MidiLayout, selection: ReadonlySet<string>): NoteRect[] {
  const width = Math.max(3, ((groove.stepSec * 0.45) / layout.span.length) * MIDI_OUT_WIDTH);
  const height = layout.rowHeight - 4;
  const notes: NoteRect[] = [];
  groove.onsets.forEach((hit, hitIndex) => {
    const lanes: readonly RowKey[] = layout.single ? ["all"] : hit.voices;
    for (const lane of lanes) {
      const row = lane === "all" ? 0 : laneRow(lane, layout);
      const velocity = lane === "all" ? hit.velocity : (hit.vels[lane] ?? hit.velocity);
      const key = noteKey(hit, lane);
      const selected = selection.has(key);
      notes.push({
        key,
        hitIndex,
        lane,
        row,
        x: midiX(hit.time, layout.span),
        y: 7 + row * layout.rowHeight,
        width,
        height,
        fill: colourRamp(hit.tilt),
        velocity,
        opacity: selected ? 1 : 0.35 + (0.65 * velocity) / 127,
        selected,
        added: hit.addedId !== undefined,
      });
    }
  });
  return notes;
}

/** The note under the point; the last drawn wins where notes overlap. */
export function noteAt(notes: readonly NoteRect[], x: number, y: number): NoteRect | null {
  for (let i = notes.length - 1; i >= 0; i--) {
    const n = notes[i];
    if (x >= n.x - NOTE_HIT_SLACK && x <= n.x + n.width + NOTE_HIT_SLACK && y >= n.y && y <= n.y + n.height) return n;
  }
  return null;
}

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The rectangle spanned by two corners. */
export function spanRect(ax: number, ay: number, bx: number, by: number): Rect {
  return { x: Math.min(ax, bx), y: Math.min(ay, by), width: Math.abs(bx - ax), height: Math.abs(by - ay) };
}

/** Notes whose x lies in the lasso's x range widened by 3 units and whose row centre lies in its y range. */
export function notesInLasso(notes: readonly NoteRect[], lasso: Rect, layout: Pick<MidiLayout, "rowHeight">): string[] {
  return notes
    .filter(
      (n) =>
        n.x >= lasso.x - LASSO_X_SLACK &&
        n.x <= lasso.x + lasso.width + LASSO_X_SLACK &&
        rowCentre(n.row, layout) >= lasso.y &&
        rowCentre(n.row, layout) <= lasso.y + lasso.height,
    )
    .map((n) => n.key);
}

/** "added · vel 100 · click selects · delete key removes". */
export function noteTooltip(note: Pick<NoteRect, "added" | "velocity">): string {
  return `${note.added ? "added · " : ""}vel ${note.velocity} · click selects · delete key removes`;
}
