// The hover hit is kept by the hit's identity, not its position: an edit that re-sorts or
// removes hits must not move the hover to a neighbour.

import { hitIdentity } from "../../displays/midiOut";
import type { GrooveHit } from "../../groove/types";

/** The identity of the hit at `index`, or null when there is none. */
export function hoverIdentity(hits: readonly GrooveHit[], index: number | null): string | null {
  const hit = index === null ? undefined : hits[index];
  return hit ? hitIdentity(hit) : null;
}

/** The position of the hit with `identity` among `hits`, or null when it is gone. */
export function hoverIndex(hits: readonly GrooveHit[], identity: string | null): number | null {
  if (identity === null) return null;
  const index = hits.findIndex((hit) => hitIdentity(hit) === identity);
  return index < 0 ? null : index;
}
