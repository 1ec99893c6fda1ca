// One VU meter face: the static scale drawn once from the face geometry, plus the three
// elements the meter loop moves by attribute (needle transform, face lamp and peak lamp opacity).

import type { Ref } from "preact";
import { useId } from "preact/hooks";
import { PEAK_LAMP_OFF_OPACITY, lampOpacity } from "../../audition/meter/ballistics";
import { FACE_HEIGHT, FACE_WIDTH, meterFace, NEEDLE_LENGTH, needleTransform, PIVOT } from "../../audition/meter/face";

const FACE = meterFace();
/** What the face shows before the first frame: the needle at rest. */
export const RESTING_NEEDLE_TRANSFORM = needleTransform(0);
export const RESTING_LAMP_OPACITY = String(lampOpacity(0));
export const PEAK_OFF_OPACITY = String(PEAK_LAMP_OFF_OPACITY);

const scale = (
  <g class="vu-scale">
    {FACE.arcs.map((arc) => (
      <path class={`vu-arc vu-${arc.tone}`} d={arc.d} stroke-width={arc.width} fill="none" />
    ))}
    {FACE.ticks.map((t) => (
      <line class={`vu-tick vu-tick-${t.size} vu-${t.tone}`} x1={t.x1} y1={t.y1} x2={t.x2} y2={t.y2} />
    ))}
    {FACE.labels.map((l) => (
      <text class={`vu-label vu-label-${l.role} vu-${l.tone}`} x={l.x} y={l.y} text-anchor="middle" dominant-baseline="central">
        {l.text}
      </text>
    ))}
  </g>
);

export interface VuFaceElements {
  needle: Ref<SVGGElement>;
  lamp: Ref<SVGRectElement>;
}

export function VuFace({ needle, lamp }: VuFaceElements) {
  const id = useId();
  return (
    <svg class="vu-face" viewBox={`0 0 ${FACE_WIDTH} ${FACE_HEIGHT}`} aria-hidden="true">
      <defs>
        <radialGradient id={`${id}-glow`} cx="50%" cy="100%" r="95%" fx="50%" fy="92%">
          <stop offset="0" class="vu-glow-core" />
          <stop offset="0.55" class="vu-glow-mid" />
          <stop offset="1" class="vu-glow-edge" />
        </radialGradient>
      </defs>
      <rect class="vu-paper" x={0} y={0} width={FACE_WIDTH} height={FACE_HEIGHT} />
      <rect ref={lamp} data-face-lamp x={0} y={0} width={FACE_WIDTH} height={FACE_HEIGHT} fill={`url(#${id}-glow)`} opacity={RESTING_LAMP_OPACITY} />
      {scale}
      <g ref={needle} data-needle transform={RESTING_NEEDLE_TRANSFORM}>
        <line class="vu-needle" x1={PIVOT.x} y1={PIVOT.y} x2={PIVOT.x} y2={PIVOT.y - NEEDLE_LENGTH} />
      </g>
      <circle class="vu-pivot" cx={PIVOT.x} cy={PIVOT.y} r={11} />
    </svg>
  );
}
