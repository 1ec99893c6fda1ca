// The kit controls of the audition group and the Custom MIDI Kit panel.
export { KitControls } from "./KitControls.tsx";
export { CustomKitPanel } from "./CustomKitPanel.tsx";
