// The colour that dims the page around the highlight: the page's own ground, mostly opaque.

export const FALLBACK_DIMMING = "rgba(0, 0, 0, 0.65)";
const DIMMING_ALPHA = 0.72;

const RGB = /^rgba?\(\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*(?:[,/]\s*[\d.]+%?\s*)?\)$/i;

/** The computed background (e.g. "rgb(13, 10, 7)") at alpha 0.72; the fallback for anything not rgb()/rgba(). */
export function dimmingColour(computedBackground: string): string {
  const m = RGB.exec(computedBackground.trim());
  if (!m) return FALLBACK_DIMMING;
  return `rgba(${m[1]}, ${m[2]}, ${m[3]}, ${DIMMING_ALPHA})`;
}
