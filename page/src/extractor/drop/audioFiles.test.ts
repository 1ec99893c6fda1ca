import { describe, expect, it } from "vitest";
import { isFileDrag, pickAudioFile } from "./audioFiles";

describe("file drags", () => {
  it.each([
    { types: ["Files"], fileDrag: true },
    { types: ["application/x-moz-file", "files"], fileDrag: true },
    { types: ["Files", "DownloadURL"], fileDrag: false }, // the page's own export
    { types: ["downloadurl", "text/plain"], fileDrag: false },
    { types: ["text/plain", "text/uri-list"], fileDrag: false },
    { types: [], fileDrag: false },
  ])("$types is a file drag: $fileDrag", ({ types, fileDrag }) => {
    expect(isFileDrag(types)).toBe(fileDrag);
  });
});

describe("the dropped audio file", () => {
  const file = (name: string, type = "") => ({ name, type });
  it.each([
    { files: [file("notes.txt", "text/plain"), file("loop.wav", "audio/wav")], index: 1 },
    { files: [file("notes.txt", "text/plain"), file("LOOP.WAV")], index: 1 },
    { files: [file("notes.txt", "text/plain")], index: -1 },
    { files: [], index: -1 },
    { files: [file("beat", "audio/x-aiff"), file("b.wav")], index: 0 },
    { files: [file("cover.png", "image/png"), file("Take.AIFF"), file("x.mp3")], index: 1 },
    ...[".aif", ".aiff", ".mp3", ".m4a", ".flac", ".ogg", ".Ogg", ".FLAC"].map((ext) => ({
      files: [file(`x${ext}`)],
      index: 0,
    })),
    { files: [file("wav.txt"), file("loop.wav.zip", "application/zip")], index: -1 },
    { files: [file("voice.opus", "AUDIO/OPUS")], index: 0 },
  ])("$files → $index", ({ files, index }) => {
    expect(pickAudioFile(files)).toBe(index);
  });
});
