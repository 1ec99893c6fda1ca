// The groove analysis in a worker: a long clip is analysed without freezing the page. The
// same code as on the page, so the same result.

import { analyzeGroove } from "../grid";
import type { AnalysisRequest } from "./preparedAnalysis";

interface Job extends AnalysisRequest {
  readonly id: number;
}

const scope = self as unknown as { onmessage: ((event: MessageEvent<Job>) => void) | null; postMessage(message: unknown): void };

scope.onmessage = ({ data }) => {
  try {
    scope.postMessage({ id: data.id, analysis: analyzeGroove(data.clip, data.bpm, data.gridDiv, data.options) });
  } catch (error) {
    scope.postMessage({ id: data.id, error: String(error) });
  }
};
