// A labelled range input that reports one undo step per pointer drag.

import type { ComponentChildren } from "preact";
import { useRef } from "preact/hooks";
import type { GestureToken } from "../groove/history";

export interface SliderProps {
  label: ComponentChildren;
  min: number;
  max: number;
  value: number;
  title?: string;
  colour?: string;
  /** Name for tests and the tour, written as data-control. */
  control: string;
  newGesture(): GestureToken;
  onValue(value: number, gesture?: GestureToken): void;
  onDoubleClick?(): void;
  /** Shown after the slider, such as the value and "%". */
  after?: ComponentChildren;
}

export function Slider({ label, min, max, value, title, colour, control, newGesture, onValue, onDoubleClick, after }: SliderProps) {
  const gesture = useRef<GestureToken | undefined>(undefined);
  return (
    <label class="slider" title={title} style={colour ? { color: colour } : undefined}>
      <span class="slider-label">{label}</span>
      <input
        type="range"
        min={min}
        max={max}
        step={1}
        value={value}
        data-control={control}
        style={colour ? ({ accentColor: colour, "--range-accent": colour } as Record<string, string>) : undefined}
        onPointerDown={() => (gesture.current = newGesture())}
        onPointerUp={() => (gesture.current = undefined)}
        onPointerCancel={() => (gesture.current = undefined)}
        onInput={(event) => onValue(Number(event.currentTarget.value), gesture.current)}
        onDblClick={onDoubleClick}
      />
      {after}
    </label>
  );
}
