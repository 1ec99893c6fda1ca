// Placeholder until the guided tour lands.
export interface GuidedTourProps {
  /** "Skip", "Let's go" on the last step, or a click outside the card. */
  onClose(): void;
  /** "manual ↗". */
  onOpenManual(): void;
}

export const MANUAL_URL = "https://ostrel.example/tindle/manual";

export function GuidedTour(_props: GuidedTourProps) {
  return null;
}

export function TourButton(_props: { onOpen(): void }) {
  return null;
}
