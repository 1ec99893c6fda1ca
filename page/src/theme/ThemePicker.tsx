// The theme button in the extractor's bottom-left corner and the small panel of themes it
// opens above itself. Choosing a row applies the theme through the shell and closes the panel;
// a press anywhere outside the picker closes it too.

import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { GEAR_PATH } from "./gear.ts";
import { PICKER_THEMES, tickedTheme } from "./themes.ts";
import "./themePicker.css";

export interface ThemePickerProps {
  /** The document root's data-theme value. */
  theme: string;
  onTheme(key: string): void;
}

export function ThemePicker({ theme, onTheme }: ThemePickerProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  // Listening from the render that opens the panel on: an ordinary effect waits for a frame,
  // and a quick press or key in between would be missed.
  useLayoutEffect(() => {
    if (!open) return;
    // Capture phase, so a component that stops its own events cannot keep the panel open.
    const closeOutside = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const closeOnEscape = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", closeOutside, true);
    document.addEventListener("keydown", closeOnEscape);
    return () => {
      document.removeEventListener("pointerdown", closeOutside, true);
      document.removeEventListener("keydown", closeOnEscape);
    };
  }, [open]);

  const ticked = tickedTheme(theme);
  return (
    <div class="theme-picker" ref={root}>
      {open && (
        <div class="theme-panel" role="group" aria-labelledby="theme-panel-heading">
          <div class="theme-panel-heading" id="theme-panel-heading">
            Theme
          </div>
          {PICKER_THEMES.map((choice) => (
            <button
              type="button"
              class="theme-row"
              data-theme-key={choice.key}
              aria-pressed={choice.key === ticked}
              onClick={() => {
                onTheme(choice.key);
                setOpen(false);
              }}
            >
              <span class="theme-swatch" style={{ background: choice.ground }} aria-hidden="true">
                <span class="theme-swatch-dot" style={{ background: choice.accent }} />
              </span>
              <span class="theme-row-label">{choice.label}</span>
              <span class="theme-row-tick" aria-hidden="true">
                {choice.key === ticked ? "✓" : ""}
              </span>
            </button>
          ))}
        </div>
      )}
      <button
        type="button"
        class={open ? "theme-button open" : "theme-button"}
        title="Theme"
        aria-label="Theme settings"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        <svg class="theme-gear" viewBox="0 0 24 24" aria-hidden="true">
          <path d={GEAR_PATH} />
          <circle cx="12" cy="12" r="3" />
        </svg>
      </button>
    </div>
  );
}
