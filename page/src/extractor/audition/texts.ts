// Texts of the audition controls.

export const PLAY_LOOP_TEXT = "▶ Play loop";
export const PLAY_MIDI_TEXT = "♪ Play MIDI";
export const PLAY_BOTH_TEXT = "♪♪ Play Both";
export const PAUSE_TEXT = "⏸ Pause";

export const PLAY_MIDI_TOOLTIP = "hear the extracted MIDI through a Vandery kit";
export const PLAY_BOTH_TOOLTIP = "original loop + extracted groove together — if it feels doubled, the pocket transferred";
export const TEMPO_CONTROL_TOOLTIP =
  "audition tempo — type a BPM, use the arrows, or drag the label; double-click label = native. Pitch is preserved; exports are unaffected.";
export const TEMPO_UP_TOOLTIP = "+1 BPM (shift: +5)";
export const TEMPO_DOWN_TOOLTIP = "−1 BPM (shift: −5)";
export const TEMPO_FIELD_LABEL = "audition tempo in BPM";
