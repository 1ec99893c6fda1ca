import { useEffect, useState } from "preact/hooks";
import type { KitStore } from "../../kits/index.ts";

/** Re-renders the calling component after every change of the kit store. */
export function useKitUpdates(kits: KitStore): void {
  const [, setVersion] = useState(0);
  useEffect(() => kits.subscribe(() => setVersion((n) => n + 1)), [kits]);
}
