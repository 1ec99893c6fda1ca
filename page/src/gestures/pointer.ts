// The plain pointer records the panel gesture machines are fed, in drawing units.

export type PointerKind = "down" | "move" | "up" | "dblclick" | "leave";

export interface PointerRecord {
  readonly kind: PointerKind;
  /** Drawing units of the panel. */
  readonly x: number;
  readonly y: number;
  readonly shift?: boolean;
  readonly meta?: boolean;
  /** Vertical drawing units per screen pixel; 1 when the panel is drawn at its natural height. */
  readonly pxToUnits?: number;
}

/** A machine's step: the next state and the operations to run, in order. */
export interface GestureStep<State, Op> {
  readonly state: State;
  readonly ops: Op[];
}

/** Feeds a sequence of records through a machine; the operations of every step, in order. */
export function runGesture<State, Op, Context>(
  step: (state: State, record: PointerRecord, context: Context) => GestureStep<State, Op>,
  initial: State,
  records: readonly PointerRecord[],
  context: Context | ((state: State) => Context),
): { state: State; ops: Op[] } {
  let state = initial;
  const ops: Op[] = [];
  for (const record of records) {
    const ctx = typeof context === "function" ? (context as (s: State) => Context)(state) : context;
    const next = step(state, record, ctx);
    state = next.state;
    ops.push(...next.ops);
  }
  return { state, ops };
}
