// The trim overview: the raw clip's columns drawn once per clip, with the selection's
// shading and handles on top. A handle drag redraws only those few shapes.

import { useId, useMemo, useRef } from "preact/hooks";
import type { AudioClip } from "../../audio/clip";
import { clipDurationSec } from "../../audio/clip";
import {
  TRIM_VIEW_HEIGHT,
  TRIM_VIEW_WIDTH,
  trimColumnValues,
  trimColumnsPath,
  trimSelectionShapes,
  type Rect,
} from "../../displays/trimOverview";
import type { TrimSelection } from "../../groove/model";
import {
  TRIM_IDLE,
  moveTrim,
  pressTrim,
  releaseTrim,
  type TrimGestureState,
  type TrimGestureStep,
  type TrimHandleMove,
} from "../../gestures/trimGesture";

// Summarising a long clip is the costly part; panels reopened on the same clip reuse it.
const columnsPathCache = new WeakMap<AudioClip, string>();

function columnsPathOf(clip: AudioClip): string {
  let path = columnsPathCache.get(clip);
  if (path === undefined) {
    path = trimColumnsPath(trimColumnValues(clip));
    columnsPathCache.set(clip, path);
  }
  return path;
}

export interface TrimOverviewProps {
  rawClip: AudioClip;
  trim: TrimSelection;
  onHandleMove(move: TrimHandleMove): void;
}

const rectProps = (r: Rect) => ({ x: r.x, y: r.y, width: r.width, height: r.height });

export function TrimOverview({ rawClip, trim, onHandleMove }: TrimOverviewProps) {
  const id = useId();
  const durationSec = clipDurationSec(rawClip);
  const gesture = useRef<TrimGestureState>(TRIM_IDLE);
  // The same element objects on every render, so a handle drag never diffs the columns.
  const columns = useMemo(() => {
    const d = columnsPathOf(rawClip);
    return (
      <g>
        <path class="trim-columns-outside" data-trim-columns="outside" d={d} clip-path={`url(#${id}-out)`} />
        <path class="trim-columns-inside" data-trim-columns="inside" d={d} clip-path={`url(#${id}-in)`} />
      </g>
    );
  }, [rawClip, id]);
  const shapes = trimSelectionShapes(trim, durationSec);

  const unitsX = (event: PointerEvent) => {
    const box = (event.currentTarget as SVGSVGElement).getBoundingClientRect();
    return box.width > 0 ? ((event.clientX - box.left) / box.width) * TRIM_VIEW_WIDTH : 0;
  };
  const run = (step: TrimGestureStep) => {
    gesture.current = step.state;
    if (step.move) onHandleMove(step.move);
  };

  return (
    <svg
      class="trim-overview"
      data-trim-overview
      data-in-sec={trim.inSec}
      data-out-sec={trim.outSec}
      viewBox={`0 0 ${TRIM_VIEW_WIDTH} ${TRIM_VIEW_HEIGHT}`}
      preserveAspectRatio="none"
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        event.currentTarget.setPointerCapture(event.pointerId);
        run(pressTrim(trim, durationSec, { x: unitsX(event) }));
      }}
      onPointerMove={(event) => {
        if (gesture.current.kind === "dragging") run(moveTrim(gesture.current, durationSec, { x: unitsX(event) }));
      }}
      onPointerUp={() => run(releaseTrim())}
      onPointerCancel={() => run(releaseTrim())}
      onLostPointerCapture={() => run(releaseTrim())}
    >
      <defs>
        <clipPath id={`${id}-in`}>
          <rect data-trim-inside-clip {...rectProps(shapes.insideClip)} />
        </clipPath>
        <clipPath id={`${id}-out`}>
          <rect {...rectProps(shapes.outsideClips[0])} />
          <rect {...rectProps(shapes.outsideClips[1])} />
        </clipPath>
      </defs>
      {columns}
      <rect class="trim-shade" data-trim-shade="before" {...rectProps(shapes.shadeBefore)} />
      <rect class="trim-shade" data-trim-shade="after" {...rectProps(shapes.shadeAfter)} />
      <g class="trim-handle" data-trim-handle="in">
        <line x1={shapes.inX} x2={shapes.inX} y1={0} y2={TRIM_VIEW_HEIGHT} />
        <rect {...rectProps(shapes.inTab)} />
      </g>
      <g class="trim-handle" data-trim-handle="out">
        <line x1={shapes.outX} x2={shapes.outX} y1={0} y2={TRIM_VIEW_HEIGHT} />
        <rect {...rectProps(shapes.outTab)} />
      </g>
    </svg>
  );
}
