// A horizontal fader: press or drag anywhere on the slot (pointer capture, mouse or touch),
// double-click for unity, arrow keys to nudge. The level arrives as a prop; dragging reports
// new levels and never moves anything by itself.

import { MAX_MIX_GAIN } from "../../writers/audioExport";
import { clamp } from "../../analysis/round";
import { FADER_KEY_STEP, faderFraction, faderLevelAt, UNITY_FRACTION } from "../../audition/meter/fader";

export interface MixerFaderProps {
  label: string;
  level: number;
  onLevel(level: number): void;
}

const percent = (fraction: number) => `${(fraction * 100).toFixed(3)}%`;

export function MixerFader({ label, level, onLevel }: MixerFaderProps) {
  const levelAt = (event: PointerEvent) => {
    const box = (event.currentTarget as HTMLElement).getBoundingClientRect();
    return faderLevelAt(event.clientX, box.left, box.width);
  };
  const fraction = faderFraction(level);
  return (
    <div
      class="mixer-fader"
      data-fader
      role="slider"
      tabIndex={0}
      aria-label={`${label} fader`}
      aria-valuemin={0}
      aria-valuemax={MAX_MIX_GAIN}
      aria-valuenow={level}
      title={`${label} fader · double-click = unity`}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        event.preventDefault();
        (event.currentTarget as HTMLElement).focus();
        event.currentTarget.setPointerCapture(event.pointerId);
        onLevel(levelAt(event));
      }}
      onPointerMove={(event) => {
        if (event.currentTarget.hasPointerCapture(event.pointerId)) onLevel(levelAt(event));
      }}
      onDblClick={() => onLevel(1)}
      onKeyDown={(event) => {
        const step = event.key === "ArrowRight" || event.key === "ArrowUp" ? 1 : event.key === "ArrowLeft" || event.key === "ArrowDown" ? -1 : 0;
        if (step === 0) return;
        event.preventDefault();
        onLevel(clamp(level + step * FADER_KEY_STEP, 0, MAX_MIX_GAIN));
      }}
    >
      <div class="mixer-fader-slot" />
      <div class="mixer-fader-fill" style={{ width: percent(fraction) }} />
      <div class="mixer-fader-unity" style={{ left: percent(UNITY_FRACTION) }} />
      <div class="mixer-fader-thumb" style={{ left: percent(fraction) }} />
    </div>
  );
}
