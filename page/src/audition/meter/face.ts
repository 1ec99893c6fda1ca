// The VU meter face as plain shapes in a 300 × 196 view box, pivot at the bottom centre.
// The needle rotates about the same pivot by the scale's angle, so marks and needle agree.

import { meterPosition, needleAngle, SCALE_MAX_DB, SCALE_MIN_DB } from "./scale";

export const FACE_WIDTH = 300;
export const FACE_HEIGHT = 196;
export const PIVOT = { x: 150, y: 196 } as const;
export const SCALE_RADIUS = 132;
/** The needle reaches a little past the arc, under the numbers. */
export const NEEDLE_LENGTH = 142;

export type FaceTone = "ink" | "red";

export interface FaceArc { readonly d: string; readonly tone: FaceTone; readonly width: number }
export interface FaceTick {
  readonly db: number;
  readonly x1: number;
  readonly y1: number;
  readonly x2: number;
  readonly y2: number;
  readonly tone: FaceTone;
  readonly size: "major" | "minor" | "percent";
}
export interface FaceLabel {
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly tone: FaceTone;
  readonly role: "db" | "percent" | "legend" | "brand" | "sign";
}
export interface MeterFace {
  readonly arcs: readonly FaceArc[];
  readonly ticks: readonly FaceTick[];
  readonly labels: readonly FaceLabel[];
}

export const MAJOR_MARKS_DB: readonly number[] = [-20, -10, -7, -5, -3, -2, -1, 0, 1, 2, 3];
export const MINOR_MARKS_DB: readonly number[] = [-18, -16, -14, -12, -9, -8, -6, -4];
export const PERCENT_MARKS: readonly number[] = [0, 20, 40, 60, 80, 100];

const ARC_WIDTH = 1.6;
const RED_ARC_WIDTH = 5;
const MAJOR_TICK = 10;
const MINOR_TICK = 5;
const PERCENT_TICK = 6;
const DB_LABEL_RADIUS = SCALE_RADIUS + 21;
const PERCENT_LABEL_RADIUS = SCALE_RADIUS - 16;
const SIGN_ANGLE_DEG = 58;

const round2 = (v: number) => Math.round(v * 100) / 100;

/** A point `radius` from the pivot at `angleDeg` from vertical (clockwise positive). */
export function polar(angleDeg: number, radius: number): { x: number; y: number } {
  const a = (angleDeg * Math.PI) / 180;
  return { x: round2(PIVOT.x + radius * Math.sin(a)), y: round2(PIVOT.y - radius * Math.cos(a)) };
}

export function dbAngle(db: number): number {
  return needleAngle(meterPosition(db));
}

/** dB of a percent-of-0-VU mark: 20·log10(n / 100); 0 % sits at the scale's bottom. */
export function percentMarkDb(percent: number): number {
  return percent <= 0 ? SCALE_MIN_DB : 20 * Math.log10(percent / 100);
}

function arcPath(fromDb: number, toDb: number, radius: number): string {
  const a = polar(dbAngle(fromDb), radius);
  const b = polar(dbAngle(toDb), radius);
  return `M${a.x} ${a.y}A${radius} ${radius} 0 0 1 ${b.x} ${b.y}`;
}

function radialTick(db: number, inner: number, outer: number, tone: FaceTone, size: FaceTick["size"]): FaceTick {
  const angle = dbAngle(db);
  const a = polar(angle, inner);
  const b = polar(angle, outer);
  return { db, x1: a.x, y1: a.y, x2: b.x, y2: b.y, tone, size };
}

export function meterFace(): MeterFace {
  const tone = (db: number): FaceTone => (db > 0 ? "red" : "ink");
  const arcs: FaceArc[] = [
    { d: arcPath(SCALE_MIN_DB, 0, SCALE_RADIUS), tone: "ink", width: ARC_WIDTH },
    { d: arcPath(0, SCALE_MAX_DB, SCALE_RADIUS + RED_ARC_WIDTH / 2), tone: "red", width: RED_ARC_WIDTH },
  ];
  const ticks: FaceTick[] = [
    ...MAJOR_MARKS_DB.map((db) => radialTick(db, SCALE_RADIUS, SCALE_RADIUS + MAJOR_TICK, tone(db), "major")),
    ...MINOR_MARKS_DB.map((db) => radialTick(db, SCALE_RADIUS, SCALE_RADIUS + MINOR_TICK, "ink", "minor")),
    ...PERCENT_MARKS.map((n) => radialTick(percentMarkDb(n), SCALE_RADIUS - PERCENT_TICK, SCALE_RADIUS, "ink", "percent")),
  ];
  const labels: FaceLabel[] = [
    ...MAJOR_MARKS_DB.map((db) => ({
      text: db > 0 ? `+${db}` : String(Math.abs(db)),
      ...polar(dbAngle(db), DB_LABEL_RADIUS),
      tone: tone(db),
      role: "db" as const,
    })),
    ...PERCENT_MARKS.map((n) => ({
      text: String(n),
      ...polar(dbAngle(percentMarkDb(n)), PERCENT_LABEL_RADIUS),
      tone: "ink" as const,
      role: "percent" as const,
    })),
    { text: "VU", x: PIVOT.x, y: 142, tone: "ink", role: "legend" },
    { text: "VANDERY", x: PIVOT.x, y: 162, tone: "ink", role: "brand" },
    { text: "−", ...polar(-SIGN_ANGLE_DEG, SCALE_RADIUS + 6), tone: "ink", role: "sign" },
    { text: "+", ...polar(SIGN_ANGLE_DEG, SCALE_RADIUS + 6), tone: "red", role: "sign" },
  ];
  return { arcs, ticks, labels };
}

/** The needle's transform attribute for a drawn position. */
export function needleTransform(position: number): string {
  return `rotate(${round2(needleAngle(position))} ${PIVOT.x} ${PIVOT.y})`;
}
