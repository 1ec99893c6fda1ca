import { useEffect, useState } from "preact/hooks";
import type { ExtractorStore } from "./store";

/** Re-renders the calling component after every change of the store. */
export function useStoreUpdates(store: ExtractorStore): void {
  const [, setVersion] = useState(0);
  useEffect(() => store.subscribe(() => setVersion((n) => n + 1)), [store]);
}
