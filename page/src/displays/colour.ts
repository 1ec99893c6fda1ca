// The one colour ramp that encodes velocity, brightness, tone and timing across the page,
// and the fixed colours built on it.

import type { Lane } from "../analysis/types";
import { clamp, roundHalfUp } from "../analysis/round";
import type { Groove } from "../groove/types";

const STOPS: readonly { readonly at: number; readonly rgb: readonly [number, number, number] }[] = [
  { at: 0, rgb: [224, 83, 59] },
  { at: 0.34, rgb: [224, 164, 59] },
  { at: 0.64, rgb: [111, 178, 59] },
  { at: 1, rgb: [59, 160, 224] },
];

export const AMBER = "#E0A43B";
export const DIMMED = "rgba(237,230,218,.32)";

/** Red-orange at 0, amber at 0.34, green at 0.64, blue at 1; not-a-number gives blue. */
export function colourRamp(x: number): string {
  const last = STOPS[STOPS.length - 1]!;
  if (Number.isNaN(x)) return `rgb(${last.rgb.join(",")})`;
  const r = clamp(x, 0, 1);
  let i = 1;
  while (i < STOPS.length - 1 && STOPS[i]!.at < r) i++;
  const lo = STOPS[i - 1]!;
  const hi = STOPS[i]!;
  const t = (r - lo.at) / (hi.at - lo.at);
  const channels = lo.rgb.map((v, c) => roundHalfUp(v + (hi.rgb[c]! - v) * t));
  return `rgb(${channels.join(",")})`;
}

/** Amber on the grid, red-orange 30 ms or more early, green-blue 30 ms or more late. */
export function deviationColour(devMs: number): string {
  return colourRamp(0.34 + clamp(devMs / 30, -1, 1) * 0.34);
}

export const LANE_COLOURS: Readonly<Record<Lane, string>> = {
  low: colourRamp(0.05),
  mid: colourRamp(0.42),
  high: colourRamp(0.95),
};

/** Colour of a statistics tile, by its caption, read from the muted groove. */
export function statTileColour(caption: string, muted: Groove): string {
  switch (caption) {
    case "Swing":
      return colourRamp(clamp((muted.swingPct - 50) / 17, 0, 1));
    case "Push":
    case "Drag":
      return deviationColour(muted.meanDevMs);
    case "Tightness":
      return colourRamp(Math.min(1, muted.tightnessMs / 25));
    default:
      return AMBER;
  }
}
