// How long a previewed sample's button shows "■": its length plus a little, at most 4 s.

const MARK_LIMIT_MS = 4000;
const MARK_TAIL_MS = 60;

export function previewMarkMs(durationSec: number): number {
  return Math.min(MARK_LIMIT_MS, durationSec * 1000 + MARK_TAIL_MS);
}
