// The highlight: a gold frame around the target, the rest of the window dimmed by its shadow.
// Without a target the whole window is dimmed with the page ground instead.

import type { Rect } from "./placement.ts";

export function TourFrame({ rect, dimming }: { rect: Rect; dimming: string }) {
  return (
    <div
      class="tour-frame"
      data-role="tour-frame"
      style={{
        left: `${rect.left}px`,
        top: `${rect.top}px`,
        width: `${rect.width}px`,
        height: `${rect.height}px`,
        boxShadow: `0 0 0 9999px ${dimming}`,
      }}
    />
  );
}

export function TourDim() {
  return <div class="tour-dim" data-role="tour-dim" />;
}
