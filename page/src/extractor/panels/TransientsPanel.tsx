// The Transients panel: waveform, grid, hits, start mark and playhead. The waveform is
// drawn once per analysis; the playhead moves by attribute, outside rendering.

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
} from "../../displays/transients";
import { cycleVoice, setVelocity, updateEdits } from "../../groove";
import type { Groove, GrooveEditState } from "../../groove/types";
import { TRANSIENTS_IDLE, transientsStep, type TransientsOp } from "../../gestures/transientsGesture";
import { PanelBox } from "./PanelBox";
import { TRANSIENTS_TEXT } from "./panelTexts";
import type { PanelEdit, PlayheadSource } from "./panelTypes";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: TRANSIENTS_WIDTH, height: TRANSIENTS_HEIGHT };

/** The waveform twice, bright before the playhead and dim after it; two clip rects split them. */
const Waveform = memo(function Waveform({ peaksHi, tone, clipId }: { peaksHi: number[]; tone: number[]; clipId: string }) {
  const bars = waveformBars(peaksHi, tone);
  const draw = () => bars.map((b, k) => <rect key={k} x={b.x} y={b.y} width={b.width} height={b.height} fill={b.fill} />);
  return (
    <g class="gp-wave">
      <g clip-path={`url(#${clipId}-played)`} opacity={0.8}>
        {draw()}
      </g>
      <g clip-path={`url(#${clipId}-ahead)`} opacity={0.32}>
        {draw()}
      </g>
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
        <g class="gp-grid">
          {gridLines.map((line) => (
            <line
              key={line.x}
              class={line.kind === "bar" ? "gp-line-bar35" : line.kind === "beat" ? "gp-line-hair" : "gp-line-hair gp-dash-2-3"}
              stroke-width={line.kind === "bar" ? 1 : 0.5}
              x1={line.x}
              x2={line.x}
              y1={0}
              y2={TRANSIENTS_HEIGHT}
            />
          ))}
        </g>
        <Waveform peaksHi={muted.peaksHi} tone={muted.tone} clipId={clipId} />
        <g class="gp-hits">
          {marks.map((m) => (
            <g key={m.index} class="gp-hit">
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
            </g>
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
