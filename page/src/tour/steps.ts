// The guided tour's seven steps. A target names the element carrying that "data-tour" value;
// a step without one (or whose element is absent) is shown without a highlight.

export interface TourStep {
  title: string;
  body: string;
  target: string | null;
}

export const TOUR_STEPS: readonly TourStep[] = [
  {
    title: "Steal the pocket",
    body: "Tindle listens to a drum loop and hands you its groove as MIDI — every hit's timing and velocity, unquantized. The feel stays; the sounds become yours.",
    target: null,
  },
  {
    title: "Get audio in",
    body: "Three ways: CAPTURE FROM TRACK records whatever's playing through the plugin, drop any audio file onto the window, or pick a starter loop from the Try menu to explore right now.",
    target: "capture",
  },
  {
    title: "Fix the detection",
    body: "In TRANSIENTS, click a hit to re-assign its voice (kick → snare → hat), or drag it up and down to set velocity. The balance sliders in DETECT tune how eagerly each voice is heard.",
    target: "transients",
  },
  {
    title: "Reshape the feel",
    body: "THE POCKET shows every hit against the grid — drag a dot up to push it earlier, down to drag it later. In GROOVE DNA, click a step to mute every hit on it.",
    target: "pocket",
  },
  {
    title: "Edit the MIDI",
    body: "MIDI OUT is a real editor: click selects a note, shift-click and lasso build a selection, drag moves it (across lanes too), Delete removes, and double-click on empty space adds a hit.",
    target: "midiout",
  },
  {
    title: "Trust your ears",
    body: "PLAY MIDI auditions the extracted groove through a real Vandery kit; PLAY BOTH layers it over the original in lockstep — if it sounds doubled, the pocket transferred. Spacebar toggles playback.",
    target: "audition",
  },
  {
    title: "Take it home",
    // "The gold strip at the bottom" is the native drag strip below the page.
    body: "Pick your sampler's drum map, then drag the gold strip at the bottom straight onto your DAW timeline. The OSTREL LIBRARY tab holds the full catalog.",
    target: "export",
  },
];

/** The selector of a step's target element, or null for a step without one. */
export function targetSelector(step: TourStep): string | null {
  return step.target === null ? null : `[data-tour="${step.target}"]`;
}

/** "n / count", counting from 1. */
export function stepCounter(index: number, count: number = TOUR_STEPS.length): string {
  return `${index + 1} / ${count}`;
}
