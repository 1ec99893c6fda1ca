// The Transients panel: waveform, grid, hits, start mark and playhead. The waveform is
// drawn once per analysis; the playhead moves by attribute, outside rendering.

import { Fragment } from "preact";
import { memo } from "../memo";
import { useEffect, useId, useMemo, useRef } from "preact/hooks";
import {
  hitMarks,
  isPinned,
  startMarkShape,
  TRANSIENTS_HEIGHT,
  TRANSIENTS_WIDTH,
  transientsGridLines,
  transientsHoverText,
  transientsHoverX,
  waveformBars,
  type GridLine,
  type GridLineKind,
} from "../../displays/transients";
import { groupBy, rectsPath, verticalLinesPath } from "../../displays/paths";
import { cycleVoice, setVelocity, updateEdits } from "../../groove";
import type { Groove, GrooveEditState } from "../../groove/types";
import { TRANSIENTS_IDLE, transientsStep, type TransientsOp } from "../../gestures/transientsGesture";
import { PanelBox } from "./PanelBox";
import { TRANSIENTS_TEXT } from "./panelTexts";
import type { PanelEdit, PlayheadSource } from "./panelTypes";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: TRANSIENTS_WIDTH, height: TRANSIENTS_HEIGHT };

/**
 * The waveform twice, bright before the playhead and dim after it; two clip rects split them.
 * The bars are drawn once, one path per colour, and shown the second time through <use>.
 */
const Waveform = memo(function Waveform({ peaksHi, tone, clipId }: { peaksHi: number[]; tone: number[]; clipId: string }) {
  const groups = useMemo(() => groupBy(waveformBars(peaksHi, tone), (bar) => bar.fill), [peaksHi, tone]);
  return (
    <g class="gp-wave">
      <g clip-path={`url(#${clipId}-played)`} opacity={0.8}>
        <g id={`${clipId}-bars`}>
          {groups.map(([fill, bars]) => (
            <path key={fill} d={rectsPath(bars)} fill={fill} />
          ))}
        </g>
      </g>
      <g clip-path={`url(#${clipId}-ahead)`} opacity={0.32}>
        <use href={`#${clipId}-bars`} />
      </g>
    </g>
  );
});

const GRID_LINE_STYLE: Record<GridLineKind, { class: string; width: number }> = {
  bar: { class: "gp-line-bar35", width: 1 },
  beat: { class: "gp-line-hair", width: 0.5 },
  step: { class: "gp-line-hair gp-dash-2-3", width: 0.5 },
};

/** The grid, one path per kind of line. */
const Grid = memo(function Grid({ lines }: { lines: readonly GridLine[] }) {
  return (
    <g class="gp-grid">
      {groupBy(lines, (line) => line.kind).map(([kind, group]) => (
        <path
          key={kind}
          class={GRID_LINE_STYLE[kind].class}
          stroke-width={GRID_LINE_STYLE[kind].width}
          d={verticalLinesPath(group.map((line) => line.x), 0, TRANSIENTS_HEIGHT)}
        />
      ))}
    </g>
  );
});

export interface TransientsPanelProps {
  muted: Groove;
  clipDurationSec: number;
  overrides: GrooveEditState["overrides"];
  hover: number | null;
  startMarkSec: number;
  playhead?: PlayheadSource;
  edit: PanelEdit;
  nextToken(): number;
  onHover(hit: number | null): void;
  onStartMark(timeSec: number): void;
}

export const TransientsPanel = memo(function TransientsPanel(props: TransientsPanelProps) {
  const { muted, clipDurationSec, overrides, hover, startMarkSec, playhead } = props;
  const clipId = useId();
  const gridLines = useMemo(() => transientsGridLines(muted, clipDurationSec), [muted, clipDurationSec]);
  const marks = hitMarks(muted.onsets, clipDurationSec, { overrides }, hover);
  const dragToken = useRef(0);

  const run = (ops: TransientsOp[]) => {
    for (const op of ops) {
      if (op.op === "hover") props.onHover(op.hit);
      else if (op.op === "cycleVoice") props.edit((model) => updateEdits(model, (e) => cycleVoice(e, op.hit)));
      else if (op.op === "setStartMark") props.onStartMark(op.timeSec);
      else if (op.op === "setVelocity") {
        if (dragToken.current === 0) dragToken.current = props.nextToken();
        props.edit((model) => updateEdits(model, (e) => setVelocity(e, op.hit, op.velocity)), dragToken.current);
      }
    }
  };
  const handlers = usePanelGesture(
    (state, record, ctx) => {
      if (record.kind === "down") dragToken.current = 0;
      return transientsStep(state, record, ctx);
    },
    TRANSIENTS_IDLE,
    SIZE,
    () => ({ hits: muted.onsets, marks, gridLines, durationSec: clipDurationSec }),
    run,
  );

  // The playhead: one line and two clip widths, set straight on the elements.
  const playheadLine = useRef<SVGLineElement>(null);
  const playedClip = useRef<SVGRectElement>(null);
  const aheadClip = useRef<SVGRectElement>(null);
  useEffect(() => {
    const draw = () => {
      const progress = playhead?.get() ?? null;
      const x = progress === null ? TRANSIENTS_WIDTH : Math.min(1, Math.max(0, progress)) * TRANSIENTS_WIDTH;
      playheadLine.current?.setAttribute("x1", String(x));
      playheadLine.current?.setAttribute("x2", String(x));
      playheadLine.current?.setAttribute("visibility", progress === null ? "hidden" : "visible");
      playedClip.current?.setAttribute("width", String(x));
      aheadClip.current?.setAttribute("x", String(x));
      aheadClip.current?.setAttribute("width", String(TRANSIENTS_WIDTH - x));
    };
    draw();
    return playhead?.subscribe(draw);
  }, [playhead]);

  const start = startMarkShape(startMarkSec, clipDurationSec);
  const hovered = hover === null ? undefined : marks[hover];
  const hoveredHit = hover === null ? undefined : muted.onsets[hover];

  return (
    <PanelBox title={TRANSIENTS_TEXT.title} hint={TRANSIENTS_TEXT.hint} tour={TRANSIENTS_TEXT.tour}>
      <svg
        class="groove-panel-svg gp-transients"
        data-panel="transients"
        viewBox={`0 0 ${TRANSIENTS_WIDTH} ${TRANSIENTS_HEIGHT}`}
        preserveAspectRatio="none"
        {...handlers}
      >
        <title>{TRANSIENTS_TEXT.tooltip}</title>
        <defs>
          <clipPath id={`${clipId}-played`}>
            <rect ref={playedClip} x={0} y={0} width={TRANSIENTS_WIDTH} height={TRANSIENTS_HEIGHT} />
          </clipPath>
          <clipPath id={`${clipId}-ahead`}>
            <rect ref={aheadClip} x={TRANSIENTS_WIDTH} y={0} width={0} height={TRANSIENTS_HEIGHT} />
          </clipPath>
        </defs>
        <Grid lines={gridLines} />
        <Waveform peaksHi={muted.peaksHi} tone={muted.tone} clipId={clipId} />
        <g class="gp-hits">
          {marks.map((m) => (
            <Fragment key={m.index}>
              <line x1={m.x} x2={m.x} y1={m.stemBottom} y2={m.stemTop} stroke={m.colour} stroke-width={m.stemWidth} />
              <circle cx={m.x} cy={m.stemTop} r={m.dotRadius} fill={m.colour} />
              {m.pinned && <circle class="gp-pin-ring" cx={m.x} cy={m.stemTop} r={m.dotRadius + 2} />}
              <rect
                class="gp-hit-area"
                data-hit={m.index}
                data-pinned={m.pinned ? "" : undefined}
                x={m.area.x}
                y={m.area.y}
                width={m.area.width}
                height={m.area.height}
              />
            </Fragment>
          ))}
        </g>
        {start && (
          <g class="gp-start-mark" data-start-mark={startMarkSec}>
            <line x1={start.x} x2={start.x} y1={0} y2={TRANSIENTS_HEIGHT} />
            <polygon points={start.tab} />
          </g>
        )}
        <line ref={playheadLine} class="gp-playhead" data-playhead x1={TRANSIENTS_WIDTH} x2={TRANSIENTS_WIDTH} y1={0} y2={TRANSIENTS_HEIGHT} visibility="hidden" />
        {hovered && hoveredHit && (
          <text class="gp-hover-text" data-hover-text x={transientsHoverX(hovered)} y={12}>
            {transientsHoverText(hoveredHit, isPinned(hoveredHit, { overrides }))}
          </text>
        )}
      </svg>
    </PanelBox>
  );
});
