export { AUDIO_ACCEPT, isAudioFile, isFileDrag, pickAudioFile, readDroppedFile, type DroppedFile } from "./audioFiles";
export { DropZone, type DropZoneProps } from "./DropZone";
export { FilePicker, type FilePickerProps } from "./FilePicker";
