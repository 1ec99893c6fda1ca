import { useEffect, useState } from "preact/hooks";
import type { AuditionPlayer } from "../../audition/player";

/** Re-renders the calling component after every mode, tempo or start-mark change of the player. */
export function usePlayerUpdates(player: AuditionPlayer): void {
  const [, setVersion] = useState(0);
  useEffect(() => player.subscribe(() => setVersion((n) => n + 1)), [player]);
}
