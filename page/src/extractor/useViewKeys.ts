// The view's window keys while its tab shows: Space (audition; listened to before anyone
// else so its default and other handlers are suppressed) and Ctrl+Z / Ctrl+Shift+Z / Ctrl+Y.

import { useEffect, useRef } from "preact/hooks";
import { historyKey, isAuditionSpace, type FocusTarget } from "./keys";
import type { ExtractorStore } from "./store";

function focusOf(event: KeyboardEvent): FocusTarget | null {
  const target = event.target;
  if (!(target instanceof Element)) return null;
  return {
    tagName: target.tagName,
    type: target instanceof HTMLInputElement ? target.type : undefined,
    isContentEditable: target instanceof HTMLElement && target.isContentEditable,
  };
}

export function useViewKeys(store: ExtractorStore, active: boolean, onSpace: () => void): void {
  // Read at the key press, so a tab switch counts at once, not when effects next run.
  const activeNow = useRef(active);
  activeNow.current = active;
  const space = useRef(onSpace);
  space.current = onSpace;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!activeNow.current) return;
      const focus = focusOf(event);
      if (isAuditionSpace(event, focus)) {
        event.preventDefault();
        event.stopImmediatePropagation();
        space.current();
        return;
      }
      const action = historyKey(event, focus);
      if (!action) return;
      event.preventDefault();
      if (action === "undo") store.undo();
      else store.redo();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [store]);
}
