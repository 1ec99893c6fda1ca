/** "loop" plays the source, "groove" the kit-rendered groove, "both" the two in lockstep. */
export type AuditionMode = "loop" | "groove" | "both";

/** The mixer strip a page-side player feeds. */
export type AuditionStrip = "loop" | "midi";
