// The capture meter's geometry: one bar per peak of the recording so far, in a 600 × 36 box.
// Up to 120 peaks keep a fixed slot width; a longer take is squeezed to fit.

export const METER_WIDTH = 600;
export const METER_HEIGHT = 36;
const MID = METER_HEIGHT / 2;
const MIN_SLOTS = 120;
export const METER_RED = "#F0574A";
export const METER_AMBER = "#E0A43B";

export interface MeterBar {
  x: number;
  y: number;
  width: number;
  height: number;
  fill: string;
  opacity: number;
}

export function meterSlotWidth(peakCount: number): number {
  return METER_WIDTH / Math.max(MIN_SLOTS, peakCount);
}

/** The newest two bars are red, the rest amber and brighter the louder. */
export function meterBars(peaks: readonly number[]): MeterBar[] {
  const w = meterSlotWidth(peaks.length);
  return peaks.map((v, i) => {
    const height = Math.max(1.5, 30 * v);
    const newest = i >= peaks.length - 2;
    return {
      x: i * w,
      y: MID - height / 2,
      width: Math.max(1, w - 0.6),
      height,
      fill: newest ? METER_RED : METER_AMBER,
      opacity: newest ? 0.95 : 0.4 + 0.5 * v,
    };
  });
}

/** The blinking dot just after the last bar, never past the box's right edge. */
export function meterDotX(peakCount: number): number {
  return Math.min(596, peakCount * meterSlotWidth(peakCount) + 3);
}

export const METER_MID = MID;
