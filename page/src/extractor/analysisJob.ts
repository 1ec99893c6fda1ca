// What goes to the analysis worker: the clip as its mono mix, the one form of the audio the
// analysis reads, handed over without a copy. A long stereo clip is hundreds of megabytes,
// and copying it would block the page for about a second.

import { makeClip } from "../audio/clip";
import { mixToMono } from "../analysis/filters";
import type { AnalysisRequest } from "./preparedAnalysis";

export function analysisJob(request: AnalysisRequest): { job: AnalysisRequest; transfer: Transferable[] } {
  const mono = mixToMono(request.clip);
  return { job: { ...request, clip: makeClip(request.clip.sampleRate, [mono]) }, transfer: [mono.buffer] };
}
