// The tour's card: title and step count, the body, and a row of step dots and the controls.

import type { Ref } from "preact";
import type { CardPlacement } from "./placement.ts";
import { TOUR_STEPS, stepCounter } from "./steps.ts";

export const MANUAL_TOOLTIP = "Open the full manual in your browser";

export interface TourCardProps {
  index: number;
  placement: CardPlacement;
  cardRef: Ref<HTMLDivElement>;
  onStep(index: number): void;
  onClose(): void;
  onOpenManual(): void;
}

function px(value: number | null): string | undefined {
  return value === null ? undefined : `${value}px`;
}

export function TourCard({ index, placement, cardRef, onStep, onClose, onOpenManual }: TourCardProps) {
  const step = TOUR_STEPS[index];
  const last = index === TOUR_STEPS.length - 1;
  return (
    <div
      ref={cardRef}
      class="tour-card"
      role="dialog"
      aria-label={step.title}
      data-role="tour-card"
      data-step={index + 1}
      style={{ left: px(placement.left), width: px(placement.width), top: px(placement.top), bottom: px(placement.bottom) }}
    >
      <div class="tour-head">
        <h2 class="tour-title">{step.title}</h2>
        <span class="tour-count">{stepCounter(index)}</span>
      </div>
      <p class="tour-body">{step.body}</p>
      <div class="tour-controls">
        <div class="tour-dots">
          {TOUR_STEPS.map((_, i) => (
            <button
              type="button"
              key={i}
              class={i === index ? "tour-dot current" : "tour-dot"}
              aria-label={`step ${i + 1}`}
              aria-current={i === index ? "step" : undefined}
              onClick={() => onStep(i)}
            />
          ))}
        </div>
        <button type="button" class="tour-link" title={MANUAL_TOOLTIP} onClick={onOpenManual}>
          manual ↗
        </button>
        <span class="tour-spacer" />
        <button type="button" class="tour-quiet" onClick={onClose}>
          Skip
        </button>
        {index > 0 && (
          <button type="button" class="tour-quiet" onClick={() => onStep(index - 1)}>
            Back
          </button>
        )}
        <button type="button" class="tour-next" onClick={() => (last ? onClose() : onStep(index + 1))}>
          {last ? "Let's go" : "Next"}
        </button>
      </div>
    </div>
  );
}
