// A groove with thousands of hits (a long clip) takes a second or more to draw in all five
// panels. Its panels then appear one after another, each in a task of its own, so the page
// paints between them instead of freezing; a groove of ordinary size draws all at once.

import { useEffect, useState } from "preact/hooks";

/** Above this many hits the panels of a new analysis are drawn one at a time. */
export const STAGED_ABOVE_HITS = 2000;

/** How many of `count` panels to draw for this analysis. */
export function useStagedPanels(analysis: object, hits: number, count: number): number {
  const firstShown = hits > STAGED_ABOVE_HITS ? 0 : count;
  const [stage, setStage] = useState({ analysis, shown: firstShown });
  const shown = stage.analysis === analysis ? stage.shown : firstShown;
  useEffect(() => {
    if (stage.analysis !== analysis) setStage({ analysis, shown });
    if (shown >= count) return;
    const next = setTimeout(() => setStage((s) => (s.analysis === analysis ? { analysis, shown: s.shown + 1 } : s)), 0);
    return () => clearTimeout(next);
  }, [analysis, shown, count, stage.analysis]);
  return shown;
}
