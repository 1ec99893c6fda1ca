// The parts of the view built beside it, in one place: the drop zone and picker, the trim
// panel and the groove panels.

export { DropZone, FilePicker, type DroppedFile } from "./drop";
export { TrimPanel } from "./trim/TrimPanel";
export { GroovePanels } from "./panels/GroovePanels";
