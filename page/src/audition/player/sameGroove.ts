// Whether two export grooves sound the same: every hit at the same time and velocity on the same
// lanes. A groove derived again from unchanged inputs is a new object but must not restart audition.

import type { RenderableGroove, RenderableHit } from "../renderGroove";
import { LANES } from "../../analysis/types";

function sameHit(a: RenderableHit, b: RenderableHit): boolean {
  if (a.time !== b.time || a.velocity !== b.velocity || a.band !== b.band) return false;
  if (a.voices.length !== b.voices.length || a.voices.some((lane, i) => lane !== b.voices[i])) return false;
  return LANES.every((lane) => a.vels[lane] === b.vels[lane]);
}

export function sameGroove(a: RenderableGroove | undefined, b: RenderableGroove | undefined): boolean {
  if (a === b) return true;
  if (!a || !b || a.onsets.length !== b.onsets.length) return false;
  return a.onsets.every((hit, i) => sameHit(hit, b.onsets[i]));
}
