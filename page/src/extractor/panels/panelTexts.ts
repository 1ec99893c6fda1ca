// Titles, hints, tooltips and tour anchors of the five groove panels.

export const TRANSIENTS_TEXT = {
  title: "Transients",
  hint: "detected hits · click a hit to re-assign its voice · drag ↑↓ to set velocity · click empty space to set where playback starts (double-click resets)",
  tooltip: "click empty space to set where the audition starts · double-click to reset to the top",
  tour: "transients",
} as const;

export const MIDI_OUT_TEXT = {
  title: "MIDI Out",
  tour: "midiout",
} as const;

export function midiOutHint(mapHint: string): string {
  return `${mapHint} · click selects (shift adds, drag empty = lasso) · drag moves selection · delete key removes · double-click empty adds`;
}

export const POCKET_TEXT = {
  title: "The Pocket",
  hint: "each hit vs. the grid — drag a dot ↑↓ to reshape its timing (up pushes, down drags)",
  tour: "pocket",
  early: "← pushes (early)",
  late: "← drags (late)",
} as const;

export const VELOCITY_TEXT = { title: "Velocity", hint: "dynamics per hit, 1–127" } as const;

export const DNA_TITLE = "Groove DNA";

export function dnaHint(gridDiv: number): string {
  return `velocity heat folded into one bar of ${gridDiv * 4} steps · click a step to mute it`;
}
