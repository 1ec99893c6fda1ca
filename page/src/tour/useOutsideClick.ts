// Calls `onOutside` for a click anywhere outside the element. Watched in the capture phase,
// so the tour closes before the clicked control acts (a click on "?" then opens a fresh tour).

import type { RefObject } from "preact";
import { useEffect, useRef } from "preact/hooks";

export function useOutsideClick(inside: RefObject<Element>, onOutside: () => void): void {
  const latest = useRef(onOutside);
  latest.current = onOutside;
  useEffect(() => {
    const onClick = (event: MouseEvent) => {
      const element = inside.current;
      if (element && event.target instanceof Node && element.contains(event.target)) return;
      latest.current();
    };
    document.addEventListener("click", onClick, { capture: true });
    return () => document.removeEventListener("click", onClick, { capture: true });
  }, [inside]);
}
