// Where the tour draws its highlight frame and its card, from the target's rectangle and the
// window's size. All values are window (CSS viewport) pixels.

import { clamp } from "../analysis/round.ts";

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

/** The card's box: `top` is its top edge's distance from the window's top, `bottom` its bottom edge's from the window's bottom; one of them is null. */
export interface CardPlacement {
  left: number;
  width: number;
  top: number | null;
  bottom: number | null;
}

export const HIGHLIGHT_MARGIN = 6;
export const CARD_WIDTH = 416;
const CARD_GAP = 12;
const EDGE = 8;
/** Room the card needs under the highlight before it goes above instead. */
const ROOM_BELOW = 260;
/** Without a highlight the card sits this far above the window's bottom. */
const FREE_BOTTOM = 64;

export function highlightRect(target: Rect): Rect {
  return {
    left: target.left - HIGHLIGHT_MARGIN,
    top: target.top - HIGHLIGHT_MARGIN,
    width: target.width + 2 * HIGHLIGHT_MARGIN,
    height: target.height + 2 * HIGHLIGHT_MARGIN,
  };
}

export function cardWidth(viewport: Viewport): number {
  return Math.min(CARD_WIDTH, viewport.width - 2 * EDGE);
}

export function cardPlacement(highlight: Rect | null, viewport: Viewport): CardPlacement {
  const width = cardWidth(viewport);
  if (!highlight) {
    return { left: (viewport.width - width) / 2, width, top: null, bottom: FREE_BOTTOM };
  }
  // In a narrow window the upper bound falls under the lower one and the card keeps 8 px from the left.
  const left = Math.max(EDGE, clamp(highlight.left, EDGE, viewport.width - CARD_WIDTH - EDGE));
  const highlightBottom = highlight.top + highlight.height;
  if (highlightBottom + ROOM_BELOW < viewport.height) {
    return { left, width, top: highlightBottom + CARD_GAP, bottom: null };
  }
  return { left, width, top: null, bottom: viewport.height - (highlight.top - CARD_GAP) };
}
