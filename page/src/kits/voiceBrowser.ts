// The voice browser's list: filter by search text, sort, cap, and its two texts. Pure.

import type { OneShotEntry, Voice } from "./types.ts";

export const BROWSER_LIMIT = 300;

export interface BrowserList {
  rows: OneShotEntry[];
  /** Every match, before the cap. */
  total: number;
}

/** Free samples first, then by pack, then by label (locale order); at most BROWSER_LIMIT rows. */
export function browserList(catalogue: readonly OneShotEntry[], voice: Voice, search: string): BrowserList {
  const needle = search.trim().toLowerCase();
  const matches = catalogue.filter(
    (entry) => entry.voice === voice && `${entry.label} ${entry.pack}`.toLowerCase().includes(needle),
  );
  matches.sort(
    (a, b) => Number(b.free) - Number(a.free) || a.pack.localeCompare(b.pack) || a.label.localeCompare(b.label),
  );
  return { rows: matches.slice(0, BROWSER_LIMIT), total: matches.length };
}

export function browserCountLine(total: number, voice: Voice): string {
  const more = total > BROWSER_LIMIT ? ` · showing first ${BROWSER_LIMIT}, search to narrow` : "";
  return `${total} ${voice}s${more}`;
}

export function noMatchText(search: string): string {
  return `nothing matches "${search}"`;
}

export function searchPlaceholder(voice: Voice): string {
  return `search ${voice}s — artist, pack or drum…`;
}
