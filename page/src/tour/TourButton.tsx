// The "?" button in the bottom-left corner that opens the tour again.

import "./tour.css";

export const TOUR_BUTTON_LABEL = "Product tour";

export function TourButton({ onOpen }: { onOpen(): void }) {
  return (
    <button type="button" class="tour-button" title={TOUR_BUTTON_LABEL} aria-label={TOUR_BUTTON_LABEL} onClick={onOpen}>
      ?
    </button>
  );
}
