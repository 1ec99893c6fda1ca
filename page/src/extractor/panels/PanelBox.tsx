// The bordered box of a groove panel: a header line (title and hint) over its drawing.

import type { ComponentChildren } from "preact";

export interface PanelBoxProps {
  title: string;
  hint: string;
  tour?: string;
  class?: string;
  children: ComponentChildren;
}

export function PanelBox({ title, hint, tour, class: extra, children }: PanelBoxProps) {
  return (
    <section class={extra ? `groove-panel ${extra}` : "groove-panel"} data-tour={tour}>
      <header class="groove-panel-head">
        <span class="groove-panel-title">{title}</span>
        <span class="groove-panel-hint">{hint}</span>
      </header>
      {children}
    </section>
  );
}
