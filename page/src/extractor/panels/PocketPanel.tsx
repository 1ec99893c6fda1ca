// The Pocket panel: each hit's deviation from its step; a dot dragged up or down
// reshapes the hit's timing.

import { memo } from "../memo";
import { useMemo, useRef } from "preact/hooks";
import type { GrooveAnalysis } from "../../grid/types";
import { nudgeTiming, updateEdits } from "../../groove";
import type { Groove } from "../../groove/types";
import {
  POCKET_CENTRE_Y,
  POCKET_HEIGHT,
  POCKET_WIDTH,
  pocketDots,
  pocketHoverPosition,
  pocketHoverText,
  pocketScaleMs,
  pocketStepLines,
  pocketTrace,
} from "../../displays/pocket";
import { POCKET_IDLE, pocketStep, type PocketOp } from "../../gestures/pocketGesture";
import { PanelBox } from "./PanelBox";
import { StepLines } from "./StepLines";
import { POCKET_TEXT } from "./panelTexts";
import type { PanelEdit } from "./panelTypes";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: POCKET_WIDTH, height: POCKET_HEIGHT };

export interface PocketPanelProps {
  muted: Groove;
  analysis: GrooveAnalysis;
  hover: number | null;
  edit: PanelEdit;
  nextToken(): number;
  onHover(hit: number | null): void;
}

export const PocketPanel = memo(function PocketPanel(props: PocketPanelProps) {
  const { muted, hover } = props;
  const scaleMs = useMemo(() => pocketScaleMs(muted.onsets), [muted]);
  const { steps, gridDiv } = muted;
  const stepLines = useMemo(() => pocketStepLines({ steps, gridDiv }), [steps, gridDiv]);
  const dots = pocketDots(muted, scaleMs, hover);
  const dragToken = useRef(0);

  const run = (ops: PocketOp[]) => {
    for (const op of ops) {
      if (op.op === "hover") props.onHover(op.hit);
      else {
        if (dragToken.current === 0) dragToken.current = props.nextToken();
        props.edit((model) => updateEdits(model, (e) => nudgeTiming(e, props.analysis, op.hit, op.devMs)), dragToken.current);
      }
    }
  };
  const handlers = usePanelGesture(
    (state, record, ctx) => {
      if (record.kind === "down") dragToken.current = 0;
      return pocketStep(state, record, ctx);
    },
    POCKET_IDLE,
    SIZE,
    () => ({ hits: muted.onsets, dots, scaleMs, stepSec: muted.stepSec }),
    run,
  );

  const trace = pocketTrace(dots);
  const hovered = hover === null ? undefined : dots[hover];
  const hoveredHit = hover === null ? undefined : muted.onsets[hover];
  const hoverAt = hovered && pocketHoverPosition(hovered);

  return (
    <PanelBox title={POCKET_TEXT.title} hint={POCKET_TEXT.hint} tour={POCKET_TEXT.tour}>
      <svg
        class="groove-panel-svg gp-pocket"
        data-panel="pocket"
        data-scale-ms={scaleMs}
        viewBox={`0 0 ${POCKET_WIDTH} ${POCKET_HEIGHT}`}
        preserveAspectRatio="none"
        {...handlers}
      >
        <StepLines class="gp-steps" lines={stepLines} barClass="gp-line-bar30" strokeWidth={0.6} y1={10} y2={100} />
        <line class="gp-centre-line" x1={0} x2={POCKET_WIDTH} y1={POCKET_CENTRE_Y} y2={POCKET_CENTRE_Y} />
        <text class="gp-label" x={4} y={16}>
          {POCKET_TEXT.early}
        </text>
        <text class="gp-label" x={4} y={102}>
          {POCKET_TEXT.late}
        </text>
        {trace && <polyline class="gp-trace" points={trace} />}
        <g class="gp-dots">
          {dots.map((d) => (
            <circle key={d.index} data-dot={d.index} class="gp-dot" cx={d.x} cy={d.y} r={d.radius} fill={d.fill} opacity={d.opacity} />
          ))}
        </g>
        {hoverAt && hoveredHit && (
          <text class="gp-hover-text" data-hover-text x={hoverAt.x} y={hoverAt.y}>
            {pocketHoverText(hoveredHit)}
          </text>
        )}
      </svg>
    </PanelBox>
  );
});
