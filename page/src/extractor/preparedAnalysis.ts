// An analysis made ahead of its use (in the background while a clip loads) is handed to
// the groove model's analysis when, and only when, it was made from exactly the same inputs.

import type { AudioClip } from "../audio/clip";
import type { DetectOptions } from "../analysis/types";
import type { GridDiv, GrooveAnalysis } from "../grid/types";
import { detectOptionsOf, type AnalyzeGroove } from "../groove/derive";
import { analysisTempo } from "../groove/tempo";
import type { GrooveEditState } from "../groove/types";

export interface AnalysisRequest {
  readonly clip: AudioClip;
  readonly bpm: number;
  readonly gridDiv: GridDiv;
  readonly options: DetectOptions;
}

/** The analysis the groove model asks for with this clip and these edits. */
export function analysisRequest(clip: AudioClip, edits: GrooveEditState): AnalysisRequest {
  return { clip, bpm: analysisTempo(edits.bpmOverride), gridDiv: edits.gridDiv, options: detectOptionsOf(edits) };
}

function sameRequest(a: AnalysisRequest, b: AnalysisRequest): boolean {
  const [x, y] = [a.options, b.options];
  return (
    a.clip === b.clip &&
    a.bpm === b.bpm &&
    a.gridDiv === b.gridDiv &&
    x.sensitivity === y.sensitivity &&
    x.layered === y.layered &&
    (x.engine ?? "classic") === (y.engine ?? "classic") &&
    x.gains?.kick === y.gains?.kick &&
    x.gains?.snare === y.gains?.snare &&
    x.gains?.hat === y.gains?.hat
  );
}

/** `analyze`, answered from the one analysis kept ahead when its inputs match. */
export function createPreparedAnalysis(analyze: AnalyzeGroove) {
  let kept: { request: AnalysisRequest; analysis: GrooveAnalysis } | undefined;
  return {
    analyze: (clip: AudioClip, bpm: number, gridDiv: GridDiv, options: DetectOptions): GrooveAnalysis => {
      const request = { clip, bpm, gridDiv, options };
      if (kept && sameRequest(kept.request, request)) return kept.analysis;
      return analyze(clip, bpm, gridDiv, options);
    },
    keep(request: AnalysisRequest, analysis: GrooveAnalysis): void {
      kept = { request, analysis };
    },
  };
}
