// Which drags and which files the view takes as audio.

export const AUDIO_EXTENSIONS = [".wav", ".aif", ".aiff", ".mp3", ".m4a", ".flac", ".ogg"] as const;

/** The file chooser's filter. */
export const AUDIO_ACCEPT = ["audio/*", ...AUDIO_EXTENSIONS].join(",");

/**
 * A drag of files from outside. The page's own export drag carries "DownloadURL" and is
 * never taken for a drop.
 */
export function isFileDrag(types: readonly string[]): boolean {
  const lower = types.map((t) => t.toLowerCase());
  return lower.includes("files") && !lower.includes("downloadurl");
}

export function isAudioFile(file: { name: string; type: string }): boolean {
  if (file.type.toLowerCase().startsWith("audio/")) return true;
  const name = file.name.toLowerCase();
  return AUDIO_EXTENSIONS.some((ext) => name.endsWith(ext));
}

/** Index of the first audio file, or −1. */
export function pickAudioFile(files: readonly { name: string; type: string }[]): number {
  return files.findIndex(isAudioFile);
}

export interface DroppedFile {
  name: string;
  data: ArrayBuffer;
}

/** A file that cannot be read loads as empty data, so the view reports it undecodable. */
export async function readDroppedFile(file: File): Promise<DroppedFile> {
  try {
    return { name: file.name, data: await file.arrayBuffer() };
  } catch {
    return { name: file.name, data: new ArrayBuffer(0) };
  }
}
