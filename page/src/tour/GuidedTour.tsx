// The guided tour over the extraction screen. The shell mounts it afresh on every open, so it
// always starts at step 1; every way of closing it (Skip, "Let's go", a click outside the
// card) goes through onClose, which stores the seen flag.

import { useRef, useState } from "preact/hooks";
import "./tour.css";
import { dimmingColour } from "./dimming.ts";
import { cardPlacement, highlightRect } from "./placement.ts";
import { TOUR_STEPS, targetSelector } from "./steps.ts";
import { TourCard } from "./TourCard.tsx";
import { TourDim, TourFrame } from "./TourFrame.tsx";
import { useOutsideClick } from "./useOutsideClick.ts";
import { useTargetLayout } from "./useTargetLayout.ts";

export { TourButton } from "./TourButton.tsx";

export interface GuidedTourProps {
  /** "Skip", "Let's go" on the last step, or a click outside the card. */
  onClose(): void;
  /** "manual ↗". */
  onOpenManual(): void;
}

export const MANUAL_URL = "https://ostrel.example/tindle/manual";

export function GuidedTour({ onClose, onOpenManual }: GuidedTourProps) {
  const [index, setIndex] = useState(0);
  // Read once as the tour opens: the page ground of the theme in force.
  const [dimming] = useState(() => dimmingColour(getComputedStyle(document.body).backgroundColor));
  const layout = useTargetLayout(targetSelector(TOUR_STEPS[index]));
  const cardRef = useRef<HTMLDivElement>(null);
  useOutsideClick(cardRef, onClose);
  const highlight = layout.target && highlightRect(layout.target);
  return (
    <div class="guided-tour" data-role="guided-tour">
      {highlight ? <TourFrame rect={highlight} dimming={dimming} /> : <TourDim />}
      <TourCard
        index={index}
        placement={cardPlacement(highlight, layout.viewport)}
        cardRef={cardRef}
        onStep={setIndex}
        onClose={onClose}
        onOpenManual={onOpenManual}
      />
    </div>
  );
}
