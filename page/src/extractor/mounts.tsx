// The parts of the view built beside it, in one place: the drop zone and picker, the trim
// panel and the groove panels. The panels skip renders whose props did not change (a trim
// handle drag, a message), so only edits of the groove redraw them.

import { GroovePanels as Panels } from "./panels/GroovePanels";
import { memo } from "./memo";

export { DropZone, FilePicker, type DroppedFile } from "./drop";
export { TrimPanel } from "./trim/TrimPanel";
export const GroovePanels = memo(Panels);
