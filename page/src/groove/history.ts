// Undo and redo of the edit state: a bounded list of pure states. A drag reports many
// states under one gesture token; they coalesce into one step, so one undo takes back
// the whole drag. A new source starts a fresh history (old indices mean nothing there).

/** Identifies one continuing drag; consecutive pushes with the same token form one step. */
export type GestureToken = number;

export const HISTORY_LIMIT = 200;

export interface EditHistory<T> {
  /** Older states, oldest first; at most `limit` of them. */
  readonly past: readonly T[];
  readonly present: T;
  /** States undone, the next one to redo first. */
  readonly future: readonly T[];
  /** The gesture that made `present`, while it may still continue. */
  readonly gesture?: GestureToken;
  readonly limit: number;
}

export function startHistory<T>(present: T, limit = HISTORY_LIMIT): EditHistory<T> {
  return { past: [], present, future: [], limit: Math.max(1, Math.floor(limit)) };
}

/** Records a new present state. An unchanged state records nothing. */
export function pushHistory<T>(history: EditHistory<T>, next: T, gesture?: GestureToken): EditHistory<T> {
  if (next === history.present) return history;
  if (gesture !== undefined && gesture === history.gesture) {
    // The same drag again: the step already holds the state before it.
    return { ...history, present: next, future: [] };
  }
  const past = [...history.past, history.present];
  if (past.length > history.limit) past.splice(0, past.length - history.limit);
  return { past, present: next, future: [], gesture, limit: history.limit };
}

export const canUndo = (history: EditHistory<unknown>): boolean => history.past.length > 0;
export const canRedo = (history: EditHistory<unknown>): boolean => history.future.length > 0;

export function undo<T>(history: EditHistory<T>): EditHistory<T> {
  if (!canUndo(history)) return history;
  const present = history.past[history.past.length - 1];
  return {
    past: history.past.slice(0, -1),
    present,
    future: [history.present, ...history.future],
    limit: history.limit,
  };
}

export function redo<T>(history: EditHistory<T>): EditHistory<T> {
  if (!canRedo(history)) return history;
  const [present, ...future] = history.future;
  return { past: [...history.past, history.present], present, future, limit: history.limit };
}
