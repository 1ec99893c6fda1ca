// The Velocity panel: one bar per hit; pointing at a bar makes its hit the hover hit.

import { memo } from "../memo";
import type { Groove } from "../../groove/types";
import { VELOCITY_GUIDES, VELOCITY_HEIGHT, VELOCITY_WIDTH, velocityBarAt, velocityBars } from "../../displays/velocity";
import type { GestureStep, PointerRecord } from "../../gestures/pointer";
import { PanelBox } from "./PanelBox";
import { VELOCITY_TEXT } from "./panelTexts";
import { usePanelGesture } from "./usePanelGesture";

const SIZE = { width: VELOCITY_WIDTH, height: VELOCITY_HEIGHT };

/** Velocity has no gesture beyond hovering. */
function hoverStep(state: null, record: PointerRecord, bars: ReturnType<typeof velocityBars>): GestureStep<null, number | null> {
  if (record.kind === "move") return { state, ops: [velocityBarAt(bars, record.x)] };
  if (record.kind === "leave") return { state, ops: [null] };
  return { state, ops: [] };
}

export interface VelocityPanelProps {
  muted: Groove;
  clipDurationSec: number;
  hover: number | null;
  onHover(hit: number | null): void;
}

export const VelocityPanel = memo(function VelocityPanel({ muted, clipDurationSec, hover, onHover }: VelocityPanelProps) {
  const bars = velocityBars(muted.onsets, clipDurationSec, hover);
  const handlers = usePanelGesture(hoverStep, null, SIZE, () => bars, (ops) => ops.forEach(onHover));
  return (
    <PanelBox title={VELOCITY_TEXT.title} hint={VELOCITY_TEXT.hint} class="groove-panel-half">
      <svg
        class="groove-panel-svg gp-velocity"
        data-panel="velocity"
        viewBox={`0 0 ${VELOCITY_WIDTH} ${VELOCITY_HEIGHT}`}
        preserveAspectRatio="none"
        {...handlers}
      >
        {VELOCITY_GUIDES.map((y) => (
          <line key={y} class="gp-line-hair" stroke-width={0.5} x1={0} x2={VELOCITY_WIDTH} y1={y} y2={y} />
        ))}
        {bars.map((b) => (
          <rect key={b.index} data-vbar={b.index} x={b.left} y={b.top} width={b.width} height={b.height} rx={1} fill={b.fill} opacity={b.opacity} />
        ))}
      </svg>
    </PanelBox>
  );
});
