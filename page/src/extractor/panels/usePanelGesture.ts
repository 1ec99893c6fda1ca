// Feeds a panel's gesture machine from DOM pointer events: client pixels become the
// panel's drawing units through the SVG's box (the drawing is stretched to fill it).

import type { JSX } from "preact";
import { useRef } from "preact/hooks";
import type { GestureStep, PointerKind, PointerRecord } from "../../gestures/pointer";

export interface PanelSize {
  readonly width: number;
  readonly height: number;
}

type Step<State, Op, Context> = (state: State, record: PointerRecord, context: Context) => GestureStep<State, Op>;

function recordOf(kind: PointerKind, event: MouseEvent, svg: Element, size: PanelSize): PointerRecord {
  const box = svg.getBoundingClientRect();
  const width = box.width > 0 ? box.width : size.width;
  const height = box.height > 0 ? box.height : size.height;
  return {
    kind,
    x: ((event.clientX - box.left) / width) * size.width,
    y: ((event.clientY - box.top) / height) * size.height,
    shift: event.shiftKey,
    meta: event.metaKey || event.ctrlKey,
    pxToUnits: size.height / height,
  };
}

export type PanelHandlers = Pick<
  JSX.SVGAttributes<SVGSVGElement>,
  "onPointerDown" | "onPointerMove" | "onPointerUp" | "onPointerCancel" | "onPointerLeave" | "onDblClick"
>;

/**
 * The machine's state lives in a ref, so pointer motion never re-renders the panel by itself;
 * only the operations the panel runs do. `context` and `run` are read fresh at every event.
 */
export function usePanelGesture<State, Op, Context>(
  step: Step<State, Op, Context>,
  idle: State,
  size: PanelSize,
  context: () => Context,
  run: (ops: Op[]) => void,
  onCancel?: () => void,
): PanelHandlers {
  const state = useRef(idle);
  const latest = useRef({ context, run, onCancel });
  latest.current = { context, run, onCancel };

  const feed = (kind: PointerKind, event: MouseEvent, svg: Element) => {
    const next = step(state.current, recordOf(kind, event, svg, size), latest.current.context());
    state.current = next.state;
    if (next.ops.length > 0) latest.current.run(next.ops);
  };

  return {
    onPointerDown: (event) => {
      if (event.button !== 0) return;
      event.currentTarget.setPointerCapture(event.pointerId);
      feed("down", event, event.currentTarget);
    },
    onPointerMove: (event) => feed("move", event, event.currentTarget),
    onPointerUp: (event) => {
      if (event.button !== 0) return;
      feed("up", event, event.currentTarget);
    },
    onPointerCancel: () => {
      state.current = idle;
      latest.current.onCancel?.();
    },
    onPointerLeave: (event) => feed("leave", event, event.currentTarget),
    onDblClick: (event) => feed("dblclick", event, event.currentTarget),
  };
}
