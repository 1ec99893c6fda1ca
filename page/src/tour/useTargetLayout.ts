// Follows the current step's target on screen: scrolled into view as little as possible, then
// measured at once, on the next frame, on every window resize and on every scroll anywhere.
// Only the tour re-renders, and only when a measurement changes.

import { useLayoutEffect, useState } from "preact/hooks";
import type { Rect, Viewport } from "./placement.ts";

export interface TourLayout {
  /** The target's rectangle, or null when the step has none or it is not in the page. */
  target: Rect | null;
  viewport: Viewport;
}

function measure(selector: string | null): TourLayout {
  const element = selector ? document.querySelector(selector) : null;
  const box = element?.getBoundingClientRect();
  return {
    target: box ? { left: box.left, top: box.top, width: box.width, height: box.height } : null,
    viewport: { width: window.innerWidth, height: window.innerHeight },
  };
}

function sameLayout(a: TourLayout, b: TourLayout): boolean {
  const t = a.target;
  const u = b.target;
  const sameTarget = t === null || u === null ? t === u : t.left === u.left && t.top === u.top && t.width === u.width && t.height === u.height;
  return sameTarget && a.viewport.width === b.viewport.width && a.viewport.height === b.viewport.height;
}

export function useTargetLayout(selector: string | null): TourLayout {
  const [layout, setLayout] = useState<TourLayout>(() => measure(null));
  useLayoutEffect(() => {
    if (selector) document.querySelector(selector)?.scrollIntoView({ block: "nearest", inline: "nearest" });
    const update = () => {
      const next = measure(selector);
      setLayout((previous) => (sameLayout(previous, next) ? previous : next));
    };
    update();
    const frame = requestAnimationFrame(update);
    window.addEventListener("resize", update);
    document.addEventListener("scroll", update, { capture: true, passive: true });
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener("resize", update);
      document.removeEventListener("scroll", update, { capture: true });
    };
  }, [selector]);
  return layout;
}
