// The page's one analysis worker, built into the page's own script and started from a Blob
// URL (the page is served from a custom scheme). Where no worker can be made, or it fails,
// the answer is nothing and the analysis runs on the page as before.

import { makeClip } from "../audio/clip";
import type { GrooveAnalysis } from "../grid/types";
import AnalysisWorker from "./analysisWorker.ts?worker&inline";
import { analysisJob } from "./analysisJob";
import type { AnalysisRequest } from "./preparedAnalysis";

type Answer = { id: number; analysis?: GrooveAnalysis; error?: string };

export type BackgroundAnalysis = (request: AnalysisRequest) => Promise<GrooveAnalysis | undefined>;

export function startBackgroundAnalysis(logError: (message: string, error: unknown) => void): BackgroundAnalysis {
  let worker: Worker | null = null;
  try {
    worker = new AnalysisWorker();
  } catch (error) {
    logError("no analysis worker:", error);
  }
  const waiting = new Map<number, (analysis: GrooveAnalysis | undefined) => void>();
  let lastId = 0;
  const failAll = () => {
    for (const done of waiting.values()) done(undefined);
    waiting.clear();
  };
  if (worker) {
    worker.onmessage = ({ data }: MessageEvent<Answer>) => {
      if (data.error !== undefined) logError("background analysis failed:", data.error);
      waiting.get(data.id)?.(data.analysis);
      waiting.delete(data.id);
    };
    worker.onerror = (event) => {
      logError("analysis worker failed:", event.message);
      worker?.terminate();
      worker = null;
      failAll();
    };
  }
  const analyse: BackgroundAnalysis = (request) => {
    if (!worker) return Promise.resolve(undefined);
    const id = ++lastId;
    const sent = worker;
    return new Promise((done) => {
      waiting.set(id, done);
      try {
        const { job, transfer } = analysisJob(request);
        sent.postMessage({ id, ...job }, transfer);
      } catch (error) {
        logError("background analysis not sent:", error);
        waiting.delete(id);
        done(undefined);
      }
    });
  };
  // A first analysis of a short made-up clip readies the worker's compiled code for the first load.
  void analyse(warmUpRequest());
  return analyse;
}

function warmUpRequest(): AnalysisRequest {
  const rate = 44100;
  const samples = new Float32Array(rate * 2);
  for (let i = 0; i < samples.length; i++) samples[i] = Math.exp(-(i % 11025) / 300) * Math.sin(i * 0.37 + (i % 7));
  return { clip: makeClip(rate, [samples, samples]), bpm: 120, gridDiv: 4, options: {} };
}
