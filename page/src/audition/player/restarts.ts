// Which changes restart a running audition, and after how long a quiet spell. A burst of
// changes (a fader or tempo drag) coalesces into one restart after the last of them.

import type { AuditionMode } from "./mode";

export type RestartCause = "rate" | "mix" | "kit" | "exportGroove";

interface RestartRule {
  readonly delayMs: number;
  readonly modes: readonly AuditionMode[];
}

const ALL_MODES: readonly AuditionMode[] = ["loop", "groove", "both"];
const KIT_MODES: readonly AuditionMode[] = ["groove", "both"];

export const RESTART_RULES: Readonly<Record<RestartCause, RestartRule>> = {
  rate: { delayMs: 220, modes: ALL_MODES },
  // The native loop is a finished mix, so new levels need a new one.
  mix: { delayMs: 250, modes: ALL_MODES },
  kit: { delayMs: 180, modes: KIT_MODES },
  exportGroove: { delayMs: 180, modes: KIT_MODES },
};

/** The delay before restarting `mode` after `cause`, or null when the change does not affect it. */
export function restartDelayMs(cause: RestartCause, mode: AuditionMode | null): number | null {
  if (mode === null) return null;
  const rule = RESTART_RULES[cause];
  return rule.modes.includes(mode) ? rule.delayMs : null;
}
