// The capture meter: the recording's peaks so far, redrawn on every status push straight into
// the SVG, so nothing else on the page re-renders while a capture runs.

import { useEffect, useRef } from "preact/hooks";
import { meterBars, meterDotX, METER_HEIGHT, METER_MID, METER_WIDTH } from "../../displays/captureMeter.ts";
import type { ShellModel } from "../model.ts";

const SVG = "http://www.w3.org/2000/svg";

export function CaptureMeter({ model }: { model: ShellModel }) {
  const bars = useRef<SVGGElement>(null);
  const dot = useRef<SVGCircleElement>(null);
  useEffect(() => {
    const draw = (peaks: readonly number[]) => {
      const group = bars.current;
      if (!group) return;
      const geometry = meterBars(peaks);
      while (group.childElementCount > geometry.length) group.lastElementChild!.remove();
      while (group.childElementCount < geometry.length) group.appendChild(document.createElementNS(SVG, "rect"));
      geometry.forEach((bar, i) => {
        const rect = group.children[i];
        rect.setAttribute("x", String(bar.x));
        rect.setAttribute("y", String(bar.y));
        rect.setAttribute("width", String(bar.width));
        rect.setAttribute("height", String(bar.height));
        rect.setAttribute("fill", bar.fill);
        rect.setAttribute("opacity", String(bar.opacity));
      });
      dot.current?.setAttribute("cx", String(meterDotX(peaks.length)));
    };
    draw(model.status.peaks ?? []);
    return model.subscribeStatus((status) => draw(status.peaks ?? []));
  }, [model]);
  return (
    <svg
      class="capture-meter"
      viewBox={`0 0 ${METER_WIDTH} ${METER_HEIGHT}`}
      preserveAspectRatio="none"
      width="100%"
      height={METER_HEIGHT}
    >
      <line class="capture-meter-centre" x1={0} y1={METER_MID} x2={METER_WIDTH} y2={METER_MID} />
      <g ref={bars} />
      <circle ref={dot} class="capture-meter-dot" cx={meterDotX(0)} cy={METER_MID} r={2.5} />
    </svg>
  );
}
