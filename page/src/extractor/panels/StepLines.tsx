// Vertical grid lines in two styles, bar lines and the rest, drawn as one path each.

import { memo } from "../memo";
import { verticalLinesPath } from "../../displays/paths";

export interface StepLinesProps {
  lines: readonly { readonly x: number; readonly bar: boolean }[];
  barClass: string;
  strokeWidth: number;
  y1: number;
  y2: number;
  class: string;
}

export const StepLines = memo(function StepLines({ lines, barClass, strokeWidth, y1, y2, class: groupClass }: StepLinesProps) {
  const path = (bar: boolean) => verticalLinesPath(lines.filter((line) => line.bar === bar).map((line) => line.x), y1, y2);
  return (
    <g class={groupClass}>
      <path class="gp-line-hair" stroke-width={strokeWidth} d={path(false)} />
      <path class={barClass} stroke-width={strokeWidth} d={path(true)} />
    </g>
  );
});
