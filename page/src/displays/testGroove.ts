// Test helper: derived grooves built from hand-placed hits.

import type { GridDiv } from "../grid/types";
import { deriveGroove, type DerivedGroove } from "../groove/derive";
import { defaultEditState } from "../groove/editState";
import { testAnalysis, type HitSpec } from "../groove/testing/analysis";
import type { GrooveEditState } from "../groove/types";

export function testDerived(
  hits: HitSpec[],
  options: { bpm?: number; gridDiv?: GridDiv; gridPhase?: number; duration?: number } = {},
  edits: Partial<GrooveEditState> = {},
): { derived: DerivedGroove; edits: GrooveEditState } {
  const analysis = testAnalysis(hits, options);
  const state: GrooveEditState = { ...defaultEditState(), gridDiv: analysis.gridDiv, ...edits };
  return { derived: deriveGroove(analysis, state), edits: state };
}
